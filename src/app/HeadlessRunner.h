#pragma once
// The game without a window: same scene, components and frame loop, stepped
// at exactly 1/60 s per frame, as fast as the machine allows.
//
// | mode                       | what happens                                              |
// |----------------------------|-----------------------------------------------------------|
// | --headless [--frames N]    | N frames (default 600), then quit                         |
// | --headless --autoplay      | the bot plays for --minutes M simulated minutes (default  |
// |                            | 10): one progress line per simulated minute, then the     |
// |                            | JSON report on stdout (and in --report FILE)              |
// | ... --trace                | also one "trace" line after every frame, flushed at once  |
// | SIGTERM or SIGINT          | the run stops after the frame in flight, then quits as    |
// |                            | at its end (the report covers the frames played)          |
// Quitting runs the quit hooks (the world is saved) and flushes the
// preferences; the exit status is 1 when some progress could not be stored.
#include "app/CommandLine.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks::app {

// What a caller that watches an autoplay run (the balance runs) is told.
class AutoplayWatch {
 public:
  virtual ~AutoplayWatch() = default;
  virtual void Started(platform::Scene& scene, const WorldData& world) = 0;  // the island is built
  virtual void AfterFrame(double simulatedSeconds) = 0;                      // after each frame and the bot's turn
};

// Opens the preference store, builds the game (from assets/world.json with
// options.sets applied) and steps it. With --autoplay, `watch` (when given)
// follows the run. Returns the exit code.
int RunHeadless(const Options& options, AutoplayWatch* watch = nullptr);

}  // namespace oreworks::app
