// Frame cost of the island, headless (logic, physics, tweens, UI layout;
// the autoplay bot's input), and of generated worlds 4× to 144× its tile
// count. Goals: under 25 µs per frame on one core for the island, and a cost
// that grows no faster than linearly with the number of objects: the
// ns_per_object counter at 144× within 1.2× of the one at 4×.
//
// Each run plays the bot for a while first, so mines have been hit, ore has
// flown and tiles have been bought, then measures frames of that play.
//
// BM_IslandFrameSixWorkers: the island with the tiles its six workers need
// bought (storages, their mines and the tiles between) and all six hired,
// walking, mining and unloading beside the bot; BM_IslandFrameWorkerTiles
// the same without workers. Goal: under
// 0.15 ms a frame with the workers. allocs/frame counts every allocation of
// the frame, the ore pieces and rock tweens of every hit included (a worker's
// own walking and mining allocates nothing: tests/mining/worker_allocation_test).
//
// BM_FullGameFrame: the whole game at once: every tile of the map bought,
// every construction site standing (storages, houses, bridge, stations), the
// six workers hired, and the player riding the railway back and forth (set
// into the boarding zone of the station the last ride ended at; `riding` is
// the share of measured frames spent in the cart). No bot: the rider has
// nothing to decide. Goal: under 100 µs a frame.
#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/spline.h"
#include "player/PlayerController.h"
#include "services/HapticsManager.h"
#include "world/BuildableController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

using oreworks::WorldData;

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmUpFrames = 60 * 45;  // 45 simulated seconds of play before measuring

const WorldData& Island() {
  static const WorldData world = [] {
    auto loaded = oreworks::LoadWorldData("world", nullptr);
    if (!loaded) std::abort();
    return *loaded;
  }();
  return world;
}

// The island's map repeated `blocks` × `blocks` times, with its mines, trade
// posts and decorations in every copy. Only the middle copy keeps its
// starting tiles (the others are locked, priced as the tile they copy), so
// the player starts in the middle of a much larger world. Used by this
// benchmark only.
WorldData Generated(int blocks) {
  const WorldData& base = Island();
  WorldData w = base;
  w.columns = base.columns * blocks;
  w.rows = base.rows * blocks;
  w.map.assign(size_t(w.rows), std::string(size_t(w.columns), ' '));
  w.mines.clear();
  w.tradePosts.clear();
  w.decorations.clear();
  w.legend['#'] = base.legend.at('c');  // a starting tile outside the middle copy becomes a priced tile
  const int middle = blocks / 2;
  for (int by = 0; by < blocks; ++by)
    for (int bx = 0; bx < blocks; ++bx) {
      const oreworks::TileCoord shift{bx * base.columns, by * base.rows};
      const bool centre = bx == middle && by == middle;
      for (int r = 0; r < base.rows; ++r)
        for (int c = 0; c < base.columns; ++c) {
          char ch = base.map[size_t(r)][size_t(c)];
          if (ch == ' ') ch = 'c';  // no gaps between copies: one big island
          if (!centre && base.legend.at(ch).unlocked) ch = '#';
          w.map[size_t(shift.y + r)][size_t(shift.x + c)] = ch;
        }
      for (auto m : base.mines) {
        m.tile += shift;
        w.mines.push_back(m);
      }
      for (auto t : base.tradePosts) {
        t.tile += shift;
        w.tradePosts.push_back(t);
      }
      for (auto d : base.decorations) {
        d.tile += shift;
        w.decorations.push_back(d);
      }
      if (centre) w.player.tile = base.player.tile + shift;
    }
  return w;
}

// The tiles a player has bought by the time all six workers work: the
// storages' and the workers' mines' tiles, each joined to the land already
// open by the shortest row of tiles (breadth first over the map).
std::vector<oreworks::TileCoord> WorkerTiles(const WorldData& world) {
  std::vector<bool> open(size_t(world.columns * world.rows), false);
  auto index = [&](oreworks::TileCoord c) { return size_t(c.y * world.columns + c.x); };
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c)
      open[index({c, r})] = world.HasTile({c, r}) && world.KindAt({c, r}).unlocked;
  std::vector<oreworks::TileCoord> targets;
  for (const oreworks::StorageData& st : world.storages) {
    targets.push_back(st.tile);
    for (const oreworks::WorkerData& w : st.workers) targets.insert(targets.end(), w.mines.begin(), w.mines.end());
  }
  std::vector<oreworks::TileCoord> bought;
  for (oreworks::TileCoord target : targets) {
    std::vector<int> from(open.size(), -2);
    std::vector<oreworks::TileCoord> queue{target};
    from[index(target)] = -1;
    oreworks::TileCoord reached{-1, -1};
    for (size_t q = 0; q < queue.size() && reached.x < 0; ++q)
      for (oreworks::TileCoord d : {oreworks::TileCoord{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const oreworks::TileCoord n = queue[q] + d;
        if (!world.HasTile(n) || from[index(n)] != -2) continue;
        from[index(n)] = int(index(queue[q]));
        if (open[index(n)]) {
          reached = n;
          break;
        }
        queue.push_back(n);
      }
    for (int at = reached.x < 0 ? -1 : from[index(reached)]; at >= 0; at = from[size_t(at)]) {
      if (!open[size_t(at)]) bought.push_back({at % world.columns, at / world.columns});
      open[size_t(at)] = true;
    }
  }
  return bought;
}

// Every tile of the map.
std::vector<oreworks::TileCoord> AllTiles(const WorldData& world) {
  std::vector<oreworks::TileCoord> all;
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c)
      if (world.HasTile({c, r})) all.push_back({c, r});
  return all;
}

// Keeps a ride going: a player out of the cart is kept in the boarding zone
// of the nearest open station (the one the last ride ended at) until the
// zone starts the next ride.
class Rider {
 public:
  explicit Rider(platform::Scene& scene) {
    player_ = scene.FindObjectOfType<oreworks::PlayerController>();
    for (auto* s : scene.FindObjectsOfType<oreworks::RailwayStationController>(true)) stations_.push_back(s);
  }
  bool Riding() const {
    const oreworks::PlayerController* p = player_.Get();
    return p && p->CurrentState() == oreworks::PlayerController::State::RidingCart;
  }
  void BeforeFrame() {
    oreworks::PlayerController* p = player_.Get();
    if (!p || Riding()) return;
    platform::GameObject* zone = nullptr;
    float best = 0;
    for (const auto& ref : stations_) {
      oreworks::RailwayStationController* s = ref.Get();
      platform::GameObject* z = s ? s->cartTrigger.Get() : nullptr;
      if (!z || !z->activeInHierarchy()) continue;
      const float d = glm::distance(z->transform().position(), p->transform().position());
      if (!zone || d < best) {
        zone = z;
        best = d;
      }
    }
    if (!zone) return;
    p->transform().SetPosition(zone->transform().position());  // stands there until the zone starts the ride
  }

 private:
  platform::Ref<oreworks::PlayerController> player_;
  std::vector<platform::Ref<oreworks::RailwayStationController>> stations_;
};

// What a measured world starts with besides the map.
struct Setup {
  std::vector<oreworks::TileCoord> unlock;  // tiles bought before the start
  bool workers = false;                     // every worker hired
  bool fullGame = false;                    // every site standing and a ride running instead of the bot
};

// One measured world: built in a fresh scene, warmed up by the bot (or the
// rider), then stepped frame by frame.
void RunWorld(benchmark::State& state, const WorldData& world, const Setup& setup = {}) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  platform::Random::Seed(1);
  auto prefs = platform::Prefs::InMemory();
  if (setup.workers)
    for (const oreworks::StorageData& st : world.storages)
      for (int i = 1; i <= 3; ++i) prefs->SetInt(st.id + "_worker" + std::to_string(i) + "_level", 1);
  auto scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(*scene, world);
  for (oreworks::TileCoord c : setup.unlock)
    if (platform::GameObject* tile = scene->Find("Tile " + std::to_string(c.x) + "," + std::to_string(c.y)))
      tile->GetComponent<oreworks::TileController>()->Unlocked(true);
  if (setup.fullGame)
    for (auto* b : scene->FindObjectsOfType<oreworks::BuildableController>(true))
      b->CurrentState(oreworks::BuildableController::State::Ready);
  std::unique_ptr<oreworks::app::AutoplayBot> bot;
  std::unique_ptr<Rider> rider;
  if (setup.fullGame)
    rider = std::make_unique<Rider>(*scene);
  else
    bot = std::make_unique<oreworks::app::AutoplayBot>(*scene, world);
  auto frame = [&] {
    if (bot) bot->BeforeFrame();
    if (rider) rider->BeforeFrame();
    scene->Step(kFrame);
    if (bot) bot->AfterFrame();
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  const long before = g_allocations.load();
  int64_t riding = 0;
  for (auto _ : state) {
    frame();
    if (rider) riding += rider->Riding();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations())));
  if (rider) state.counters["riding"] = double(riding) / double(std::max<int64_t>(1, state.iterations()));
  int walking = 0;
  for (auto* w : scene->FindObjectsOfType<oreworks::WorkerController>())
    walking += w->CurrentState() != oreworks::WorkerController::State::Idle;
  if (setup.workers) state.counters["workers"] = walking;
  const double objects = double(scene->ObjectCount());
  state.SetItemsProcessed(state.iterations());
  state.counters["objects"] = objects;
  state.counters["tiles"] = world.columns * world.rows;
  // Seconds per frame divided by the objects alive: flat across sizes means linear growth.
  state.counters["ns_per_object"] =
      benchmark::Counter(objects * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_IslandFrame(benchmark::State& state) { RunWorld(state, Island()); }
BENCHMARK(BM_IslandFrame)->Unit(benchmark::kMicrosecond)->MinTime(2);

// The island with the tiles the six workers need bought, without and with
// them: the difference is what the workers cost.
void BM_IslandFrameWorkerTiles(benchmark::State& state) { RunWorld(state, Island(), {WorkerTiles(Island())}); }
BENCHMARK(BM_IslandFrameWorkerTiles)->Unit(benchmark::kMicrosecond)->MinTime(2);
void BM_IslandFrameSixWorkers(benchmark::State& state) { RunWorld(state, Island(), {WorkerTiles(Island()), true}); }
BENCHMARK(BM_IslandFrameSixWorkers)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_FullGameFrame(benchmark::State& state) { RunWorld(state, Island(), {AllTiles(Island()), true, true}); }
BENCHMARK(BM_FullGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(2);

// Arg: how many times the island's tile count (4 to 144).
void BM_GeneratedWorldFrame(benchmark::State& state) {
  int blocks = 1;
  while (blocks * blocks < state.range(0)) ++blocks;
  RunWorld(state, Generated(blocks));
}
BENCHMARK(BM_GeneratedWorldFrame)
    ->Arg(4)
    ->Arg(16)
    ->Arg(36)
    ->Arg(64)
    ->Arg(100)
    ->Arg(144)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
