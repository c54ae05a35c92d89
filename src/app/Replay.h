#pragma once
// Recording a run (--record FILE) and replaying one (--replay FILE).
//
// SessionRecorder sits beside any run (window, headless, the bot): it keeps
// the start state, then every frame's input and clocks (see Recording.h).
// RunReplay rebuilds that start state in a fresh data folder (a temporary
// folder, removed afterwards: never the player's own), feeds the recorded
// input on the recorded frames, and checks the game's state digest every
// simulated second against the recorded one. Headless it runs as fast as the
// machine allows; in the window (ReplaySession driven by the window's frame
// loop) it plays at the recorded pace, to watch.
//
// | outcome                                  | exit | says                                          |
// |------------------------------------------|------|-----------------------------------------------|
// | every frame replayed, digests equal      | 0    | the final report (also --report OUT)          |
// | a digest differs                         | 3    | the frame, its time and the first value apart |
// | not a recording / another version/world  | 2    | the reason                                    |
// A recording cut short (a killed run) replays up to its last complete frame
// and ends with exit 0 when every recorded digest on the way agreed.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/Recording.h"

namespace platform {
class Scene;
}

namespace oreworks::app {

class SessionRecorder {
 public:
  // Starts recording the run about to begin in `scene`: call it before the
  // game is built, so the snapshot is the store as the run found it.
  bool Start(platform::Scene& scene, const std::filesystem::path& file, std::optional<uint64_t> seed,
             std::string* error);
  void Pause(bool paused);    // between frames: the run went to the background or came back
  void AfterFrame(float dt);  // after each Scene::Step (no allocation but once a second's state line)
  void Finish();              // after the last frame, before Scene::Quit
  bool active() const { return scene_ != nullptr; }

 private:
  platform::Scene* scene_ = nullptr;
  RecordingWriter writer_;
  uint64_t writes_ = 0;
  StateDigester digester_;
};

// Puts one recorded frame's input, clocks, screen and pause state into the
// scene for its next Step (live input must be blocked); returns its frame time.
float FeedFrame(platform::Scene& scene, const RecordedFrame& frame, bool realtimeFollowsFrames);

// The report a replay (and a recording's end line) gives: frames, simulated
// seconds and the state digest.
std::string ReplayReportJson(long frames, double seconds, const StateDigest& digest);

// A replay in progress, for any frame loop: the recording checked against
// this program and world, its start store in a fresh temporary folder, then
// one recorded frame after another.
//   Open -> TakePrefs -> (scene made) Prepare -> (game built) Started ->
//   per frame: Next, Scene::Step, Check -> End, Scene::Quit
class ReplaySession {
 public:
  // Null when the recording cannot be replayed here; the reason is printed
  // and `code` is the exit status (2: not a recording, another version or
  // world; 1: no folder or store for it).
  static std::unique_ptr<ReplaySession> Open(const Options& options, int* code);
  // Over a recording read already, checked against nothing, for a scene the
  // caller builds on a store of its own (benchmarks).
  static std::unique_ptr<ReplaySession> Over(Recording recording);
  ~ReplaySession();

  const RecordingHeader& header() const { return rec_.header; }
  // The fresh store holding the recording's start state (once). It must go
  // before this session, which removes its folder.
  std::unique_ptr<platform::Prefs> TakePrefs() { return std::move(prefs_); }
  // Before the game is built in `scene`: the seed, the clock and the screen.
  void Prepare(platform::Scene& scene) const;
  // After the game is built: the screen again (and its camera); live input blocked.
  void Started(platform::Scene& scene) const;
  // Feeds the next recorded frame into `scene` and gives its frame time;
  // none when the recording (or --until) is over.
  std::optional<float> Next(platform::Scene& scene);
  // After that frame's Step: false when the state parted from the recording
  // (printed; End then answers 3).
  bool Check(platform::Scene& scene);
  // After the last frame, before Scene::Quit: compares the end, prints the
  // report (and writes --report); the exit status.
  int End(platform::Scene& scene);

 private:
  ReplaySession() = default;
  Recording rec_;
  std::optional<std::filesystem::path> report_;
  double until_ = -1;
  std::filesystem::path folder_;  // removed with the session
  std::unique_ptr<platform::Prefs> prefs_;
  size_t next_ = 0, nextState_ = 0;
  long frame_ = 0;
  double seconds_ = 0;
  float dt_ = 0;
  bool diverged_ = false;
  StateDigester digester_;
};

// Headless: the whole recording as fast as the machine allows.
int RunReplay(const Options& options);

}  // namespace oreworks::app
