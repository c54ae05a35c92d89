// The whole game, as the bot plays it from a fresh start on assets/world.json
// (seed 1, in-memory preferences), until the wonder unlocks or five hours of
// play have passed. Goal: the wonder within 2 to 4 hours, every region
// entered within 2 hours, no stretch longer than 5 minutes without a
// purchase or an unlock. It takes several minutes of wall time, so it lives
// here rather than in the tests: run it with
//   build/release/bench/bench_whole_game
// Counters (simulated minutes; -1: not reached): wonder_min, region<N>_min,
// longest_stretch_min, rides, tiles, level.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"

#include "support/FreshIsland.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr long kMaxFrames = 60L * 60 * 60 * 5;  // five hours of play

double Minutes(double seconds) { return seconds < 0 ? -1 : seconds / 60; }

void BM_WholeGameToTheWonder(benchmark::State& state) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) {
    state.SkipWithError("assets/world.json does not load");
    return;
  }
  oreworks::app::AutoplayReport report;
  for (auto _ : state) {
    auto island = testing_support::BuildFreshIsland(*world, uint32_t(state.range(0)));
    auto& scene = island.scene;
    auto bot = std::make_unique<oreworks::app::AutoplayBot>(*scene, *world, uint64_t(state.range(0)));
    for (long i = 0; i < kMaxFrames; ++i) {
      bot->BeforeFrame();
      scene->Step(kFrame);
      bot->AfterFrame();
      if (i % 600 == 0 && bot->Report().wonderUnlocked) break;
    }
    report = bot->Report();
    bot.reset();
    scene.reset();
    oreworks::HapticsManager::ResetApplicationState();
  }
  state.counters["wonder_min"] = Minutes(report.wonderSeconds);
  for (size_t i = 0; i < report.regionSeconds.size(); ++i)
    state.counters["region" + std::to_string(i) + "_min"] = Minutes(report.regionSeconds[i]);
  state.counters["longest_stretch_min"] = Minutes(report.longestStretchSeconds);
  state.counters["rides"] = report.rides;
  state.counters["tiles"] = report.state.tilesUnlocked;
  state.counters["level"] = report.state.level;
  if (!report.wonderUnlocked) state.SkipWithError("the bot did not reach the wonder in five hours of play");
}
BENCHMARK(BM_WholeGameToTheWonder)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
