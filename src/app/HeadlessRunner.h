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

namespace oreworks::app {

// Opens the preference store, builds the game and steps it. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace oreworks::app
