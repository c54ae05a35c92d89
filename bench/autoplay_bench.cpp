// Autoplay speed: simulated seconds of play per wall second, from a fresh
// island (first run, in-memory preferences) through a minute of the bot
// mining, trading and buying tiles. Goal: at least 1,000× real time.
//
// BM_AutoplayWindowAllocations: every heap allocation (the C allocator's
// included) of the game's frames 1000 to 2000 of the bot's first run on a
// store on disk, per frame, and how many of those frames allocate. Goal: 0.
//
// Beside it, the same minute recorded (BM_AutoplayMinuteRecorded: goal
// recording_% under 2) and replayed from its recording (BM_ReplayMinute,
// checking the state every second as a replay does: goal no slower than the
// bot that played it). The recorded benchmark plays the minute in pairs, once
// recorded and once not, in turn; every frame (the bot, Scene::Step with the
// input observer that writes the event lines, the recorder) is timed, and each
// frame keeps its quickest time over all pairs. The game is deterministic, so
// frame N does the same work in every run, and the quickest time is that work
// with the least of the machine's load on it. recording_% is the recorded
// minute's sum of those times against the bot's: all the recording adds,
// measured the same way on both sides, so load cannot hide it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/Autoplay.h"
#include "app/Replay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"

#include "support/AllocationCounter.h"
#include "support/FreshIsland.h"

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
    auto island = testing_support::BuildFreshIsland(*world);
    auto& scene = island.scene;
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

void BM_AutoplayWindowAllocations(benchmark::State& state) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) return state.SkipWithError("assets/world.json does not load");
  std::string folder = (std::filesystem::temp_directory_path() / "oreworks-alloc-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  long allocations = 0, frames = 0, allocating = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(std::filesystem::path(folder) / "prefs.db");
    {
      auto opened = platform::Prefs::Open(std::filesystem::path(folder) / "prefs.db");
      if (!opened.prefs) return state.SkipWithError(opened.message.c_str());
      platform::Log::OpenFile(std::filesystem::path(folder) / "oreworks.log", nullptr);  // as the game keeps one
      platform::Analytics::SetLogFile(std::filesystem::path(folder) / platform::AnalyticsLog::kFileName);
      platform::Random::Seed(1);
      auto scene = std::make_unique<platform::Scene>(opened.prefs.get());
      scene->SetRealtimeFollowsFrames(true);
      oreworks::HapticsManager::ResetApplicationState();
      oreworks::BuildIsland(*scene, *world);
      oreworks::app::AutoplayBot bot(*scene, *world);
      for (int f = 0; f < 2000; ++f) {
        bot.BeforeFrame();
        if (f == 1000) state.ResumeTiming();
        const long before = testing_support::g_allocations.load();
        scene->Step(kFrame);
        if (f >= 1000) {
          const long n = testing_support::g_allocations.load() - before;
          allocations += n;
          allocating += n > 0;
          ++frames;
        }
        bot.AfterFrame();
      }
      state.PauseTiming();
      scene->Quit();
      platform::Log::CloseFile();
      platform::Analytics::SetLogFile({});
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.counters["allocs/frame"] = double(allocations) / double(std::max(1L, frames));
  state.counters["allocating_frames_%"] = 100.0 * double(allocating) / double(std::max(1L, frames));
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_AutoplayWindowAllocations)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Island {
  std::unique_ptr<platform::Prefs> prefs = platform::Prefs::InMemory();
  std::unique_ptr<platform::Scene> scene;
  explicit Island(const oreworks::WorldData& world, oreworks::app::SessionRecorder* recorder = nullptr,
                  const char* file = nullptr, const platform::Prefs::Snapshot* start = nullptr) {
    if (start) prefs->Restore(*start);
    platform::Random::Seed(1);
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    if (recorder) recorder->Start(*scene, file, 1, nullptr);
    oreworks::BuildIsland(*scene, world);
  }
};

const char* kRecording = "/tmp/oreworks_bench_minute.rec";

// One minute of the bot from a fresh island, recorded into `file` or not;
// each frame's time goes into `quickest` where it is below what is there.
// The minute's own time, in seconds.
double TimedMinute(const oreworks::WorldData& world, const char* file, std::vector<double>& quickest) {
  using Clock = std::chrono::steady_clock;
  oreworks::app::SessionRecorder recorder;
  auto island = std::make_unique<Island>(world, file ? &recorder : nullptr, file);
  auto bot = std::make_unique<oreworks::app::AutoplayBot>(*island->scene, world);
  std::chrono::duration<double> all{0};
  for (int i = 0; i < kFramesPerRun; ++i) {
    const auto start = Clock::now();
    bot->BeforeFrame();
    island->scene->Step(kFrame);
    recorder.AfterFrame(kFrame);  // nothing when not recording
    bot->AfterFrame();
    if (i == kFramesPerRun - 1) recorder.Finish();
    const std::chrono::duration<double> took = Clock::now() - start;
    quickest[size_t(i)] = std::min(quickest[size_t(i)], took.count());
    all += took;
  }
  return all.count();
}

void BM_AutoplayMinuteRecorded(benchmark::State& state) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) return state.SkipWithError("assets/world.json does not load");
  std::vector<double> bot(kFramesPerRun, 1e9), recorded(kFramesPerRun, 1e9);
  bool recordedFirst = false;
  for (auto _ : state) {
    // In turn which of the two goes first, so neither always meets a warmer machine.
    recordedFirst = !recordedFirst;
    if (recordedFirst) {
      state.SetIterationTime(TimedMinute(*world, kRecording, recorded));
      TimedMinute(*world, nullptr, bot);
    } else {
      TimedMinute(*world, nullptr, bot);
      state.SetIterationTime(TimedMinute(*world, kRecording, recorded));
    }
  }
  double botSum = 0, recordedSum = 0;
  for (int i = 0; i < kFramesPerRun; ++i) {
    botSum += bot[size_t(i)];
    recordedSum += recorded[size_t(i)];
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerRun);
  state.counters["bot_ms"] = 1e3 * botSum;
  state.counters["recorded_ms"] = 1e3 * recordedSum;
  state.counters["recording_%"] = 100 * (recordedSum - botSum) / botSum;
}
// The time shown is the recorded minute's alone.
BENCHMARK(BM_AutoplayMinuteRecorded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24);

// Replays the minute the recorded benchmark left behind.
void BM_ReplayMinute(benchmark::State& state) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) return state.SkipWithError("assets/world.json does not load");
  auto recording = oreworks::app::ReadRecording(kRecording, nullptr);
  if (!recording) return state.SkipWithError("run BM_AutoplayMinuteRecorded first");
  for (auto _ : state) {
    state.PauseTiming();
    auto island = std::make_unique<Island>(*world, nullptr, nullptr, &recording->header.prefs);
    auto replay = oreworks::app::ReplaySession::Over(*recording);
    replay->Started(*island->scene);
    state.ResumeTiming();
    while (const std::optional<float> dt = replay->Next(*island->scene)) {
      island->scene->Step(*dt);
      if (!replay->Check(*island->scene)) return state.SkipWithError("the replay diverged");
    }
    state.PauseTiming();
    island.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(recording->frames.size()));
}
BENCHMARK(BM_ReplayMinute)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
