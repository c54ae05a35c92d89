// Six workers walking and mining add no heap allocation per frame once they
// are under way (their own program: the allocation counter replaces the
// global operator new).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "mining/WorkerAnimationEvents.h"
#include "mining/WorkerController.h"
#include "platform/animator.h"
#include "platform/navigation.h"
#include "support/OrePrefabs.h"
#include "support/SceneFixture.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

#include "support/AllocationCounter.h"

namespace {

using oreworks::MineController;
using oreworks::WorkerController;
using platform::GameObject;
using platform::Scene;
using State = WorkerController::State;

// Ignores its argument and gives 0.5 throughout, so nothing the mine prefab derives from it varies
// between runs.
float Flat(int) { return 0.5f; }

// Idle and a looping swing that raises "Mine" twice a second.
std::shared_ptr<const platform::AnimatorController> SwingController() {
  // Built on the heap, once for every worker, but from inside the scene's setup, so none of these
  // allocations falls into the measured frames.
  auto swing = std::make_shared<platform::AnimationClip>();
  swing->name = "Mining";
  swing->length = 0.5f;
  swing->events = {{0.6f, "Mine"}};
  auto c = std::make_shared<platform::AnimatorController>();
  c->states = {{"Idle", nullptr, 1, ""}, {"Mining", swing, 1, "MiningSpeed"}};
  c->transitions = {{"", "Mining", "Mining", 0, false}, {"", "Idle", "Idle", 0, false}};
  return c;
}

class WorkerAllocations : public testing_support::SceneFixture {};

// Works in two phases: 480 frames let paths, animations and containers settle, then the allocation
// counter is compared across 300 more. The states are checked at both ends and the hits must fall
// in between, so a crew that stood idle could not pass with a count of zero.
TEST_F(WorkerAllocations, SixWorkersWalkingAndMiningAllocateNothingPerFrame) {
  // Filled inside the Build callback and used after it, hence declared out here. The scene's
  // objects own the components; these are plain pointers.
  WorkerController* crew[6] = {};
  MineController* mines[2] = {};
  scene->Build([&](Scene& s) {
    auto* levels = s.CreateGameObject("Level")->AddComponent<IdleFramework::IdleManager>();
    auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
    need->baseModifier = 1e9f;
    levels->levelModifier = need;
    auto* coal = s.CreateGameObject("coal")->AddComponent<IdleFramework::CurrencyController>();
    coal->id = coal->prefix = "coal";
    coal->ammount = 0;
    levels->currencies = {coal};
    auto* tile = s.CreateGameObject("Tile")->AddComponent<oreworks::TileController>();
    tile->unlocked = true;
    for (int m = 0; m < 2; ++m) {
      GameObject* root = s.CreateGameObject("Mine");
      // Mine 0 stands at x = -14 and mine 1 at x = 14, so the storage root, left at its default
      // position, lies between them and the shuttling workers have a real distance to walk.
      root->transform().SetPosition({m ? 14.f : -14.f, 0, 0});
      GameObject* content = s.CreateGameObject("Content", &root->transform());
      auto* feature = root->AddComponent<oreworks::TileFeatureController>();
      feature->tile = tile;
      feature->content = content;
      auto* mine = root->AddComponent<MineController>();
      mine->hits = 100000;       // never exhausted while measured
      mine->quantityPerHit = 0;  // no ore pieces: what is measured is the workers' own frame
      mine->content = content;
      mine->templates = {testing_support::MinePrefab("Coal", 0, Flat)};
      mine->currency = coal;
      mines[m] = mine;
    }
    GameObject* root = s.CreateGameObject("Storage");
    auto* storage = root->AddComponent<oreworks::StorageController>();
    GameObject* cap = s.CreateGameObject("Capacity");
    auto* capacity = cap->AddComponent<IdleFramework::UpgradeModifierController>();
    capacity->baseModifier = 100;
    storage->capacityModifier = capacity;
    for (int i = 0; i < 6; ++i) {
      GameObject* w = s.CreateGameObject("Worker", &root->transform());
      // Spreads the crew along z = -6, from x = -4 for worker 0 to x = 3.5 for worker 5.
      w->transform().SetPosition({float(i) * 1.5f - 4, 0, -6});
      w->AddComponent<platform::NavMeshAgent>();
      auto* animator = w->AddComponent<platform::Animator>();
      animator->controller = SwingController();
      w->AddComponent<oreworks::WorkerAnimationEvents>();
      auto* worker = w->AddComponent<WorkerController>();
      worker->storage = storage;
      worker->animator = animator;
      worker->walkSpeed = 4;
      // Half of them shuttle (nothing to carry, so they walk back at once),
      // half mine on and on.
      worker->maxAmmount = i % 2 ? 0.f : 5.f;
      // Even workers list mine 0 first, odd ones mine 1. As maxAmmount splits by the same parity,
      // the three miners share mine 0 as first choice and the three shuttlers mine 1.
      worker->mines = {mines[i % 2], mines[(i + 1) % 2]};
      crew[i] = worker;
    }
  });
  // Comes after Build because the obstacles take their positions from the finished mines, and
  // before the first Frames call because the agents need the mesh to find their way.
  platform::NavBuildInput nav;
  nav.walkable.push_back({{-30, -30}, {30, 30}, 0, 1});
  for (MineController* m : mines) nav.obstacles.push_back({m->transform().position(), {1, 1, 1}});
  ASSERT_TRUE(scene->GetSystem<platform::NavigationSystem>().Build(nav));

  Frames(60 * 8);  // under way: the miners at their mines, the others going to and fro
  int mining = 0, walking = 0;
  for (WorkerController* w : crew) {
    mining += w->CurrentState() == State::Mining;
    walking += w->CurrentState() == State::WalkingToMine || w->CurrentState() == State::WalkingToStorage;
  }
  // Stops the test here if the three workers with a maxAmmount of 5 have not all reached their
  // mine; the measurement would otherwise cover some other mix of states.
  ASSERT_EQ(mining, 3);
  const int hitsBefore = mines[0]->CurrentHits() + mines[1]->CurrentHits();

  // Read last, right before the frames, so that nothing done by the checks above is counted.
  const long before = testing_support::g_allocations.load();
  Frames(60 * 5);
  // The difference is taken before the expectations run, since building their messages may
  // allocate too.
  const long allocations = testing_support::g_allocations.load() - before;
  EXPECT_EQ(allocations, 0) << "allocations in 300 frames of six workers";
  // CurrentHits counts down. Three miners at two swings a second would take about 30 hits in 300
  // frames at 60 a second, so asking for more than 10 leaves a wide margin.
  EXPECT_LT(mines[0]->CurrentHits() + mines[1]->CurrentHits(), hitsBefore - 10) << "they did mine meanwhile";
  walking = 0;
  for (WorkerController* w : crew) walking += w->CurrentState() != State::Mining;
  EXPECT_EQ(walking, 3);
}

}  // namespace
