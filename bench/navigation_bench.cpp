// Frame cost of navigation agents on a 9×9-tile map (10 world units a tile,
// a few rock obstacles per tile): 30 workers walking between random points,
// each asking for a new destination when it arrives. Beside it, the same
// scene with 30 objects sliding straight to the same kind of targets by their
// own Update (no navmesh), and the one-off cost of building the navmesh.
// Heap allocations per frame are counted (the steady frame should make none).
//
// BM_NavigationBuildWorld: the build of the shipped map's mesh.
//
// BM_CrowdPerAgent: the crowd's cost per walking agent on the island's own
// navigation mesh (the workers' ground), for 1, 6 and 32 agents; ns_per_agent
// is the frame's time divided by the agents.
//
// bench_navigation runs these on the build's backend (Recast/Detour on the
// desktop), bench_navigation_grid on the engine's own grid backend (the
// browser's), so the two can be read side by side.
#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/NavMeshBuilder.h"
#include "content/WorldData.h"
#include "platform/navigation.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

constexpr int kTiles = 9;
constexpr float kTile = 10;
constexpr int kAgents = 30;
constexpr float kFrame = 1.f / 60.f;

glm::vec3 RandomPoint() {
  return {platform::Random::Range(1.f, kTiles * kTile - 1), 0, platform::Random::Range(1.f, kTiles * kTile - 1)};
}

platform::NavBuildInput Map() {
  platform::NavBuildInput input;
  for (int x = 0; x < kTiles; ++x)
    for (int z = 0; z < kTiles; ++z) {
      input.walkable.push_back({{x * kTile, z * kTile}, {(x + 1) * kTile, (z + 1) * kTile}, 0, x * kTiles + z});
      // Two rocks per tile, away from the tile's middle.
      input.obstacles.push_back({{x * kTile + 2.5f, 0.5f, z * kTile + 2.5f}, {0.8f, 0.5f, 0.8f}, 20});
      input.obstacles.push_back({{x * kTile + 7.5f, 0.5f, z * kTile + 6.5f}, {0.6f, 0.5f, 1.2f}, 0});
    }
  return input;
}

// Picks a new random destination whenever the agent is close to the current one.
class Wanderer : public platform::Component {
 public:
  void Update() override {
    auto* agent = GetComponent<platform::NavMeshAgent>();
    if (agent->hasPath() && !agent->pathPending() && agent->remainingDistance() > 0.5f) return;
    agent->SetDestination(RandomPoint());
  }
};

// The baseline: slides straight towards a random point at the same speed.
class Slider : public platform::Component {
 public:
  void Update() override {
    const glm::vec3 p = transform().position();
    const glm::vec3 to = target - p;
    const float d = glm::length(to);
    if (d < 0.5f) {
      target = RandomPoint();
      return;
    }
    transform().SetPosition(p + to * (std::min(d, 3.5f * time().deltaTime) / d));
  }
  glm::vec3 target{45, 0, 45};
};

template <class Mover>
void RunFrames(benchmark::State& state, bool navigation) {
  platform::Random::Seed(7);
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  if (navigation && !scene.GetSystem<platform::NavigationSystem>().Build(Map())) {
    state.SkipWithError("navmesh build failed");
    return;
  }
  scene.Build([navigation](platform::Scene& s) {
    for (int i = 0; i < kAgents; ++i) {
      platform::GameObject* go = s.CreateGameObject("worker");
      go->transform().SetPosition(RandomPoint());
      if (navigation) go->AddComponent<platform::NavMeshAgent>();
      go->AddComponent<Mover>();
    }
  });
  for (int i = 0; i < 600; ++i) scene.Step(kFrame);  // warm up: everyone walking, buffers grown
  const long before = g_allocations.load();
  for (auto _ : state) scene.Step(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations())));
  state.SetItemsProcessed(state.iterations() * kAgents);
}

void BM_NavigationFrame_Ours(benchmark::State& state) { RunFrames<Wanderer>(state, true); }
void BM_NavigationFrame_Baseline(benchmark::State& state) { RunFrames<Slider>(state, false); }

void BM_NavigationBuild(benchmark::State& state) {
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  const platform::NavBuildInput input = Map();
  for (auto _ : state) benchmark::DoNotOptimize(scene.GetSystem<platform::NavigationSystem>().Build(input));
  state.SetItemsProcessed(state.iterations() * kTiles * kTiles);
}

// The navigation mesh of the whole map of assets/world.json, as the game
// builds it at start: every tile's rectangle, the holes of mines, stalls,
// sheds, houses and buildings. Goal: under 0.5 s.
void BM_NavigationBuildWorld(benchmark::State& state) {
  static const auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) {
    state.SkipWithError("assets/world.json does not load");
    return;
  }
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  const platform::NavBuildInput input = oreworks::IslandNavInput(*world);
  for (auto _ : state) benchmark::DoNotOptimize(scene.GetSystem<platform::NavigationSystem>().Build(input));
  state.counters["tiles"] = double(input.walkable.size());
}

// Walks between random points of the island's start area.
class IslandWanderer : public platform::Component {
 public:
  void Update() override {
    auto* agent = GetComponent<platform::NavMeshAgent>();
    if (agent->hasPath() && !agent->pathPending() && agent->remainingDistance() > 0.5f) return;
    agent->SetDestination({platform::Random::Range(-14.f, 2.f), 0, platform::Random::Range(-8.f, 8.f)});
  }
};

void BM_CrowdPerAgent(benchmark::State& state) {
  static const auto world = oreworks::LoadWorldData("world", nullptr);
  if (!world) {
    state.SkipWithError("assets/world.json does not load");
    return;
  }
  platform::Random::Seed(11);
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  auto& nav = scene.GetSystem<platform::NavigationSystem>();
  if (!nav.Build(oreworks::IslandNavInput(*world))) {
    state.SkipWithError("navmesh build failed");
    return;
  }
  const int agents = int(state.range(0));
  scene.Build([agents](platform::Scene& s) {
    for (int i = 0; i < agents; ++i) {
      platform::GameObject* go = s.CreateGameObject("worker");
      go->transform().SetPosition({-12.f + float(i % 8) * 1.5f, 0, -6.f + float(i / 8) * 1.5f});
      go->AddComponent<platform::NavMeshAgent>()->speed = 3.2f;
      go->AddComponent<IslandWanderer>();
    }
  });
  for (int i = 0; i < 300; ++i) scene.Step(kFrame);
  const long before = g_allocations.load();
  for (auto _ : state) scene.Step(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations())));
  state.counters["ns_per_agent"] = benchmark::Counter(
      double(agents) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * agents);
}

}  // namespace

BENCHMARK(BM_CrowdPerAgent)->Arg(1)->Arg(6)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationFrame_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationFrame_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationBuildWorld)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
