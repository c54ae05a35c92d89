/*
 * Checks how level and static modifiers compute their value and apply it to a number. The
 * manager's level goes into the level modifier's formula when it validates, and Apply then adds or
 * multiplies the result. Further tests cover the listener that links a level modifier to the
 * manager, and the neutral results when a scene has no manager.
 */
#include <gtest/gtest.h>

#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "support/SceneFixture.h"

using namespace IdleFramework;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

class ModifierTest : public SceneFixture {
 protected:
  // No frame is stepped here, so a test can set its values before the first validation.
  void SetUp() override {
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
      modifier = s.CreateGameObject("modifier")->AddComponent<LevelModifierController>();
    });
  }
  IdleManager* manager = nullptr;
  LevelModifierController* modifier = nullptr;
};

// Value gives base + increase * level, 100 + 50 * 3 = 250. Percent gives base * increase ^ level,
// 100 * 1.5 ^ 2 = 225. A maximum of -1 means no cap.
TEST_F(ModifierTest, LevelModifierFormulasAndCaps) {
  struct Case {
    IncreaseMethod method;
    float base;
    float increase;
    float max;
    int level;
    float value;
  };
  // clang-format off
  const Case cases[] = {
      {IncreaseMethod::Value, 100, 50, -1, 0, 100},
      {IncreaseMethod::Value, 100, 50, -1, 3, 250},
      {IncreaseMethod::Percent, 100, 1.5f, -1, 0, 100},
      {IncreaseMethod::Percent, 100, 1.5f, -1, 2, 225},
      {IncreaseMethod::Percent, 100, 0.1f, -1, 1, 10},  // the factor itself: a tenth per level
      {IncreaseMethod::Value, 100, 50, 0, 3, 0},        // cap 0 limits every positive value
      {IncreaseMethod::Value, 100, 50, 200, 3, 200},
      {IncreaseMethod::Value, 100, 50, 300, 3, 250},
      {IncreaseMethod(7), 100, 50, -1, 3, 0},  // an unknown method gives 0
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " level " << c.level << " max " << c.max);
    modifier->increaseMethod = c.method;
    modifier->BaseModifier(c.base);
    modifier->ModifierIncrease(c.increase);
    modifier->MaxModifier(c.max);
    manager->level = c.level;  // changed without any event
    Frames(1);
    EXPECT_FLOAT_EQ(modifier->CurrentModifier(), c.value);
  }
}

TEST_F(ModifierTest, ApplyAddsOrMultiplies) {
  modifier->BaseModifier(2);
  // At level 0 the value is the base itself, whatever the increase.
  manager->level = 0;
  Frames(1);
  ASSERT_FLOAT_EQ(modifier->CurrentModifier(), 2);
  modifier->type = ModifierType::Add;
  EXPECT_FLOAT_EQ(modifier->Apply(5), 7);
  // Apply reads the type when called, so switching it needs no new validation.
  modifier->type = ModifierType::Multiply;
  EXPECT_FLOAT_EQ(modifier->Apply(5), 10);

  StaticModifierController* fixed = nullptr;
  scene->Build([&](Scene& s) { fixed = s.CreateGameObject("fixed")->AddComponent<StaticModifierController>(); });
  EXPECT_FLOAT_EQ(fixed->Apply(5), 5) << "the defaults (1, Multiply) change nothing";
  // A static modifier has nothing to compute: its value and type count as soon as they are
  // written.
  fixed->modifier = 2;
  fixed->type = ModifierType::Add;
  EXPECT_FLOAT_EQ(fixed->CurrentModifier(), 2);
  EXPECT_FLOAT_EQ(fixed->Apply(5), 7);
}

TEST_F(ModifierTest, LevelModifierListensToTheManager) {
  // Disabled: no per-frame validation, so only the manager's onInvalidate can mark it dirty.
  LevelModifierController* idle = nullptr;
  scene->Build([&](Scene& s) {
    idle = s.CreateGameObject("idle")->AddComponent<LevelModifierController>();
    idle->SetEnabled(false);
  });
  int invalidations = 0;
  idle->onInvalidate.AddListener([&] { ++invalidations; });
  idle->Validate();
  EXPECT_EQ(invalidations, 0);
  manager->Validate();
  idle->Validate();
  EXPECT_EQ(invalidations, 1);

  // The two listeners are the fixture's modifier and the idle one.
  EXPECT_EQ(manager->onInvalidate.ListenerCount(), 2u);
  scene->DestroyImmediate(&idle->gameObject());
  EXPECT_EQ(manager->onInvalidate.ListenerCount(), 1u) << "the link dies with the modifier";
  // With the link still in place, this announcement would call into the destroyed modifier.
  manager->Validate();
}

// Without a level manager nothing crashes: the level reads 0, the game speed
// 1, and nothing can be bought.
using NoLevelManagerTest = SceneFixture;

TEST_F(NoLevelManagerTest, NeutralValues) {
  LevelModifierController* modifier = nullptr;
  UpgradeController* upgrade = nullptr;
  scene->Build([&](Scene& s) {
    modifier = s.CreateGameObject("modifier")->AddComponent<LevelModifierController>();
    modifier->baseModifier = 5;
    upgrade = s.CreateGameObject("upgrade")->AddComponent<UpgradeController>();
    // A level other than -1 keeps the upgrade from loading a stored one.
    upgrade->level = 0;
  });
  Frames(1);
  ASSERT_EQ(IdleManager::Instance(), nullptr);
  EXPECT_FLOAT_EQ(modifier->CurrentModifier(), 5);
  // With a game speed of 1 just the factor remains: 2 * 3 = 6 and 6 / 3 = 2.
  EXPECT_FLOAT_EQ(ScaledTime(2, 3.f), 6);
  EXPECT_FLOAT_EQ(ScaledDelay(6, 3.f), 2);
  EXPECT_FALSE(upgrade->CanUpgrade());
  upgrade->Upgrade();
  EXPECT_EQ(upgrade->Level(), 0);
}

}  // namespace
