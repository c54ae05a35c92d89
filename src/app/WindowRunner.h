#pragma once
// The game in a window: opens the window and the renderer, builds the scene,
// runs the frame loop and shuts down.
//
// | situation                           | what happens                                   |
// |-------------------------------------|------------------------------------------------|
// | each frame                          | input -> Scene::Step(real frame time, at most  |
// |                                     | 0.1 s) -> draw -> swap; capped at --fps         |
// | window closed, SIGINT, SIGTERM      | Scene::Quit (OnApplicationQuit, prefs flushed), |
// |                                     | exit 0 (1 if some progress was not stored)      |
// | app goes to the background          | Scene::Pause(true) (prefs flushed), no frames   |
// |                                     | until it returns (Scene::Pause(false))         |
// | window minimised                    | no stepping, no drawing, until restored         |
// | --frames N                          | quits after N frames                            |
// | `done` answers true (checked before | Scene::Quit, exit 0 (--autoplay --minutes M: the|
// | each frame)                         | bot has played M minutes of real frame time)    |
// | --screenshot FILE                   | steps exactly 1/60 s per frame, writes frame N  |
// |                                     | (--frames, default 30) as PNG, quits            |
// | --bench-frames N                    | steps 1/60 s per frame without vsync or cap,   |
// |                                     | prints frame times (mean, p50, p95, p99, max)   |
// |                                     | and the first frame's time since the program    |
// |                                     | started, quits                                  |
// | --record FILE                       | every frame's input, time, real time, screen   |
// |                                     | and pauses go into FILE (app/Replay.h)         |
// | --replay FILE                       | the recording's start state in a fresh folder, |
// |                                     | its frames at their recorded times (live input |
// |                                     | blocked); the replay's report and exit status  |
// | no display                          | says so (xvfb-run, --headless), exit 1          |
#include <functional>

#include "app/CommandLine.h"
#include "platform/scene.h"

namespace oreworks::app {

using SceneBuilder = std::function<void(platform::Scene&)>;

// Runs the windowed game built by `build` until it is closed or, when given,
// `done` answers true. Returns the process exit code.
int RunWindowed(const Options& options, const SceneBuilder& build, const std::function<bool()>& done = {});

}  // namespace oreworks::app
