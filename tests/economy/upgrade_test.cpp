/*
 * Checks upgrades and the modifiers that depend on them. An upgrade validates its level, lock and
 * price, partly from the upgrade it hangs below, and a modifier turns the resulting level into a
 * value. Since each reads what the other has already validated, the tests change fields first and
 * then step one or two frames before they compare. Upgrade itself takes the money, raises and
 * stores the level, and then announces the purchase.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "economy/AbstractUpgradeModel.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"
#include "support/SceneFixture.h"

using namespace IdleFramework;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

// A level manager with plenty of money and two upgrades, "base" and "wing"
// (wing hangs below base), both at level 0 with a price of 100.
class UpgradeTest : public SceneFixture {
 protected:
  void SetUp() override { Build(); }
  // Also called by tests after Restart, to start over with another amount of cash or another level
  // for the wing.
  void Build(float cash = 1e6f, int wingLevel = 0) {
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
      money = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      money->prefix = "money";
      money->ammount = cash;
      manager->currencies = {money};
      base = Add(s, "base", 0);
      wing = Add(s, "wing", wingLevel);
      // Set before the components wake, like a link configured in the scene.
      wing->baseUpgrade = base;
    });
    Frames(1);
  }
  static UpgradeController* Add(Scene& s, const char* prefix, int level) {
    auto* u = s.CreateGameObject(prefix)->AddComponent<UpgradeController>();
    u->prefix = prefix;
    // Passing -1 here makes the upgrade take its level from the prefs; other levels are kept.
    u->level = level;
    u->basePrice = 100;
    return u;
  }
  // The modifier keeps its defaults, a base of 1 and an increase of 0.1 per level, unless the test
  // changes them.
  UpgradeModifierController* AddModifier(UpgradeController* upgrade) {
    UpgradeModifierController* m = nullptr;
    scene->Build([&](Scene& s) {
      m = s.CreateGameObject("modifier")->AddComponent<UpgradeModifierController>();
      m->upgrade = upgrade;
    });
    return m;
  }

  IdleManager* manager = nullptr;
  CurrencyController* money = nullptr;
  UpgradeController* base = nullptr;
  UpgradeController* wing = nullptr;
};

// A scene level of -1 asks for the stored level, or 0 when nothing is stored. Another scene level
// wins over the stored one, so 2 stays 2 although the prefs hold 4.
TEST_F(UpgradeTest, LoadsTheStoredLevelOnlyForTheSentinel) {
  struct Case {
    int sceneLevel;
    std::optional<int> stored;
    int level;
  };
  const Case cases[] = {{-1, std::nullopt, 0}, {-1, 4, 4}, {2, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.sceneLevel);
    Restart();
    prefs->DeleteAll();
    // Has to be written before Build, which is when the upgrade looks for it.
    if (c.stored) prefs->SetInt("wing_level", *c.stored);
    Build(1e6f, c.sceneLevel);
    EXPECT_EQ(wing->Level(), c.level);
    wing->Upgrade();
    // In the last case this replaces the stored 4 with 3, since the purchase counts from the level
    // in use.
    EXPECT_EQ(prefs->GetInt("wing_level", -1), c.level + 1) << "every purchase stores";
  }
}

TEST_F(UpgradeTest, CanUpgradeLimits) {
  struct Case {
    const char* name;
    // -1 means no limit, while 0 forbids buying from the start.
    int maxLevel;
    int level;
    float cash;
    bool unlocked;
    bool can;
  };
  // clang-format off
  const Case cases[] = {
      {"at max", 5, 5, 1e6f, true, false},
      {"below max", 5, 4, 1e6f, true, true},
      {"no limit", -1, 100, 1e6f, true, true},
      {"max 0 never", 0, 0, 1e6f, true, false},
      {"short of money", -1, 0, 99, true, false},
      {"exactly the price", -1, 0, 100, true, true},
      {"locked", -1, 0, 1e6f, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    money->SetAmmount(c.cash);
    base->MaxLevel(c.maxLevel);
    base->Level(c.level);
    base->UnlockedSelf(c.unlocked);
    // With no increase the price is 100 at each level, even at 100, so the money cases depend on
    // the cash alone.
    base->PriceIncrease(0);
    // The new cash, level and lock have to be validated before CanUpgrade is asked.
    Frames(1);
    EXPECT_EQ(base->CanUpgrade(), c.can);
  }
}

// The listener reads the prefs during the event. It finds level 1 there, so a listener may rely on
// the purchase being stored already.
TEST_F(UpgradeTest, UpgradePaysStoresThenAnnounces) {
  money->SetAmmount(250);
  Frames(1);
  int storedWhenAnnounced = -1;
  UpgradeController* announced = nullptr;
  base->onUpgrade.AddListener([&](UpgradeController& u) {
    announced = &u;
    storedWhenAnnounced = prefs->GetInt("base_level", -1);
  });
  base->Upgrade();
  EXPECT_EQ(base->Level(), 1);
  EXPECT_EQ(announced, base);
  EXPECT_EQ(storedWhenAnnounced, 1);
  EXPECT_FLOAT_EQ(money->Ammount(), 150);

  // It tests neither the maximum nor the lock: callers test CanUpgrade first.
  base->MaxLevel(1);
  base->UnlockedSelf(false);
  Frames(1);
  ASSERT_FALSE(base->CanUpgrade());
  base->Upgrade();
  EXPECT_EQ(base->Level(), 2);
  // The second purchase costs 100 again, 150 - 100 = 50, because no price increase is set.
  EXPECT_FLOAT_EQ(money->Ammount(), 50);

  base->Upgrade();  // 50 does not cover 100
  EXPECT_EQ(base->Level(), 2);
  EXPECT_FLOAT_EQ(money->Ammount(), 50);
  // The refused purchase leaves the stored level alone as well.
  EXPECT_EQ(prefs->GetInt("base_level"), 2);
}

// The effective level is the own level plus, if inherited, the base's: 2 + 3 = 5, cut to 4 by a
// maximum of 4. The relative level leaves the base out but obeys the same maximum, so an own level
// of 5 reads 4.
TEST_F(UpgradeTest, InheritedLevels) {
  struct Case {
    int own;
    int baseLevel;
    bool inherit;
    // Here 0 behaves like no limit, unlike in CanUpgrade, where it blocks buying.
    int maxLevel;
    int current;
    int relative;
  };
  // clang-format off
  const Case cases[] = {
      {2, 3, true, -1, 5, 2},
      {2, 3, true, 4, 4, 2},
      {2, 3, false, -1, 2, 2},
      {5, 0, false, 4, 4, 4},
      {5, 3, true, 0, 8, 5},  // max 0 does not limit validation
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "own " << c.own << " base " << c.baseLevel << " max " << c.maxLevel);
    wing->Level(c.own);
    base->Level(c.baseLevel);
    wing->inheritLevel = c.inherit;
    wing->MaxLevel(c.maxLevel);
    Frames(2);  // the base validates first, the wing reads it
    EXPECT_EQ(wing->CurrentLevel(), c.current);
    EXPECT_EQ(wing->CurrentRelativeLevel(), c.relative);
  }
}

TEST_F(UpgradeTest, UnlockByBaseLevel) {
  struct Case {
    UnlockMethod method;
    // Used by the Level method: the base must have reached it, so 2 is enough for a threshold of
    // 2. The MaxLevel method ignores it and compares with the base's own maximum, which is why a
    // base at 2 of 3 still locks the wing.
    int threshold;
    int baseMax;
    int baseLevel;
    // The wing's own flag. It has to be on in addition to the condition on the base.
    bool self;
    bool unlocked;
  };
  // clang-format off
  const Case cases[] = {
      {UnlockMethod::Level, -1, -1, 0, true, true},  // the defaults never lock
      {UnlockMethod::Level, 2, -1, 1, true, false},
      {UnlockMethod::Level, 2, -1, 2, true, true},
      {UnlockMethod::Level, 2, -1, 2, false, false},  // own flag off: locked whatever the base does
      {UnlockMethod::MaxLevel, 2, 3, 2, true, false},
      {UnlockMethod::MaxLevel, 2, 3, 3, true, true},
      {UnlockMethod::MaxLevel, 2, -1, 0, true, true},  // a base without maximum never locks
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " base level " << c.baseLevel);
    wing->unlocksAtBaseUpgradeLevelMethod = c.method;
    wing->unlocksAtBaseUpgradeLevel = c.threshold;
    wing->UnlockedSelf(c.self);
    base->MaxLevel(c.baseMax);
    base->Level(c.baseLevel);
    // The wing's lock depends on the base's validated level, so the change needs time to pass from
    // one to the other.
    Frames(2);
    EXPECT_EQ(wing->Unlocked(), c.unlocked);
  }
}

// Returns prices that neither built-in curve would give, and shows what a model receives: the base
// price is already validated when it is called. With base price 100 and level 2 it returns 100 *
// 1000 + 2 = 100002.
class FlatModel : public AbstractUpgradeModel {
 public:
  float GetPriceAtLevel(const UpgradeController& upgrade, int level) const override {
    return upgrade.CurrentBasePrice() * 1000 + float(level);
  }
};

// Percent is a growth rate here: 100 * (1 + 0.5) ^ 2 = 225. That differs from modifiers, where the
// increase is the factor itself. Value adds 50 per level, 100 + 50 * 2 = 200. A model, when set,
// replaces the curve and the increase method.
TEST_F(UpgradeTest, PriceCurves) {
  struct Case {
    IncreaseMethod method;
    float increase;
    bool model;
    int level;
    float price;
  };
  // clang-format off
  const Case cases[] = {
      {IncreaseMethod::Percent, 0.5f, false, 2, 225},
      {IncreaseMethod::Percent, 0.15f, false, 0, 100},
      {IncreaseMethod::Value, 50, false, 2, 200},
      {IncreaseMethod(9), 50, false, 2, 100},  // an unknown curve keeps the base price
      {IncreaseMethod::Value, 50, true, 2, 100002},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " level " << c.level);
    base->increaseMethod = c.method;
    base->PriceIncrease(c.increase);
    // Null brings back the built-in curves, so a model does not carry over into a later case.
    base->upgradeModel = c.model ? std::make_shared<FlatModel>() : nullptr;
    base->Level(c.level);
    Frames(1);
    EXPECT_FLOAT_EQ(base->CurrentBasePrice(), 100);
    EXPECT_FLOAT_EQ(base->CurrentPrice(), c.price);
  }
}

// The wing starts from the base's CurrentBasePrice of 100 or, with inheritPrice, from its
// CurrentPrice of 200. Value then adds the increase, 200 + 1 = 201, and Percent multiplies by it,
// 200 * 2 = 400.
TEST_F(UpgradeTest, PriceInheritance) {
  base->increaseMethod = IncreaseMethod::Value;
  base->PriceIncrease(50);
  base->Level(2);      // base: CurrentBasePrice 100, CurrentPrice 200
  wing->BasePrice(7);  // not used below a base upgrade
  struct Case {
    bool inheritPrice;
    IncreaseMethod method;
    float increase;
    float basePrice;
  };
  // clang-format off
  const Case cases[] = {
      {false, IncreaseMethod::Value, 1, 101},  // the defaults
      {true, IncreaseMethod::Value, 1, 201},
      {false, IncreaseMethod::Percent, 2, 200},
      {true, IncreaseMethod::Percent, 2, 400},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inherit " << c.inheritPrice << " method " << int(c.method));
    wing->inheritPrice = c.inheritPrice;
    wing->baseUpgradeIncreaseMethod = c.method;
    wing->baseUpgradeIncrease = c.increase;
    Frames(2);
    EXPECT_FLOAT_EQ(wing->CurrentBasePrice(), c.basePrice);
  }
}

// The wing's base price is 100 + 1 = 101 by default. Buying the base lifts the wing's effective
// level from 0 to 1, which adds one increase of 10 although the wing itself was not bought.
TEST_F(UpgradeTest, InheritedLevelMakesThePriceRiseWithTheBase) {
  wing->inheritLevel = true;
  wing->PriceIncrease(10);
  Frames(2);
  EXPECT_FLOAT_EQ(wing->CurrentPrice(), 101);
  base->Upgrade();
  Frames(2);
  EXPECT_EQ(wing->CurrentLevel(), 1);
  EXPECT_FLOAT_EQ(wing->CurrentPrice(), 111);
}

// Value gives base + increase * level: 1 + 0.5 * 5 = 3.5 with the effective level and 1 + 0.5 * 2
// = 2 with the relative one. Percent gives 2 * 3 ^ 2 = 18. The cap of 3 cuts the 3.5.
TEST_F(UpgradeTest, ModifierValues) {
  struct Case {
    const char* name;
    bool withUpgrade;
    bool relative;
    IncreaseMethod method;
    float base;
    float increase;
    float max;
    float value;
  };
  // The wing inherits levels: own level 2, base level 3, effective 5.
  // clang-format off
  const Case cases[] = {
      {"no upgrade: level 1", false, false, IncreaseMethod::Value, 1, 0.1f, -1, 1.1f},
      {"effective level", true, false, IncreaseMethod::Value, 1, 0.5f, -1, 3.5f},
      {"relative level", true, true, IncreaseMethod::Value, 1, 0.5f, -1, 2},
      {"percent: the factor itself", true, true, IncreaseMethod::Percent, 2, 3, -1, 18},
      {"capped", true, false, IncreaseMethod::Value, 1, 0.5f, 3, 3},
      {"unknown method", true, false, IncreaseMethod(5), 1, 0.5f, -1, 0},
  };
  // clang-format on
  wing->inheritLevel = true;
  wing->Level(2);
  base->Level(3);
  UpgradeModifierController* modifier = AddModifier(wing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without an upgrade the modifier does not drop to its base but counts one level, 1 + 0.1 * 1
    // = 1.1.
    modifier->upgrade = c.withUpgrade ? wing : nullptr;
    modifier->useRelativeLevel = c.relative;
    modifier->increaseMethod = c.method;
    modifier->BaseModifier(c.base);
    modifier->ModifierIncrease(c.increase);
    modifier->MaxModifier(c.max);
    // The levels travel from base to wing to modifier, each reading what the one before it has
    // validated.
    Frames(2);
    EXPECT_FLOAT_EQ(modifier->CurrentModifier(), c.value);
  }
}

TEST_F(UpgradeTest, LockedModifierPassesItsInputThrough) {
  UpgradeModifierController* modifier = AddModifier(wing);
  // Without this flag the modifier would apply its value whatever the upgrade's lock.
  modifier->unlocksWithUpgrade = true;
  modifier->BaseModifier(3);
  // Keeps the value at 3 at any level, so the results below depend on the lock and the type alone.
  modifier->ModifierIncrease(0);
  wing->UnlockedSelf(false);
  Frames(2);
  EXPECT_FALSE(modifier->Unlocked());
  EXPECT_FLOAT_EQ(modifier->Apply(5), 5);
  EXPECT_FLOAT_EQ(modifier->CurrentModifier(), 3) << "the value is computed whatever the lock";

  wing->UnlockedSelf(true);
  Frames(2);
  EXPECT_TRUE(modifier->Unlocked());
  // 5 * 3 = 15 once unlocked; with Add, 5 + 3 = 8.
  EXPECT_FLOAT_EQ(modifier->Apply(5), 15);
  modifier->type = ModifierType::Add;
  EXPECT_FLOAT_EQ(modifier->Apply(5), 8);
}

TEST_F(UpgradeTest, UpgradeAndModifierFollowEachOther) {
  UpgradeController* speed = nullptr;
  UpgradeModifierController* modifier = nullptr;
  scene->Build([&](Scene& s) {
    speed = Add(s, "speed", 0);
    modifier = s.CreateGameObject("modifier")->AddComponent<UpgradeModifierController>();
    // The two refer to each other: the modifier reads the upgrade's level, and the upgrade lists
    // the modifier and listens to it. Neither may set off an endless round of validations.
    modifier->upgrade = speed;
    speed->modifiers = {modifier};
  });
  Frames(1);
  EXPECT_EQ(speed->MainModifier(), modifier);
  EXPECT_FLOAT_EQ(modifier->CurrentModifier(), 1);

  speed->Upgrade();
  Frames(1);  // the upgrade validates first, then its modifier reads the new level
  EXPECT_EQ(speed->CurrentLevel(), 1);
  EXPECT_FLOAT_EQ(modifier->CurrentModifier(), 1.1f);

  // A disabled upgrade still follows: each validation of its modifier
  // re-validates it at once.
  speed->SetEnabled(false);
  speed->Level(3);
  Frames(1);
  // The upgrade no longer validates in its own frame step, so the new level can only have arrived
  // through its modifier.
  EXPECT_EQ(speed->CurrentLevel(), 3);
  // In the previous frame the modifier computed from the old level before the upgrade caught up.
  // This frame gives it 1 + 0.1 * 3 = 1.3.
  Frames(1);
  EXPECT_FLOAT_EQ(modifier->CurrentModifier(), 1.3f);
}

}  // namespace
