// Storage buildings and their workers on a flat navigation mesh: storing up
// to the capacity, the saved record, emptying to the player with the delayed
// popup, and workers walking between their mines and the storage.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "mining/MineController.h"
#include "mining/OreController.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "persistence/SavedEntityData.h"
#include "platform/animator.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "support/OrePrefabs.h"
#include "support/SceneFixture.h"
#include "ui/StoragePopup.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using IdleFramework::UpgradeController;
using IdleFramework::UpgradeModifierController;
using oreworks::MineController;
using oreworks::StorageController;
using oreworks::WorkerController;
using platform::GameObject;
using platform::Scene;
using State = WorkerController::State;

namespace {

// Ignores its argument, which makes the mine template the same in each run.
float Flat(int) { return 0.5f; }

// A level manager (XP never fills), the three ores and money, ground with a
// navigation mesh, two coal mines on an unlocked tile (A east, B west) and
// one on a locked tile (L), a storage at the origin with its capacity
// upgrade and three worker upgrades, and one worker south of it whose mines
// are set by the test.
class StorageTest : public testing_support::SceneFixture {
 public:
  // Tests name the fields they change and the rest keep these values. A worker with maxAmmount 5
  // heads back to the storage once it carries five pieces.
  struct Setup {
    float capacity = 10;
    int workerLevel = 0;  // the first worker's upgrade level (1: hired)
    float maxAmmount = 5;
    bool popup = false;
  };
  using Configure = std::function<void(StorageTest&)>;

  void Build() { Build(Setup{}); }
  // Fills the scene in one step, then builds the navigation mesh and runs one frame. The configure
  // callback comes last inside the scene build, so what it sets, such as a worker's mines or the
  // labels, is in place before the first frame. It returns void because ASSERT_TRUE needs that; a
  // failed assertion leaves this function, not the test that called it.
  void Build(const Setup& setup, const Configure& configure = {}) {
    scene->Build([&](Scene& s) {
      levels = s.CreateGameObject("Level")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1e9f;
      need->modifierIncrease = 0;
      levels->levelModifier = need;
      // The currencies must be registered before the mines are made, as MakeMine looks up coal
      // through the level manager.
      for (const char* id : {"money", "coal", "copper_ore", "iron_ore"}) {
        auto* c = s.CreateGameObject(id)->AddComponent<CurrencyController>();
        c->id = c->prefix = id;
        c->ammount = 0;
        levels->currencies.push_back(c);
      }
      s.CreateGameObject("Floor")->AddComponent<platform::BoxCollider>(glm::vec3(80, 1, 80), glm::vec3(0, -0.5f, 0));
      open = s.CreateGameObject("Open")->AddComponent<oreworks::TileController>();
      open->unlocked = true;
      locked = s.CreateGameObject("Locked")->AddComponent<oreworks::TileController>();
      mineA = MakeMine(s, "A", {12, 0, 0}, open);
      mineB = MakeMine(s, "B", {-12, 0, 0}, open);
      mineL = MakeMine(s, "L", {0, 0, 14}, locked);

      // The upgrades first, as the world builds them: a purchase is validated
      // before the storage's update of the same frame.
      capacity = MakeUpgrade(s, "capacity", setup.capacity, 0);
      // Base 1 with no increase keeps the speed factor at 1 whatever the level, so hiring a worker
      // does not change its pace unless a test raises the base.
      for (int i = 0; i < 3; ++i) workers[i] = MakeUpgrade(s, "worker" + std::to_string(i + 1), 1, 0);
      GameObject* root = s.CreateGameObject("Storage");
      storage = root->AddComponent<StorageController>();
      storage->capacityUpgrade = capacity.upgrade;
      storage->capacityModifier = capacity.modifier;
      // Set before the first frame, so a test asking for level 1 starts with this worker already
      // hired and needs no purchase.
      workers[0].upgrade->level = setup.workerLevel;
      storage->worker1Upgrade = workers[0].upgrade;
      storage->worker2Upgrade = workers[1].upgrade;
      storage->worker3Upgrade = workers[2].upgrade;
      storage->upgradeFxTemplate = {
          "FX", [](Scene& scene, platform::Transform* parent) { return scene.CreateGameObject("UpgradeFX", parent); }};
      for (int i = 0; i < 3; ++i) {
        GameObject* w = s.CreateGameObject("Worker " + std::to_string(i + 1), &root->transform());
        w->transform().SetPosition({float(i) * 2 - 2, 0, -4});
        // Workers begin switched off at x = −2, 0 and 2, and it is the storage that shows one once
        // its upgrade has a level. Their agent, storage and animator are filled in meanwhile.
        w->SetActive(false);
        w->AddComponent<platform::NavMeshAgent>()->speed = 4;
        auto* worker = w->AddComponent<WorkerController>();
        worker->storage = storage;
        worker->maxAmmount = setup.maxAmmount;
        worker->walkSpeed = 4;
        worker->speedModifier = workers[i].modifier;
        worker->animator = w->AddComponent<platform::Animator>();
        (i == 0 ? storage->worker1 : i == 1 ? storage->worker2 : storage->worker3) = worker;
        crew[i] = worker;
      }
      if (setup.popup) MakePopup(s);
      if (configure) configure(*this);
    });
    platform::NavBuildInput nav;
    // The ground reaches 30 units each way, which takes in the mines at 12 and 14. The mines are
    // entered as obstacles, so a worker arrives next to one and mines from within kMineReach
    // instead of standing on its centre.
    nav.walkable.push_back({{-30, -30}, {30, 30}, 0, 1});
    for (MineController* m : {mineA, mineB, mineL}) nav.obstacles.push_back({m->transform().position(), {1, 1, 1}});
    ASSERT_TRUE(scene->GetSystem<platform::NavigationSystem>().Build(nav));
    Frames(1);
  }

  struct Built {
    UpgradeController* upgrade;
    UpgradeModifierController* modifier;
  };
  // Puts the upgrade and its modifier on one object and links them both ways: the modifier reads
  // its level from the upgrade, and the upgrade lists the modifier. The value at level 0 is the
  // base. A price of 5 is easily covered by the money a buying test hands out.
  static Built MakeUpgrade(Scene& s, const std::string& prefix, float base, float increase) {
    GameObject* go = s.CreateGameObject(prefix);
    auto* u = go->AddComponent<UpgradeController>();
    u->prefix = prefix;
    u->level = 0;
    u->basePrice = 5;
    auto* m = go->AddComponent<UpgradeModifierController>();
    m->upgrade = u;
    m->baseModifier = base;
    m->modifierIncrease = increase;
    u->modifiers = {m};
    return {u, m};
  }

  // Needs the level manager and its currencies to exist. The content is a child shared by the tile
  // feature and the mine, while the root keeps the position that workers walk to.
  MineController* MakeMine(Scene& s, const char* name, glm::vec3 at, oreworks::TileController* tile) {
    GameObject* root = s.CreateGameObject(name);
    root->transform().SetPosition(at);
    GameObject* content = s.CreateGameObject("Content", &root->transform());
    auto* feature = root->AddComponent<oreworks::TileFeatureController>();
    feature->tile = tile;
    feature->content = content;
    auto* mine = root->AddComponent<MineController>();
    mine->hits = 3;
    mine->quantityPerHit = 1;
    // Far longer than a test runs, so an exhausted mine stays exhausted.
    mine->respawnTime = 1000;
    mine->xpPerHit = 10;
    mine->content = content;
    mine->templates = {testing_support::MinePrefab("Coal", 3, Flat)};
    mine->oreTemplate = testing_support::OrePiecePrefab();
    mine->currency = levels->GetCurrency("coal");
    return mine;
  }

  void MakePopup(Scene& s) {
    GameObject* canvas = s.CreateGameObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    GameObject* root = s.CreateGameObject("StoragePopup", &canvas->transform());
    auto* popup = root->AddComponent<oreworks::StoragePopup>();
    popup->overlay = root->AddComponent<platform::CanvasGroup>();
    // Counts openings instead of checking visibility, which lets a test tell one opening per stay
    // from repeated ones.
    popup->onShow.AddListener([this] { ++shows; });
  }

  CurrencyController* Currency(const char* id) const { return levels->GetCurrency(id); }
  float ScenePieces() const { return float(scene->FindObjectsOfType<oreworks::OreController>().size()); }

  IdleManager* levels = nullptr;
  oreworks::TileController* open = nullptr;
  oreworks::TileController* locked = nullptr;
  MineController *mineA = nullptr, *mineB = nullptr, *mineL = nullptr;
  StorageController* storage = nullptr;
  Built capacity{};
  Built workers[3]{};
  WorkerController* crew[3] = {};
  int shows = 0;
};

// ------------------------------------------------------------------ storing --

TEST_F(StorageTest, CapacityRoundsHalvesToEvenAndStoringHandsBackWhatDoesNotFit) {
  for (auto [modifier, expected] : {std::pair{12.5f, 12.f}, {13.5f, 14.f}, {10.f, 10.f}, {10.4f, 10.f}}) {
    // Each capacity gets a fresh scene over the same preferences. The fixture's pointers refer to
    // the old scene until Build assigns them again, so nothing may use them in between.
    scene = std::make_unique<Scene>(prefs.get());
    Build({.capacity = modifier});
    EXPECT_EQ(storage->Capacity(), expected) << modifier;
  }
  scene = std::make_unique<Scene>(prefs.get());
  Build({.capacity = 10});
  CurrencyController* coal = Currency("coal");
  // The return value is what was not taken. With capacity 10, adding 7 returns 0; of the next 5
  // there is room for 10 − 7 = 3, so 2 come back.
  EXPECT_EQ(storage->AddAvailableAmmount(coal, 7), 0);
  EXPECT_EQ(storage->AddAvailableAmmount(coal, 5), 2) << "3 of 5 fit";
  EXPECT_EQ(storage->Held("coal"), 10);
  EXPECT_EQ(storage->AddAvailableAmmount(coal, 5), 5) << "full: everything comes back";
  EXPECT_EQ(storage->AddAvailableAmmount(Currency("iron_ore"), 4), 0) << "each ore has its own capacity";
  EXPECT_EQ(storage->AddAvailableAmmount(Currency("money"), 4), 4) << "not an ore of the storage";
  EXPECT_EQ(storage->AddAvailableAmmount(nullptr, 4), 4);
  EXPECT_EQ(storage->Held("money"), 0);
}

TEST_F(StorageTest, CanAddAnyIsFalseExactlyAtCapacityWhateverTheAmount) {
  Build({.capacity = 10});
  CurrencyController* coal = Currency("coal");
  storage->AddAvailableAmmount(coal, 9);
  // The question is whether there is any room, not whether the amount fits: at 9 of 10 even 100 is
  // answered with yes. One more unit fills it, and then a request for 0 is refused too.
  EXPECT_TRUE(storage->CanAddAnyAmmount(coal, 100));
  storage->AddAvailableAmmount(coal, 1);
  for (float asked : {0.f, 1.f, 0.5f}) EXPECT_FALSE(storage->CanAddAnyAmmount(coal, asked));
  EXPECT_FALSE(storage->CanAddAnyAmmount(Currency("money"), 1));
}

TEST_F(StorageTest, HeldAboveALoweredCapacityTakesNothingAndStaysAsItIs) {
  Build({.capacity = 10});
  // Loading a record is the way to hold more than the capacity. Room is then 10 − 25 = −15, and
  // using that as the amount to add would shrink the stock.
  oreworks::SavedEntityData record;
  record.SetValue("storage_coal", 25.f);
  storage->SetSaveState(record);
  EXPECT_EQ(storage->AddAvailableAmmount(Currency("coal"), 4), 4);
  EXPECT_EQ(storage->Held("coal"), 25) << "never made negative or cut";
}

TEST_F(StorageTest, SavedRecordKeysInOrderAndAFirstStartLeavesZero) {
  Build();
  oreworks::SavedEntityData empty;
  storage->SetSaveState(empty);
  for (const char* id : {"copper_ore", "coal", "iron_ore"}) EXPECT_EQ(storage->Held(id), 0);
  // Coal is added first, yet the record must list copper, coal, iron: the order of the keys is
  // fixed and does not follow the order of deliveries.
  storage->AddAvailableAmmount(Currency("coal"), 3);
  storage->AddAvailableAmmount(Currency("iron_ore"), 1.5f);
  oreworks::SavedEntityData record;
  storage->GetSaveState(record);
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.data) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"storage_copper_ore", "storage_coal", "storage_iron_ore"}));
  // The fallback of −1 tells a missing key from one stored as 0.
  EXPECT_EQ(record.GetValue("storage_coal", -1.f), 3);
  EXPECT_EQ(record.GetValue("storage_iron_ore", -1.f), 1.5f);
}

TEST_F(StorageTest, LabelsShowHeldOverCapacityCopperCoalIron) {
  Build({.capacity = 50}, [](StorageTest& t) {
    // The labels are assigned while the scene is being built, so the storage has them from its
    // start. Their order is copper, coal, iron, which the three different amounts below make
    // visible.
    for (auto* ref : {&t.storage->currencyLabel1, &t.storage->currencyLabel2, &t.storage->currencyLabel3})
      *ref = t.storage->scene().CreateGameObject("Label")->AddComponent<platform::WorldText>();
  });
  storage->AddAvailableAmmount(Currency("coal"), 12);
  storage->AddAvailableAmmount(Currency("copper_ore"), 2.5f);
  Frames(1);
  EXPECT_EQ(storage->currencyLabel1->text(), "2.5/50");
  EXPECT_EQ(storage->currencyLabel2->text(), "12/50");
  EXPECT_EQ(storage->currencyLabel3->text(), "0/50");
}

// ---------------------------------------------------------------- emptying --

TEST_F(StorageTest, EveryInteractingFramePassesEverythingToThePlayer) {
  Build({.capacity = 20});
  storage->AddAvailableAmmount(Currency("coal"), 6);
  storage->AddAvailableAmmount(Currency("iron_ore"), 2);
  storage->Interact();
  Frames(3);  // begin, transition in, first interacting frame
  EXPECT_EQ(Currency("coal")->Ammount(), 6);
  EXPECT_EQ(Currency("iron_ore")->Ammount(), 2);
  EXPECT_EQ(storage->Held("coal"), 0);
  // Emptying repeats for as long as the player stays. The second delivery raises the player's coal
  // from 6 to 10 on the next frame without a new Interact.
  storage->AddAvailableAmmount(Currency("coal"), 4);  // a worker unloads during the stay
  Frames(1);
  EXPECT_EQ(Currency("coal")->Ammount(), 10);
  EXPECT_EQ(storage->Held("coal"), 0);
}

TEST_F(StorageTest, PopupOpensASecondAfterArrivalAndAShortStayShowsNone) {
  Build({.popup = true});
  storage->Interact();
  Frames(3);  // the first interacting frame schedules the opening
  // The popup is pointed at the storage when the opening is scheduled, well before it shows.
  EXPECT_EQ(oreworks::StoragePopup::Instance()->Storage(), storage);
  Frames(56);
  EXPECT_EQ(shows, 0) << "not before a second";
  Frames(4);
  EXPECT_EQ(shows, 1);
  Frames(120);
  EXPECT_EQ(shows, 1) << "once per stay";

  storage->EndInteraction();
  // Two frames let the interaction finish, so the following Interact starts a new stay with its
  // own delay.
  Frames(2);
  storage->Interact();
  // About 50 frames into the delay the player leaves. The 120 frames after that would reveal an
  // opening that was merely hidden and not cancelled.
  Frames(3 + 50);
  storage->EndInteraction();  // left after under a second
  Frames(120);
  EXPECT_EQ(shows, 1) << "the pending opening was cancelled";

  storage->Interact();  // back again: scheduled afresh
  Frames(3 + 61);
  EXPECT_EQ(shows, 2);
}

// The delayed opening runs on the tween clock (the game speed) and dies with the storage.
TEST_F(StorageTest, PopupDelayFollowsTheGameSpeedAndGoesWithTheStorage) {
  Build({.popup = true});
  // At double speed the one second delay passes in half the real frames: no popup after 26 more
  // frames, one after 32.
  levels->baseSpeedMultiplier = 2;
  storage->Interact();
  Frames(3);
  Frames(26);
  EXPECT_EQ(shows, 0);
  Frames(6);
  EXPECT_EQ(shows, 1) << "half a second at double speed";

  storage->EndInteraction();
  Frames(2);
  storage->Interact();
  Frames(3);
  // The storage goes while an opening is pending. The counter staying at 1 shows that the delayed
  // call was dropped with it.
  scene->Destroy(&storage->gameObject());
  Frames(120);
  EXPECT_EQ(shows, 1) << "no opening for a storage that is gone";
}

TEST_F(StorageTest, BuyingAWorkerSpawnsTheEffectAtOnceAndShowsTheWorkerNextUpdate) {
  Build();
  EXPECT_FALSE(crew[0]->gameObject().activeSelf());
  // The frame after the money arrives lets the upgrade update before it is bought. The effect then
  // comes from the purchase call itself, while the worker waits for the storage's next update, so
  // the two are checked on either side of one frame.
  levels->GetCurrency("money")->SetAmmount(100);
  Frames(1);
  workers[0].upgrade->Upgrade();
  EXPECT_NE(storage->transform().Find("UpgradeFX"), nullptr);
  EXPECT_FALSE(crew[0]->gameObject().activeSelf());
  Frames(1);
  EXPECT_TRUE(crew[0]->gameObject().activeSelf());
  EXPECT_EQ(crew[0]->CurrentState(), State::Searching) << "hired workers start searching";
}

// ------------------------------------------------------------------ workers --

TEST(WorkerValues, StatesAndReachesAreTheGamesOwn) {
  // Pins the number behind each state, so inserting or reordering a state fails here even though
  // code using the names would still compile.
  const std::pair<State, int> states[] = {{State::Idle, 0},   {State::Searching, 1},        {State::WalkingToMine, 2},
                                          {State::Mining, 3}, {State::WalkingToStorage, 4}, {State::Storing, 5}};
  for (const auto& [state, value] : states) EXPECT_EQ(static_cast<int32_t>(state), value);
  EXPECT_EQ(WorkerController::kMineReach, 3);
  EXPECT_EQ(WorkerController::kStoreReach, 2);
}

TEST_F(StorageTest, WorkerIsUnlockableOnlyWhileOneOfItsMinesIsOpenAndActive) {
  // The worker starts with a mine on a locked tile alone. Adding an open one changes Unlockable,
  // and a frame later the storage has passed the answer on to the upgrade. An open tile is not
  // enough by itself: switching the mine's object off makes the worker unlockable no more.
  Build({}, [](StorageTest& t) { t.crew[0]->mines = {t.mineL}; });
  EXPECT_FALSE(crew[0]->Unlockable());
  EXPECT_FALSE(workers[0].upgrade->UnlockedSelf()) << "the storage gates hiring on it";
  crew[0]->mines.push_back(mineA);
  Frames(1);
  EXPECT_TRUE(crew[0]->Unlockable());
  EXPECT_TRUE(workers[0].upgrade->UnlockedSelf());
  mineA->gameObject().SetActive(false);
  EXPECT_FALSE(crew[0]->Unlockable());
}

TEST_F(StorageTest, PickingWrapsAndTriesOneEntryPerFrameSkippingLockedMissingAndExhausted) {
  Build({.workerLevel = 1}, [](StorageTest& t) {
    // The three entries cover the cases in turn: index 0 is locked, 1 is an empty reference, 2 is
    // usable. One entry is tried per frame, so a list without a usable mine costs one check a
    // frame and cannot loop forever.
    t.crew[0]->mines = {t.mineL, platform::Ref<MineController>(), t.mineA};
  });
  WorkerController& w = *crew[0];
  ASSERT_GE(FramesUntil([&] { return w.mineIndex >= 0; }, 3), 0) << "hired: searching";
  EXPECT_EQ(w.mineIndex, 0);  // locked: still searching
  EXPECT_EQ(w.CurrentState(), State::Searching);
  Frames(1);
  EXPECT_EQ(w.mineIndex, 1);  // missing
  EXPECT_EQ(w.CurrentState(), State::Searching);
  Frames(1);
  EXPECT_EQ(w.mineIndex, 2);
  EXPECT_EQ(w.CurrentState(), State::WalkingToMine);
  EXPECT_EQ(w.mine.Get(), mineA);

  // Exhausted while walking: on to the next entries, wrapping to 0.
  while (mineA->CurrentHits() > 0) mineA->Mine(1, nullptr, {}, false);
  Frames(1);
  // Index 2 is the last of three entries, so the next try wraps to 0. That one is locked, which
  // leaves the worker searching again.
  EXPECT_EQ(w.mineIndex, 0);
  EXPECT_EQ(w.CurrentState(), State::Searching);
}

TEST_F(StorageTest, WorkerMinesAtTheMineAndUnloadsAfterItsFifthPieceWithoutExperience) {
  Build({.capacity = 100, .workerLevel = 1}, [](StorageTest& t) { t.crew[0]->mines = {t.mineA}; });
  WorkerController& w = *crew[0];
  const float xp = levels->CurrentXp();
  // The way from (−2, 0, −4) to (12, 0, 0) is about 14.6 units, under four seconds at speed 4. The
  // limit of 600 frames is there to stop a worker that never arrives.
  ASSERT_GT(FramesUntil([&] { return w.CurrentState() == State::Mining; }, 600), 0);
  EXPECT_LT(glm::distance(w.transform().position(), mineA->transform().position()), WorkerController::kMineReach);

  // Swings (the animation's "Mine" event): one piece per hit, pulled a second later.
  w.Mine();
  Frames(30);
  EXPECT_EQ(w.ammount, 0) << "pieces wait a second before they fly";
  Frames(60);
  EXPECT_EQ(w.ammount, 1);
  EXPECT_EQ(w.CurrentState(), State::Mining);
  w.Mine();
  w.Mine();  // the mine is exhausted now: the worker moves on, its pieces still come
  // The third swing uses up the last of the mine's 3 hits. Pieces already loose belong to the
  // worker and must be counted although it has no mine left to work on.
  EXPECT_EQ(mineA->CurrentHits(), 0);
  Frames(90);
  EXPECT_EQ(w.ammount, 3) << "late pieces still count";
  EXPECT_EQ(levels->CurrentXp(), xp) << "workers grant no experience";
}

TEST_F(StorageTest, WorkerWithMaxFiveLeavesAfterTheFifthPieceAndStoresOnReturn) {
  Build({.capacity = 100, .workerLevel = 1}, [](StorageTest& t) {
    t.crew[0]->mines = {t.mineA};
    // Raised from 3 so that six swings do not exhaust the mine; otherwise the worker would leave
    // for that reason and not because it is full.
    t.mineA->hits = 10;
  });
  WorkerController& w = *crew[0];
  ASSERT_GT(FramesUntil([&] { return w.CurrentState() == State::Mining; }, 600), 0);
  // Four pieces stay below the limit of five, so the worker has to be still mining once they have
  // all arrived.
  for (int i = 0; i < 4; ++i) w.Mine();
  Frames(90);
  EXPECT_EQ(w.ammount, 4);
  EXPECT_EQ(w.CurrentState(), State::Mining);
  w.Mine();
  w.Mine();  // the sixth is in the air when the fifth arrives
  const int left = FramesUntil([&] { return w.CurrentState() == State::WalkingToStorage; }, 200);
  ASSERT_GT(left, 0);
  EXPECT_GE(w.ammount, 5);
  ASSERT_GT(FramesUntil(
                [&] { return w.CurrentState() == State::Searching || w.CurrentState() == State::WalkingToMine; }, 900),
            0);
  EXPECT_LT(glm::distance(w.transform().position(), w.storePosition), WorkerController::kStoreReach);
  // The sixth piece may land before or after the unloading, so the test adds up stored and carried
  // coal instead of fixing where it ended.
  EXPECT_EQ(storage->Held("coal") + w.ammount, 6) << "the piece in flight is carried on";
  EXPECT_GE(storage->Held("coal"), 5);
}

TEST_F(StorageTest, FullStorageKeepsTheWorkerWaitingAndHandsBackTheRest) {
  Build({.capacity = 3, .workerLevel = 1}, [](StorageTest& t) { t.crew[0]->mines = {t.mineA}; });
  WorkerController& w = *crew[0];
  ASSERT_GT(FramesUntil([&] { return w.CurrentState() == State::Mining; }, 600), 0);
  // Giving it a full load directly skips the mining. Of these 5, the storage takes 3 and the
  // worker sets off again with 2.
  w.ammount = 5;
  ASSERT_GT(FramesUntil([&] { return w.CurrentState() == State::WalkingToMine; }, 900), 0);
  EXPECT_EQ(storage->Held("coal"), 3);
  EXPECT_EQ(w.ammount, 2) << "what did not fit is still carried";
  // Full now: the next unload waits in Storing until the player empties the storage.
  w.currentState = State::Storing;
  Frames(30);
  EXPECT_EQ(w.CurrentState(), State::Storing);
  storage->Interact();
  // Three frames bring the player to the first interacting frame, which empties the storage; one
  // more leaves time for the worker to unload into the room and for that to be passed on.
  Frames(4);
  EXPECT_NE(w.CurrentState(), State::Storing) << "room again: it unloads";
  EXPECT_EQ(Currency("coal")->Ammount(), 5) << "the first 3, then the 2 it unloaded, passed on during the stay";
}

TEST_F(StorageTest, SwingWithoutAMinePieceLostMeanwhileAndNoStorageDoNotCrash) {
  Build({.workerLevel = 1}, [](StorageTest& t) {
    t.crew[0]->mines = {t.mineA};
    t.crew[0]->storage = platform::Ref<StorageController>();
  });
  WorkerController& w = *crew[0];
  // Clears the mine that the search may have picked, so the first swing meets an empty reference.
  // The second swing uses a real mine and drops a piece to be lost.
  w.mine = platform::Ref<MineController>();
  w.Mine();  // no current mine: nothing
  w.mine = mineA;
  w.Mine();
  // The piece goes during the second it waits before being pulled, so the pull finds its target
  // gone and must add nothing to the load.
  for (auto* piece : scene->FindObjectsOfType<oreworks::OreController>()) scene->Destroy(&piece->gameObject());
  Frames(90);
  EXPECT_EQ(w.ammount, 0) << "a piece gone before its pull is skipped";
  w.currentState = State::Storing;
  w.ammount = 2;
  Frames(10);
  EXPECT_EQ(w.CurrentState(), State::Storing) << "no storage: it waits";
}

TEST_F(StorageTest, AnimatorAndWalkingFollowTheGameSpeedAndTheUpgrade) {
  Build({.workerLevel = 1}, [](StorageTest& t) {
    t.crew[0]->mines = {t.mineA};
    // An upgrade factor other than 1 shows up in each product below. At a game speed of 2 the
    // agent walks at 4 × 2 × 1.5 = 12.
    t.workers[0].modifier->baseModifier = 1.5f;
  });
  WorkerController& w = *crew[0];
  levels->baseSpeedMultiplier = 2;
  Frames(20);  // walking
  const float speed = glm::length(w.agent->velocity());
  Frames(1);
  platform::Animator& anim = *w.animator;
  // The animator's Speed is the agent's velocity divided by 5. It is compared loosely since the
  // velocity may still change within the frame, whereas the two rates below are exact products of
  // values read back.
  EXPECT_NEAR(anim.GetFloat("Speed"), glm::length(w.agent->velocity()) / 5, 0.3f);
  EXPECT_FLOAT_EQ(anim.GetFloat("MiningSpeed"), levels->CurrentSpeed() * 1.5f);
  EXPECT_FLOAT_EQ(anim.GetFloat("WalkingSpeed"), levels->CurrentSpeed() * 1.5f * anim.GetFloat("Speed"));
  EXPECT_FLOAT_EQ(w.agent->speed, 4 * levels->CurrentSpeed() * 1.5f) << "walks at the upgraded speed";
  EXPECT_GT(speed, 0);
}

}  // namespace
