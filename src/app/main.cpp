// Oreworks: reads the command line and picks the run. Each run reads start-up,
// the frame loop and shutdown top to bottom: RunHeadless (HeadlessRunner.cpp)
// and RunWindowed (WindowRunner.cpp, whose loop body is WindowedRun::Frame:
// poll events, step, present, pace).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayComponent.h"
#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/DemoScene.h"
#include "app/HeadlessRunner.h"
#include "app/Replay.h"
#include "app/Startup.h"
#include "app/Stats.h"
#include "app/WindowRunner.h"
#include "platform/heap.h"
#include "services/GameSettings.h"
#if defined(__EMSCRIPTEN__)
#include "app/PageHooks.h"
#endif

int main(int argc, char** argv) {
  using namespace oreworks::app;
  platform::heap::InstallHeapCounters();  // before any navigation mesh
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "oreworks: %s\n\n%s", parsed.error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("oreworks %s\n", OREWORKS_VERSION);
    return 0;
  }
  SetUpLogging(options);
  if (options.stats) return RunStats(options);
  if (options.balance) return RunBalance(options);
  if (options.cheats) oreworks::GameSettings::OverrideEnableCheats(true);
  if (options.replay && options.headless) return RunReplay(options);
  if (options.headless) return RunHeadless(options);
  if (options.demo) return RunWindowed(options, BuildDemoScene);
  // The world is read and checked before any window opens: a broken asset stops start-up here.
  std::shared_ptr<const oreworks::WorldData> world = LoadWorld();
  if (!world) return 1;
  platform::Ref<AutoplayComponent> bot;
  const auto reportFailed = std::make_shared<bool>(false);
  const int code = RunWindowed(
      options,
      [world, &options, &bot, reportFailed](platform::Scene& scene) {
        BuildGame(scene, world);
#if defined(__EMSCRIPTEN__)
        scene.CreateGameObject("Page")->AddComponent<PageHooks>()->world = world;  // the page's view of the game
#endif
        // --autoplay in the window: the bot plays at the window's pace, to be watched.
        if (!options.autoplay) return;
        bot = scene.CreateGameObject("Autoplay")->AddComponent<AutoplayComponent>();
        bot->world = world;
        bot->minutes = options.minutes;
        bot->seed = options.seed.value_or(0);
        bot->report = options.report;
        bot->reportFailed = reportFailed;
      },
      [&bot] { return bot && bot->Finished(); });
  return code == 0 && *reportFailed ? 1 : code;
}
