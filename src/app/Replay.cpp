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

// A new empty folder under the system's temporary folder, removed with this object.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "oreworks-replay-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void SetScreen(platform::Scene& scene, int width, int height, float dpi) {
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = width;
  screen.height = height;
  if (dpi > 0) screen.dpi = dpi;
  if (platform::Camera* camera = platform::Camera::main(scene)) camera->SetPixelSize(width, height);
}

bool WriteReport(const std::optional<std::filesystem::path>& file, const std::string& json) {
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
  if (!writer_.Open(file, header, error)) return false;
  scene_ = &scene;
  writes_ = scene.prefs().WriteCount();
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
  const bool withState = (writer_.frames() + 1) % kStateEveryFrames == 0;
  if (withState) DigestInto(*scene_, digest_);
  writer_.Frame(dt, scene_->time().realtimeSinceStartup, screen.width, screen.height, screen.dpi,
                withState ? &digest_ : nullptr, flush);
}

void SessionRecorder::Finish() {
  if (!scene_) return;
  scene_->input().SetFrameObserver(nullptr);
  writer_.End(DigestOf(*scene_));
  scene_ = nullptr;
}

float FeedFrame(platform::Scene& scene, const RecordedFrame& f, bool realtimeFollowsFrames) {
  if (f.paused) scene.Pause(true);
  if (f.resumed) scene.Pause(false);
  const platform::Screen& screen = platform::Screen::Of(scene);
  if (f.screenWidth != screen.width || f.screenHeight != screen.height || f.screenDpi != screen.dpi)
    SetScreen(scene, f.screenWidth, f.screenHeight, f.screenDpi);
  for (const platform::InputEvent& e : f.events) scene.input().QueueReplayed(e);
  if (!realtimeFollowsFrames) scene.SetNextRealtime(f.realtime);
  return f.dt;
}

std::string ReplayReportJson(long frames, double seconds, const StateDigest& digest) {
  char head[96];
  std::snprintf(head, sizeof head, "{\"frames\":%ld,\"simulated_seconds\":%.3f,\"state\":", frames, seconds);
  return std::string(head) + digest.ToJson() + "}";
}

// ------------------------------------------------------------------ replay --

int RunReplay(const Options& options) {
  std::string error;
  std::optional<Recording> rec = ReadRecording(*options.replay, &error);
  if (!rec) {
    std::fprintf(stderr, "oreworks: %s\n", error.c_str());
    return 2;
  }
  if (rec->header.version != OREWORKS_VERSION) {
    std::fprintf(stderr, "oreworks: %s was recorded by oreworks %s; this is oreworks %s, which cannot replay it\n",
                 options.replay->c_str(), rec->header.version.c_str(), OREWORKS_VERSION);
    return 2;
  }
  if (rec->header.worldHash != HashWorldFile(WorldFile())) {
    std::fprintf(stderr, "oreworks: %s was recorded with another world (%s changed since); it cannot be replayed\n",
                 options.replay->c_str(), WorldFile().c_str());
    return 2;
  }
  std::shared_ptr<const WorldData> world = LoadWorld();
  if (!world) return 1;

  const TemporaryFolder folder;
  if (folder.path().empty()) {
    std::fprintf(stderr, "oreworks: no temporary folder for the replay\n");
    return 1;
  }
  Options fresh;
  fresh.dataDir = folder.path();
  std::unique_ptr<platform::Prefs> prefs = OpenPreferences(fresh);
  if (!prefs) return 1;
  prefs->Restore(rec->header.prefs);
  prefs->Flush();
  if (rec->header.seed) platform::Random::Seed(*rec->header.seed);
  platform::Log::SetPrintLevel(platform::LogLevel::Warning);

  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(rec->header.realtimeFollowsFrames);
  SetScreen(scene, rec->header.screenWidth, rec->header.screenHeight, rec->header.screenDpi);
  BuildGame(scene, world);
  SetScreen(scene, rec->header.screenWidth, rec->header.screenHeight, rec->header.screenDpi);  // and its camera
  scene.input().SetLiveInputBlocked(true);

  const double until = options.until.value_or(-1);
  size_t nextState = 0;
  long frame = 0;
  double seconds = 0;
  for (const RecordedFrame& f : rec->frames) {
    if (until >= 0 && seconds >= until) break;
    const float dt = FeedFrame(scene, f, rec->header.realtimeFollowsFrames);
    scene.Step(dt);
    ++frame;
    seconds += double(dt);
    while (nextState < rec->states.size() && rec->states[nextState].frame < frame) ++nextState;
    if (nextState < rec->states.size() && rec->states[nextState].frame == frame) {
      const StateDigest now = DigestOf(scene);
      const RecordedState& was = rec->states[nextState++];
      if (now.hash != was.digest.hash) {
        std::fprintf(stderr, "oreworks: the replay diverged at frame %ld (%.2f s): %s\n", frame, seconds,
                     now.FirstDifference(was.digest).c_str());
        scene.Quit();
        return 3;
      }
    }
  }
  const StateDigest last = DigestOf(scene);
  scene.Quit();
  const bool complete = frame == long(rec->frames.size());
  if (complete && rec->end && rec->end->frame == frame && rec->end->digest.hash != last.hash) {
    std::fprintf(stderr, "oreworks: the replay ended apart from the recording at frame %ld: %s\n", frame,
                 last.FirstDifference(rec->end->digest).c_str());
    return 3;
  }
  if (complete && !rec->end)
    std::fprintf(stderr, "oreworks: the recording was cut short; replayed its %ld complete frames\n", frame);
  const std::string json = ReplayReportJson(frame, seconds, last);
  std::printf("%s\n", json.c_str());
  return WriteReport(options.report, json) ? 0 : 1;
}

}  // namespace oreworks::app
