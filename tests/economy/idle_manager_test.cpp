/*
 * Checks the level manager: how XP fills the bar and waits for LevelUp, what is stored and loaded,
 * how the first currency pays, and how speed factors become the game speed. The fixture's Build
 * puts a manager, a level need and two currencies into a scene and steps one frame, since the need
 * and the factors have no value before their first validation. The tests then call the manager and
 * compare its getters, the prefs and the events. Restart followed by Build plays a new session on
 * the same prefs, so tables that need a fresh start clear the prefs first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/ProductController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "support/SceneFixture.h"

using namespace IdleFramework;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

// A level manager "player" whose level modifier needs 100 XP at level 0 and
// 50 more per level, with money and coal.
class IdleManagerTest : public SceneFixture {
 protected:
  // Components wake after the callback returns, so configure can still change fields, add factors
  // or empty the currency list before the manager loads its stored progress.
  void Build(const std::function<void(IdleManager&)>& configure = {}) {
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
      manager->prefix = "player";
      need = s.CreateGameObject("need")->AddComponent<LevelModifierController>();
      need->baseModifier = 100;
      need->modifierIncrease = 50;
      manager->levelModifier = need;
      money = AddCurrency(s, "money");
      coal = AddCurrency(s, "coal");
      // The order counts: money has to come first to be the main currency.
      manager->currencies = {money, coal};
      if (configure) configure(*manager);
    });
    Frames(1);  // the level modifier validates
  }
  static CurrencyController* AddCurrency(Scene& s, const char* id) {
    auto* currency = s.CreateGameObject(id)->AddComponent<CurrencyController>();
    currency->id = id;
    currency->prefix = id;
    currency->ammount = 0;
    return currency;
  }
  // A modifier without an upgrade whose CurrentModifier is `value`.
  static UpgradeModifierController* AddFactor(Scene& s, float value) {
    auto* modifier = s.CreateGameObject("factor")->AddComponent<UpgradeModifierController>();
    modifier->baseModifier = value;
    // Without an upgrade a modifier counts as level 1, so a non-zero increase would move the
    // result away from value.
    modifier->modifierIncrease = 0;
    return modifier;
  }

  // The scene owns these components. Build replaces the pointers, so after Restart they must not
  // be used until Build has run again.
  IdleManager* manager = nullptr;
  LevelModifierController* need = nullptr;
  CurrencyController* money = nullptr;
  CurrencyController* coal = nullptr;
};

// Created before the manager: its Awake still finds the manager loaded, since
// the manager's hooks run first, and it hears the announcement made before the
// first frame.
class EarlyReader : public platform::Component {
 public:
  void Awake() override {
    Component::Awake();
    IdleManager* m = IdleManager::Instance();
    if (!m) return;
    levelSeen = m->CurrentLevel();
    m->onInvalidate.AddListener([this] { ++announcements; });
  }
  // -2 differs from the stored level and from the -1 of a manager that has loaded nothing, so a
  // read that was skipped or came too early shows in the failure.
  int levelSeen = -2;
  int announcements = 0;
};

TEST_F(IdleManagerTest, RunsBeforeEveryOtherComponentAndAnnouncesItselfBeforeTheFirstFrame) {
  prefs->SetInt("player_level", 4);
  EarlyReader* reader = nullptr;
  scene->Build([&](Scene& s) {
    reader = s.CreateGameObject("reader")->AddComponent<EarlyReader>();
    manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
    manager->prefix = "player";
  });
  EXPECT_EQ(reader->levelSeen, 4);
  // No frame has been stepped yet: the announcement comes within Build, after the reader's Awake
  // has subscribed.
  EXPECT_EQ(reader->announcements, 1);
}

// The need is 100 at level 0. Reaching it sets the XP to 0 and locks the bar, so a gain of 150
// leaves nothing of the extra 50, and the later gains of 30 and 200 in the last case do not count.
TEST_F(IdleManagerTest, XpFillsLocksAndDropsTheSurplus) {
  struct Case {
    const char* name;
    std::vector<float> gains;
    bool locked;
    float xp;
    int levelUps;
  };
  // clang-format off
  const Case cases[] = {
      {"exactly full", {100}, true, 0, 1},
      {"0.1 below", {99.9f}, false, 99.9f, 0},
      {"in steps", {60, 40}, true, 0, 1},
      {"surplus dropped", {150}, true, 0, 1},
      {"gain while locked is lost", {100, 30, 200}, true, 0, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing has to come before Build: the new manager would otherwise load the XP and the lock
    // that the previous case stored.
    prefs->DeleteAll();
    Restart();
    Build();
    // Both listeners write to one list, which also checks the order of the events. They are added
    // after Build, so the manager's startup announcement is not recorded.
    std::vector<std::string> events;
    manager->onLevelUp.AddListener([&] { events.push_back("levelUp"); });
    manager->onInvalidate.AddListener([&] { events.push_back("invalidate"); });
    for (float gain : c.gains) manager->AddXp(gain);
    EXPECT_EQ(manager->levelLocked, c.locked);
    EXPECT_FLOAT_EQ(manager->CurrentXp(), c.xp);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_FLOAT_EQ(prefs->GetFloat("player_xp", -1), c.xp);
    EXPECT_EQ(manager->CurrentLevel(), 0) << "filling the bar does not raise the level";
    // A gain that does not fill the bar is stored but raises neither event, so listeners hear
    // nothing of the 99.9 XP.
    if (c.levelUps)
      EXPECT_EQ(events, (std::vector<std::string>{"levelUp", "invalidate"}));
    else
      EXPECT_TRUE(events.empty());
  }
}

// Before its first validation the need reads 0, so any XP would fill the bar
// and give a free level-up (a site that completes in its first frame).
TEST_F(IdleManagerTest, XpBeforeTheNeedIsKnownCountsForNothing) {
  // The fixture's Build is bypassed because it steps a frame, after which the need would already
  // be known.
  scene->Build([&](Scene& s) {
    manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
    manager->prefix = "player";
    need = s.CreateGameObject("need")->AddComponent<LevelModifierController>();
    need->baseModifier = 100;
    manager->levelModifier = need;
  });
  int levelUps = 0;
  manager->onLevelUp.AddListener([&] { ++levelUps; });
  ASSERT_FALSE(need->Validated());
  manager->AddXp(30);
  EXPECT_FALSE(manager->levelLocked);
  EXPECT_EQ(manager->CurrentXp(), 0.f);
  EXPECT_FALSE(prefs->HasKey("player_xp"));
  Frames(1);
  ASSERT_TRUE(need->Validated());
  // The same gain now counts: 30 of 100, well below a level-up.
  manager->AddXp(30);
  EXPECT_EQ(manager->CurrentXp(), 30.f);
  EXPECT_EQ(levelUps, 0);
}

TEST_F(IdleManagerTest, LevelUpConfirmsOnlyALockedBar) {
  Build();
  int events = 0;
  // One counter serves three events, so the check that it stays at 2 after LevelUp covers them
  // together.
  manager->onLevelUp.AddListener([&] { ++events; });
  manager->onInvalidate.AddListener([&] { ++events; });
  manager->onSale.AddListener([&](ProductController&) { ++events; });
  manager->LevelUp();
  EXPECT_EQ(manager->CurrentLevel(), 0) << "no lock: nothing happens";
  EXPECT_FALSE(prefs->HasKey("player_level"));

  manager->AddXp(100);
  ASSERT_EQ(events, 2) << "the bar filling: onLevelUp, onInvalidate";
  manager->LevelUp();
  EXPECT_EQ(events, 2) << "LevelUp raises no event";
  EXPECT_EQ(manager->CurrentLevel(), 1);
  EXPECT_EQ(prefs->GetInt("player_level"), 1);
  EXPECT_FALSE(manager->levelLocked);

  Frames(1);  // the need follows the new level without any event
  // 100 + 50 * 1 = 150, so the 75 XP gained next fill half of the bar.
  EXPECT_FLOAT_EQ(manager->CurrentLevelXp(), 150);
  manager->AddXp(75);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 75);
  EXPECT_FLOAT_EQ(manager->CurrentLevelProgress(), 0.5f);
}

TEST_F(IdleManagerTest, MaxLevelStopsXp) {
  struct Case {
    // Both 0 and -1 mean no limit for XP. Upgrades differ: with a maximum of 0 an upgrade cannot
    // be bought.
    int maxLevel;
    int level;
    bool gains;
  };
  // A stored level above a lowered maximum gains nothing either.
  const Case cases[] = {{5, 5, false}, {5, 7, false}, {5, 4, true}, {0, 5, true}, {-1, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxLevel << " level " << c.level);
    prefs->DeleteAll();
    prefs->SetInt("player_level", c.level);
    Restart();
    Build([&](IdleManager& m) { m.maxLevel = c.maxLevel; });
    manager->AddXp(10);
    // An accepted gain of 10 stays below the need, which is 300 at level 4 and 350 at level 5, so
    // the XP is not reset by a level-up.
    EXPECT_FLOAT_EQ(manager->CurrentXp(), c.gains ? 10 : 0);
    EXPECT_EQ(prefs->HasKey("player_xp"), c.gains) << "an ignored gain stores nothing";
  }
}

TEST_F(IdleManagerTest, TheLastConfirmationReachesMaxLevel) {
  prefs->SetInt("player_level", 1);
  Build([](IdleManager& m) { m.maxLevel = 2; });
  Frames(1);
  // The need is 150 at level 1. However large the gain, it earns one level-up and no more, because
  // the surplus is dropped.
  manager->AddXp(1000);
  manager->LevelUp();
  EXPECT_EQ(manager->CurrentLevel(), 2);
  // At the maximum the gain is ignored, so the bar can neither fill nor lock again.
  manager->AddXp(10);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 0);
  EXPECT_FALSE(manager->levelLocked);
}

TEST_F(IdleManagerTest, RestartLoadsLevelXpAndAWaitingLevelUp) {
  prefs->SetInt("player_level", 3);
  prefs->SetFloat("player_xp", 20);
  Build([](IdleManager& m) {
    m.level = 9;  // the stored values replace whatever the scene says
    m.xp = 9;
  });
  EXPECT_EQ(manager->CurrentLevel(), 3);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 20);
  EXPECT_FALSE(manager->levelLocked) << "a save without the lock key loads unlocked";

  manager->AddXp(1000);  // a waiting level-up at quit
  ASSERT_TRUE(manager->levelLocked);
  // The prefs are kept on purpose: level, XP and lock have to come back from them.
  Restart();
  Build();
  EXPECT_EQ(manager->CurrentLevel(), 3);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 0);
  EXPECT_TRUE(manager->levelLocked) << "the earned level-up still waits";
  manager->AddXp(5);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 0) << "XP stays blocked while it waits";

  manager->LevelUp();  // confirmed: the next restart finds no lock
  Restart();
  Build();
  EXPECT_EQ(manager->CurrentLevel(), 4);
  EXPECT_FALSE(manager->levelLocked);
  // This gain would be lost if LevelUp had cleared the lock in memory but not in the prefs.
  manager->AddXp(5);
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 5);
}

TEST_F(IdleManagerTest, ASecondManagerRemovesItselfAndTheFirstStays) {
  Build();
  IdleManager* second = nullptr;
  int secondInvalidations = 0;
  scene->Build([&](Scene& s) {
    second = s.CreateGameObject("second")->AddComponent<IdleManager>();
    second->onInvalidate.AddListener([&] { ++secondInvalidations; });
  });
  // The raw pointer dangles once the object is destroyed. The Ref turns false instead, so it can
  // still be tested after the frame.
  platform::Ref<IdleManager> secondRef = second;
  EXPECT_EQ(second->level, -1) << "the newcomer loads nothing";
  EXPECT_EQ(IdleManager::Instance(), manager);
  // The newcomer still exists until this frame, which is why its level could be read above.
  Frames(1);
  EXPECT_FALSE(secondRef) << "its object is destroyed";
  EXPECT_EQ(secondInvalidations, 0) << "and it does nothing else";
  EXPECT_EQ(IdleManager::Instance(), manager);

  // Destroying the active manager clears the instance, which leaves room for a manager in a later
  // scene.
  scene->DestroyImmediate(&manager->gameObject());
  EXPECT_EQ(IdleManager::Instance(), nullptr);
}

TEST_F(IdleManagerTest, HasEnoughMoneyReadsTheValidatedAmount) {
  Build();
  // A currency has a raw amount that changes at once and a validated one that follows with the
  // next frame. Here the raw amount goes from 0 to 50 and back to 0 without a frame, so the second
  // removal fails even for 1.
  manager->AddMoney(50);
  EXPECT_FALSE(manager->HasEnoughMoney(50)) << "the gain is not validated yet";
  EXPECT_TRUE(manager->TryRemoveMoney(50)) << "removal tests the raw amount";
  EXPECT_FALSE(manager->TryRemoveMoney(1));

  manager->AddMoney(50);
  Frames(1);
  EXPECT_TRUE(manager->HasEnoughMoney(50));
  EXPECT_FALSE(manager->HasEnoughMoney(50.5f));
  EXPECT_FLOAT_EQ(manager->CurrentMoney(), 50);
  EXPECT_FLOAT_EQ(coal->Ammount(), 0) << "money operations touch the first currency only";
}

TEST_F(IdleManagerTest, MoneyOperationsWithoutCurrenciesChangeNothing) {
  Build([](IdleManager& m) { m.currencies.clear(); });
  EXPECT_EQ(manager->MainCurrency(), nullptr);
  manager->AddMoney(10);
  // Even a price of 0 is refused when there is no currency to pay with.
  EXPECT_FALSE(manager->HasEnoughMoney(0));
  EXPECT_FALSE(manager->TryRemoveMoney(0));
  EXPECT_EQ(manager->CurrentMoney(), 0);
  // The money object is still in the scene, but a currency that is not in the manager's list
  // receives nothing.
  EXPECT_FLOAT_EQ(money->Ammount(), 0);
}

TEST_F(IdleManagerTest, GetCurrencyMatchesTheIdExactly) {
  Build();
  EXPECT_EQ(manager->GetCurrency("money"), money);
  EXPECT_EQ(manager->GetCurrency("coal"), coal);
  EXPECT_EQ(manager->GetCurrency("Coal"), nullptr);
  EXPECT_EQ(manager->GetCurrency("iron_ore"), nullptr);
  EXPECT_EQ(manager->MainCurrency(), money);
}

// The speed is the base times the factors, limited by the cap: 1.5 * 2 * 3 = 9, while 2 * 3 * 4 =
// 24 is cut to 10. Fast-forward replaces the product instead of multiplying it, so the last case
// gives 20 and not 6 * 20.
TEST_F(IdleManagerTest, GameSpeed) {
  struct Case {
    const char* name;
    float base;
    std::vector<float> factors;
    float cap;
    bool fastForward;
    float fastForwardSpeed;
    float speed;
  };
  // clang-format off
  const Case cases[] = {
      {"product of the factors", 1.5f, {2, 3}, 10, false, 10, 9},
      {"capped", 2, {3, 4}, 10, false, 10, 10},
      {"no factors", 1, {}, 10, false, 10, 1},
      {"fast-forward is not capped", 1, {2, 3}, 10, true, 20, 20},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Build([&](IdleManager& m) {
      m.baseSpeedMultiplier = c.base;
      m.maxAnimationSpeedMultiplier = c.cap;
      m.fastForwardSpeedMultiplier = c.fastForwardSpeed;
      m.FastForward(c.fastForward);
      // The factors are created in the same build as the manager, so the frame that Build steps
      // gives them their values.
      for (float f : c.factors) m.speedMultipliers.emplace_back(AddFactor(m.scene(), f));
    });
    EXPECT_FLOAT_EQ(manager->CurrentSpeed(), c.speed);
  }
}

TEST_F(IdleManagerTest, GameSpeedDrivesTheTweensEveryFrame) {
  Build([&](IdleManager& m) { m.speedMultipliers.emplace_back(AddFactor(m.scene(), 3)); });
  // A second frame is needed: in the first one the manager ran before the factor had validated and
  // pushed 1.
  Frames(1);
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 3);
  manager->FastForward(true);
  Frames(1);
  // 10 is the default fast-forward speed; the factor of 3 plays no part in it.
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 10);
  manager->FastForward(false);
  Frames(1);
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 3);

  // A second manager with other settings pushes nothing.
  scene->Build([](Scene& s) {
    auto* second = s.CreateGameObject("second")->AddComponent<IdleManager>();
    // If the newcomer pushed its own speed, the tweens would run at 7.
    second->baseSpeedMultiplier = 7;
  });
  Frames(1);
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 3);
}

TEST_F(IdleManagerTest, SpeedModifiersNotValidatedYetCountAsOne) {
  UpgradeModifierController* factor = nullptr;
  scene->Build([&](Scene& s) {  // built, not stepped: nothing has validated
    manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
    manager->baseSpeedMultiplier = 2;
    factor = AddFactor(s, 3);
    manager->speedMultipliers.emplace_back(factor);
  });
  // The unvalidated factor reads 0 but is taken as 1, both in the game speed and as an argument: 1
  // * 2 * 1 = 2 for the time and 4 / (2 * 1) = 2 for the delay.
  ASSERT_FLOAT_EQ(factor->CurrentModifier(), 0);
  EXPECT_FLOAT_EQ(manager->CurrentSpeed(), 2);
  EXPECT_FLOAT_EQ(ScaledTime(1, factor), 2);
  EXPECT_FLOAT_EQ(ScaledDelay(4, factor), 2) << "not a division by 0";

  Frames(1);  // the manager runs before the factor validates
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 2);
  // The getter computes the speed when called, 2 * 3 = 6, while the tweens keep the pushed value
  // until the next frame.
  EXPECT_FLOAT_EQ(manager->CurrentSpeed(), 6);
  Frames(1);
  EXPECT_FLOAT_EQ(platform::Tweens::GlobalTimeScale(), 6);
}

TEST_F(IdleManagerTest, ScaledTimeAndDelayUseTheGameSpeed) {
  UpgradeModifierController* two = nullptr;
  Build([&](IdleManager& m) {
    m.speedMultipliers.emplace_back(AddFactor(m.scene(), 4));
    two = AddFactor(m.scene(), 2);
    two->unlocksWithUpgrade = true;  // locked (no upgrade): the speed helpers ignore the lock
  });
  ASSERT_FALSE(two->Unlocked());
  // The game speed is 4. Times are multiplied by speed and factor, 2 * 4 * 3 = 24, and delays
  // divided by both, 8 / (4 * 2) = 1. A null modifier counts as 1, which gives 2 * 4 = 8 and 8 / 4
  // = 2.
  EXPECT_FLOAT_EQ(ScaledTime(2, 3.f), 24);
  EXPECT_FLOAT_EQ(ScaledTime(2, two), 16);
  EXPECT_FLOAT_EQ(ScaledTime(2, nullptr), 8);
  EXPECT_FLOAT_EQ(ScaledDelay(8, 2.f), 1);
  EXPECT_FLOAT_EQ(ScaledDelay(8, two), 1);
  EXPECT_FLOAT_EQ(ScaledDelay(8, nullptr), 2);
}

TEST_F(IdleManagerTest, SalesAndRewardsPayMoneyAndXp) {
  ProductController* reward = nullptr;
  Build([&](IdleManager& m) {
    reward = m.scene().CreateGameObject("reward")->AddComponent<ProductController>();
    reward->basePrice = 40;
    reward->xp = 30;
  });
  manager->AddLevelUpReward();
  EXPECT_FLOAT_EQ(money->Ammount(), 0) << "no reward product";

  manager->levelReward = reward;
  EXPECT_FLOAT_EQ(manager->CurrentLevelReward(), 40);
  manager->AddLevelUpReward();
  // Ammount shows the raw amount, so the payment is visible without stepping a frame.
  EXPECT_FLOAT_EQ(money->Ammount(), 40);

  ProductController* sold = nullptr;
  manager->onSale.AddListener([&](ProductController& p) { sold = &p; });
  EXPECT_TRUE(manager->MakeSale(*reward));
  EXPECT_EQ(sold, reward);
  EXPECT_FLOAT_EQ(money->Ammount(), 80);
  // The reward paid money but no XP: after one reward and one sale the money is 80, the XP 30 and
  // not 60.
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 30);
}

}  // namespace
