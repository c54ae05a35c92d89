#pragma once
// Recording a run (--record FILE) and replaying one (--replay FILE).
//
// SessionRecorder sits beside any run (window, headless, the bot): it keeps
// the start state, then every frame's input and clocks (see Recording.h).
// RunReplay rebuilds that start state in a fresh data folder (a temporary
// folder, removed afterwards: never the player's own), feeds the recorded
// input on the recorded frames, and checks the game's state digest every
// simulated second against the recorded one. Headless it runs as fast as the
// machine allows; in the window it plays at the recorded pace, to watch.
//
// | outcome                                  | exit | says                                          |
// |------------------------------------------|------|-----------------------------------------------|
// | every frame replayed, digests equal      | 0    | the final report (also --report OUT)          |
// | a digest differs                         | 3    | the frame, its time and the first value apart |
// | not a recording / another version/world  | 2    | the reason                                    |
// A recording cut short (a killed run) replays up to its last complete frame
// and ends with exit 0 when every recorded digest on the way agreed.
#include <filesystem>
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
  StateDigest digest_;  // reused every second
};

// Puts one recorded frame's input, clocks, screen and pause state into the
// scene for its next Step (live input must be blocked); returns its frame time.
float FeedFrame(platform::Scene& scene, const RecordedFrame& frame, bool realtimeFollowsFrames);

// The report a replay (and a recording's end line) gives: frames, simulated
// seconds and the state digest.
std::string ReplayReportJson(long frames, double seconds, const StateDigest& digest);

int RunReplay(const Options& options);

}  // namespace oreworks::app
