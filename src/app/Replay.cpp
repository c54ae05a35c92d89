/*
 * Records a play session while it runs and plays one back, checking that the game reaches the same
 * states. In recording, the scene's input observer passes events to the writer, and AfterFrame
 * adds the frame they belong to, with a digest when one is due. In replay, each recorded frame
 * goes through FeedFrame into the scene, the caller steps it, and Check compares digests where the
 * recording holds one. Next, Step and Check must alternate, because Check counts the frame and
 * time that Next handed out.
 */
#include "app/Replay.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/Startup.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks::app {

namespace {

std::filesystem::path WorldFile() { return platform::Resources::AssetDir() / "world.json"; }

// A new empty folder under the system's temporary folder; empty when none can be made.
std::filesystem::path MakeTemporaryFolder() {
  // mkdtemp writes the folder's real name over the X's, so it needs a mutable string. The result
  // points into pattern and is copied into the returned path before pattern goes away.
  std::string pattern = (std::filesystem::temp_directory_path() / "oreworks-replay-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) return made;
  return {};
}

// A dpi of zero or less keeps the screen's present one. Without a main camera only the screen is
// set, which is why a replay calls this again once the game is built.
void SetScreen(platform::Scene& scene, int width, int height, float dpi) {
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = width;
  screen.height = height;
  if (dpi > 0) screen.dpi = dpi;
  if (platform::Camera* camera = platform::Camera::main(scene)) camera->SetPixelSize(width, height);
}

bool WriteReport(const std::optional<std::filesystem::path>& file, const std::string& json) {
  // Having no report file to write counts as success, so End can return 0.
  if (!file) return true;
  std::ofstream out(*file);
  out << json << "\n";
  if (out) return true;
  std::fprintf(stderr, "oreworks: cannot write the report to %s\n", file->c_str());
  return false;
}

}  // namespace

// ------------------------------------------------------------------ record --

bool SessionRecorder::Start(platform::Scene& scene, const std::filesystem::path& file, std::optional<uint64_t> seed,
                            std::string* error) {
  RecordingHeader header;
  header.version = OREWORKS_VERSION;
  header.worldHash = HashWorldFile(WorldFile());
  header.seed = seed;
  header.realtimeFollowsFrames = scene.RealtimeFollowsFrames();
  const platform::Screen& screen = platform::Screen::Of(scene);
  header.screenWidth = screen.width;
  header.screenHeight = screen.height;
  header.screenDpi = screen.dpi;
  header.prefs = scene.prefs().TakeSnapshot();
  // scene_ is set only after the file has opened. If Open fails on a fresh recorder, scene_ stays
  // null and Pause, AfterFrame and Finish do nothing.
  if (!writer_.Open(file, header, error)) return false;
  scene_ = &scene;
  // The baseline for AfterFrame: store writes made before the recording do not ask for a flush.
  writes_ = scene.prefs().WriteCount();
  // The observer keeps this pointer, so the recorder must neither move nor die before Finish
  // removes it.
  scene.input().SetFrameObserver([this](std::span<const platform::InputEvent> events) { writer_.Events(events); });
  return true;
}

void SessionRecorder::Pause(bool paused) {
  if (scene_) writer_.Pause(paused);
}

void SessionRecorder::AfterFrame(float dt) {
  if (!scene_) return;
  const platform::Screen& screen = platform::Screen::Of(*scene_);
  const uint64_t writes = scene_->prefs().WriteCount();
  const bool flush = writes != writes_;
  writes_ = writes;
  // Counts the frame about to be written: with frames() at 59, (59 + 1) % 60 is 0 and the digest
  // goes with that frame.
  const bool withState = (writer_.frames() + 1) % kStateEveryFrames == 0;
  writer_.Frame(dt, scene_->time().realtimeSinceStartup, screen.width, screen.height, screen.dpi,
                withState ? &digester_.Take(*scene_) : nullptr, flush);
}

void SessionRecorder::Finish() {
  if (!scene_) return;
  // Detached before the writer closes its file, so no later event reaches it. Clearing scene_
  // below makes a second Finish harmless.
  scene_->input().SetFrameObserver(nullptr);
  writer_.End(digester_.Take(*scene_));
  scene_ = nullptr;
}

float FeedFrame(platform::Scene& scene, const RecordedFrame& f, bool realtimeFollowsFrames) {
  // A frame can carry both flags, for a trip to the background and back; the pause must then come
  // before the return.
  if (f.paused) scene.Pause(true);
  if (f.resumed) scene.Pause(false);
  const platform::Screen& screen = platform::Screen::Of(scene);
  if (f.screenWidth != screen.width || f.screenHeight != screen.height || f.screenDpi != screen.dpi)
    SetScreen(scene, f.screenWidth, f.screenHeight, f.screenDpi);
  for (const platform::InputEvent& e : f.events) scene.input().QueueReplayed(e);
  if (!realtimeFollowsFrames) scene.SetNextRealtime(f.realtime);
  return f.dt;
}

// For 120 frames and 2 seconds the text starts {"frames":120,"simulated_seconds":2.000,"state":
// and the digest's own JSON object follows.
std::string ReplayReportJson(long frames, double seconds, const StateDigest& digest) {
  char head[96];
  std::snprintf(head, sizeof head, "{\"frames\":%ld,\"simulated_seconds\":%.3f,\"state\":", frames, seconds);
  return std::string(head) + digest.ToJson() + "}";
}

// ------------------------------------------------------------------ replay --

std::unique_ptr<ReplaySession> ReplaySession::Open(const Options& options, int* code) {
  *code = 2;
  // The code is set ahead of each group of steps, so an early return leaves the status that fits
  // the step that failed.
  std::string error;
  std::optional<Recording> rec = ReadRecording(*options.replay, &error);
  if (!rec) {
    std::fprintf(stderr, "oreworks: %s\n", error.c_str());
    return nullptr;
  }
  if (rec->header.version != OREWORKS_VERSION) {
    std::fprintf(stderr, "oreworks: %s was recorded by oreworks %s; this is oreworks %s, which cannot replay it\n",
                 options.replay->c_str(), rec->header.version.c_str(), OREWORKS_VERSION);
    return nullptr;
  }
  if (rec->header.worldHash != HashWorldFile(WorldFile())) {
    std::fprintf(stderr, "oreworks: %s was recorded with another world (%s changed since); it cannot be replayed\n",
                 options.replay->c_str(), WorldFile().c_str());
    return nullptr;
  }
  *code = 1;
  // The constructor is private, which rules out make_unique. From here on an early return also
  // runs the destructor, which removes any folder made.
  std::unique_ptr<ReplaySession> session(new ReplaySession());
  session->rec_ = std::move(*rec);
  session->report_ = options.report;
  // Any negative value means no time limit; see the test in Next.
  session->until_ = options.until.value_or(-1);
  session->folder_ = MakeTemporaryFolder();
  if (session->folder_.empty()) {
    std::fprintf(stderr, "oreworks: no temporary folder for the replay\n");
    return nullptr;
  }
  // Only the data folder is set, so the store opens in the temporary folder and not in the
  // player's.
  Options fresh;
  fresh.dataDir = session->folder_;
  session->prefs_ = OpenPreferences(fresh);
  if (!session->prefs_) return nullptr;
  session->prefs_->Restore(session->rec_.header.prefs);
  session->prefs_->Flush();
  platform::Log::SetPrintLevel(platform::LogLevel::Warning);
  *code = 0;
  return session;
}

// folder_ stays empty, prefs_ null and until_ at -1, so there is nothing to remove, TakePrefs
// gives null and every frame can play.
std::unique_ptr<ReplaySession> ReplaySession::Over(Recording recording) {
  std::unique_ptr<ReplaySession> session(new ReplaySession());
  session->rec_ = std::move(recording);
  return session;
}

ReplaySession::~ReplaySession() {
  // A store not taken is closed before its folder is deleted. The error_code form reports a failed
  // removal there instead of throwing out of a destructor.
  prefs_.reset();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void ReplaySession::Prepare(platform::Scene& scene) const {
  if (rec_.header.seed) platform::Random::Seed(*rec_.header.seed);
  scene.SetRealtimeFollowsFrames(rec_.header.realtimeFollowsFrames);
  SetScreen(scene, rec_.header.screenWidth, rec_.header.screenHeight, rec_.header.screenDpi);
}

void ReplaySession::Started(platform::Scene& scene) const {
  SetScreen(scene, rec_.header.screenWidth, rec_.header.screenHeight, rec_.header.screenDpi);
  scene.input().SetLiveInputBlocked(true);
}

std::optional<float> ReplaySession::Next(platform::Scene& scene) {
  // The limit is tested before a frame is fed: with until_ at 1 and frames of 0.25 s, four frames
  // run and the fifth call gives none.
  if (diverged_ || next_ >= rec_.frames.size() || (until_ >= 0 && seconds_ >= until_)) return std::nullopt;
  dt_ = FeedFrame(scene, rec_.frames[next_++], rec_.header.realtimeFollowsFrames);
  return dt_;
}

bool ReplaySession::Check(platform::Scene& scene) {
  ++frame_;
  seconds_ += double(dt_);
  while (nextState_ < rec_.states.size() && rec_.states[nextState_].frame < frame_) ++nextState_;
  // With state lines at frames 60 and 120, frames 61 to 119 return here without the cost of a
  // digest.
  if (nextState_ >= rec_.states.size() || rec_.states[nextState_].frame != frame_) return true;
  const StateDigest& now = digester_.Take(scene);
  const RecordedState& was = rec_.states[nextState_++];
  // The hash decides; the single values are searched only to name the first one apart.
  if (now.hash == was.digest.hash) return true;
  std::fprintf(stderr, "oreworks: the replay diverged at frame %ld (%.2f s): %s\n", frame_, seconds_,
               now.FirstDifference(was.digest).c_str());
  diverged_ = true;
  return false;
}

int ReplaySession::End(platform::Scene& scene) {
  if (diverged_) return 3;
  const StateDigest& last = digester_.Take(scene);
  // False when --until stopped the replay early. The recorded final digest belongs to a later
  // frame then, so it is not compared.
  const bool complete = frame_ == long(rec_.frames.size());
  if (complete && rec_.end && rec_.end->frame == frame_ && rec_.end->digest.hash != last.hash) {
    std::fprintf(stderr, "oreworks: the replay ended apart from the recording at frame %ld: %s\n", frame_,
                 last.FirstDifference(rec_.end->digest).c_str());
    return 3;
  }
  if (complete && !rec_.end)
    std::fprintf(stderr, "oreworks: the recording was cut short; replayed its %ld complete frames\n", frame_);
  const std::string json = ReplayReportJson(frame_, seconds_, last);
  std::printf("%s\n", json.c_str());
  return WriteReport(report_, json) ? 0 : 1;
}

int RunReplay(const Options& options) {
  int code = 0;
  std::unique_ptr<ReplaySession> replay = ReplaySession::Open(options, &code);
  if (!replay) return code;
  std::shared_ptr<const WorldData> world = LoadWorld();
  if (!world) return 1;
  // Declared after replay and before scene, so the scene is destroyed first, then the store, then
  // the session with its folder.
  std::unique_ptr<platform::Prefs> prefs = replay->TakePrefs();
  platform::Scene scene(prefs.get());
  // The seed must be in place before BuildGame, so that random numbers drawn while building match
  // the recorded run.
  replay->Prepare(scene);
  BuildGame(scene, world);
  replay->Started(scene);
  // Tests whether there is a frame, not its length: a frame time of 0 does not end the loop.
  while (const std::optional<float> dt = replay->Next(scene)) {
    scene.Step(*dt);
    if (!replay->Check(scene)) break;
  }
  // The final digest reads the live game objects, so it is taken before Quit.
  code = replay->End(scene);
  scene.Quit();
  return code;
}

}  // namespace oreworks::app
