#pragma once
// The game without a window: same scene, components and frame loop, stepped
// at exactly 1/60 s per frame.
#include "app/CommandLine.h"

namespace oreworks::app {

// Opens the preference store, builds the game and steps it. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace oreworks::app
