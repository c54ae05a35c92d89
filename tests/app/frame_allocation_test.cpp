// What the whole game allocates per frame once it is under way: the bot plays
// an island on a store on disk (SQLite writes at the end of every frame that
// changed something, the log and the analytics go to their files), frames
// 1000 to 2000. Every
// allocation counts, the C allocator's included (SQLite, Bullet, Detour);
// only the game's frame is measured, not the bot that plays it. No frame may
// allocate: what frames make and remove lives on the kept heap
// (kept_heap.h), and what a frame writes goes into room kept from before.
// Two islands: a first run, and a returning player's with every tile bought,
// every site built, workers hired at every storage and a ride on the line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/spline.h"
#include "player/PlayerController.h"
#include "services/HapticsManager.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"

#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-frames-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

const oreworks::WorldData& World() {
  static const std::optional<oreworks::WorldData> world = oreworks::LoadWorldData("world", nullptr);
  if (!world) std::abort();
  return *world;
}

// Frames [from, to) of a bot's run: what each allocated, and whether it made
// or removed objects.
struct FrameAllocations {
  int from = 0;
  std::vector<long> counts;
  std::vector<bool> madeObjects;
  long Total() const {
    long n = 0;
    for (long c : counts) n += c;
    return n;
  }
  // The frames that allocated, the first few with their counts ("*": it made or removed objects).
  std::string Worst() const {
    std::string s;
    int shown = 0;
    for (size_t i = 0; i < counts.size() && shown < 30; ++i)
      if (counts[i] > 0) {
        s += " " + std::to_string(from + int(i)) + (madeObjects[i] ? "*" : "") + ": " + std::to_string(counts[i]) + ";";
        ++shown;
      }
    return s;
  }
  int FramesAllocating() const {
    return int(std::count_if(counts.begin(), counts.end(), [](long c) { return c > 0; }));
  }
};

// What the returning player's window held besides allocations.
struct Seen {
  int ridingFrames = 0;   // frames of the window the player spent in a cart
  int workersActive = 0;  // hired workers at work at the end
  int sitesReady = 0;     // built sites at the end
};

// `prepare` runs on the store before the island is built (a returning
// player); `beforeFrame(scene, frame)` before each frame, unmeasured, as the
// bot's own calls are.
template <class Prepare, class BeforeFrame>
FrameAllocations Play(int from, int to, Prepare&& prepare, BeforeFrame&& beforeFrame, Seen* seen = nullptr) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  TempDir dir;
  auto opened = platform::Prefs::Open(dir.path / "prefs.db");
  if (!opened.prefs) ADD_FAILURE() << opened.message;
  if (!opened.prefs) return {};
  platform::Prefs& prefs = *opened.prefs;
  std::string logError;
  if (!platform::Log::OpenFile(dir.path / "oreworks.log", &logError)) ADD_FAILURE() << logError;
  platform::Analytics::SetLogFile(dir.path / platform::AnalyticsLog::kFileName);  // beside the store, as the game's
  prepare(prefs);
  platform::Random::Seed(1);
  FrameAllocations result{from, std::vector<long>(size_t(to - from), 0), std::vector<bool>(size_t(to - from), false)};
  {
    auto scene = std::make_unique<platform::Scene>(&prefs);
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, World());
    oreworks::app::AutoplayBot bot(*scene, World());
    for (int f = 0; f < to; ++f) {
      beforeFrame(*scene, f);
      bot.BeforeFrame();
      const long before = testing_support::g_allocations.load();
      const uint64_t made = platform::ObjectRegistry::Registered(), gone = platform::ObjectRegistry::Unregistered();
      scene->Step(kFrame);
      if (f >= from) {
        result.counts[size_t(f - from)] = testing_support::g_allocations.load() - before;
        result.madeObjects[size_t(f - from)] =
            made != platform::ObjectRegistry::Registered() || gone != platform::ObjectRegistry::Unregistered();
      }
      bot.AfterFrame();
    }
    if (seen) {
      seen->workersActive = int(scene->FindObjectsOfType<oreworks::WorkerController>().size());
      for (auto* site : scene->FindObjectsOfType<oreworks::BuildableController>(true))
        seen->sitesReady += site->CurrentState() == oreworks::BuildableController::State::Ready;
    }
    scene->Quit();
  }
  platform::Log::CloseFile();
  platform::Analytics::SetLogFile({});
  oreworks::HapticsManager::ResetApplicationState();
  return result;
}

// A returning player's store: an earlier session bought every tile, built
// every site, hired every storage's workers and has money and ore to spend.
void ReturningPlayer(platform::Prefs& prefs) {
  using oreworks::BuildableController;
  platform::Random::Seed(2);
  auto scene = std::make_unique<platform::Scene>(&prefs);
  scene->SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(*scene, World());
  scene->Step(kFrame);
  for (auto* tile : scene->FindObjectsOfType<oreworks::TileController>(true)) tile->Unlocked(true);
  for (auto* site : scene->FindObjectsOfType<oreworks::BuildController>(true))
    if (auto* buildable = site->GetComponentInParent<BuildableController>(true)) {
      buildable->CurrentState(BuildableController::State::Ready);
      site->BuildComplete(false);
    }
  for (int f = 0; f < 90; ++f) scene->Step(kFrame);  // storages stand, the carts drop in
  auto* levels = IdleFramework::IdleManager::Instance();
  if (auto* money = levels ? levels->GetCurrency("money") : nullptr) money->SetAmmount(1e6f);
  for (auto* storage : scene->FindObjectsOfType<oreworks::StorageController>(true))
    for (auto* upgrade : {storage->worker1Upgrade.Get(), storage->worker2Upgrade.Get(), storage->worker3Upgrade.Get()})
      if (upgrade && upgrade->CurrentLevel() == 0) upgrade->Upgrade();  // hired as the popup hires, and saved
  for (const char* id : {"money", "coal", "copper_ore", "iron_ore"})
    if (auto* currency = levels ? levels->GetCurrency(id) : nullptr) currency->SetAmmount(400);
  for (int f = 0; f < 60; ++f) scene->Step(kFrame);
  scene->Quit();
  scene.reset();
  oreworks::HapticsManager::ResetApplicationState();
}

void NoFrameAllocates(const FrameAllocations& frames) {
  EXPECT_EQ(frames.FramesAllocating(), 0)
      << frames.Total() << " allocations; the frames (*: made or removed objects):" << frames.Worst();
}

TEST(FrameAllocations, NoFrameOfAFirstRunAllocatesFromFrameAThousandToTwoThousand) {
  NoFrameAllocates(Play(
      1000, 2000, [](platform::Prefs&) {}, [](platform::Scene&, int) {}));
}

// The paths a first run does not reach yet: workers pulling ore and storing
// it, built sites, a ride (the player is put into a boarding zone once).
TEST(FrameAllocations, NoFrameOfAReturningPlayersIslandAllocatesWithWorkersSitesAndARide) {
  Seen seen;
  const FrameAllocations frames = Play(
      1000, 2000, ReturningPlayer,
      [&seen](platform::Scene& scene, int f) {
        auto* player = scene.FindObjectOfType<oreworks::PlayerController>();
        if (!player || f < 1000) return;
        seen.ridingFrames += player->CurrentState() == oreworks::PlayerController::State::RidingCart;
        auto stations = scene.FindObjectsOfType<oreworks::RailwayStationController>();
        if (f == 1200 && !seen.ridingFrames && !stations.empty() && stations[0]->cartTrigger)
          player->transform().SetPosition(stations[0]->cartTrigger->transform().position());
      },
      &seen);
  ASSERT_GE(seen.ridingFrames, 60) << "the window holds a ride";
  ASSERT_GE(seen.workersActive, 3) << "workers are at work";
  ASSERT_GE(seen.sitesReady, 3);
  NoFrameAllocates(frames);
}

}  // namespace
