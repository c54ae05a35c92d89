// Autoplay speed: simulated seconds of play per wall second, from a fresh
// island (first run, in-memory preferences) through a minute of the bot
// mining, trading and buying tiles. Goal: at least 300× real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFramesPerRun = 60 * 60;  // one simulated minute

void BM_AutoplayMinute(benchmark::State& state) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) {
    state.SkipWithError("assets/world.json does not load");
    return;
  }
  double simulated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::Random::Seed(1);
    auto prefs = platform::Prefs::InMemory();
    auto scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, *world);
    auto bot = std::make_unique<oreworks::app::AutoplayBot>(*scene, *world);
    state.ResumeTiming();
    for (int i = 0; i < kFramesPerRun; ++i) {
      bot->BeforeFrame();
      scene->Step(kFrame);
      bot->AfterFrame();
    }
    simulated += kFramesPerRun * double(kFrame);
    state.PauseTiming();
    bot.reset();
    scene.reset();
    state.ResumeTiming();
  }
  // Simulated seconds per wall second (the measured part only).
  state.counters["speed"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * kFramesPerRun);
}
BENCHMARK(BM_AutoplayMinute)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
