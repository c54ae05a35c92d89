/*
 * Checks that decorations are switched on and off by a level range, read in one controller from
 * the manager's level and in the other from an upgrade's level. The fixture builds one scene and
 * runs a frame, then each test changes a range, a level or a listener and reads activeSelf or the
 * listener count. Writing a field re-evaluates nothing by itself: the tests either call
 * UpdateState or fire the event the controller listens to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/VisualLevelController.h"
#include "economy/VisualUpgradeController.h"
#include "support/SceneFixture.h"

using namespace IdleFramework;
using platform::GameObject;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

// A level manager (XP need 10, plenty of money), a decoration shown by the
// player level and one shown by an upgrade's level.
class VisualTest : public SceneFixture {
 protected:
  // The references and ranges are written inside the Build callback, so they are in place when the
  // controllers first apply their range (see CreationAppliesTheRangeBeforeAnyFrame).
  void SetUp() override {
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("need")->AddComponent<LevelModifierController>();
      need->baseModifier = 10;
      manager->levelModifier = need;
      auto* money = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      money->ammount = 1e6f;
      manager->currencies = {money};
      upgrade = s.CreateGameObject("upgrade")->AddComponent<UpgradeController>();
      upgrade->level = 0;
      byLevel = s.CreateGameObject("byLevel")->AddComponent<VisualLevelController>();
      byUpgrade = s.CreateGameObject("byUpgrade")->AddComponent<VisualUpgradeController>();
      byUpgrade->upgrade = upgrade;
      levelDecoration = s.CreateGameObject("levelDecoration");
      upgradeDecoration = s.CreateGameObject("upgradeDecoration");
      byLevel->sceneObjects = {levelDecoration};
      byUpgrade->sceneObjects = {upgradeDecoration};
    });
    Frames(1);
  }
  // Fills the XP bar, which fires onLevelUp.
  void FillBar() {
    // 1000 is a hundred times the base need of 10, a wide margin for the low levels used here.
    manager->AddXp(1000);
    manager->LevelUp();
  }

  IdleManager* manager = nullptr;
  UpgradeController* upgrade = nullptr;
  VisualLevelController* byLevel = nullptr;
  VisualUpgradeController* byUpgrade = nullptr;
  GameObject* levelDecoration = nullptr;
  GameObject* upgradeDecoration = nullptr;
};

// The rows share one scene, so the decoration goes off, on, on, off, on, on and both directions of
// the switch are exercised. Level and range are plain writes, hence the UpdateState call in each
// row.
TEST_F(VisualTest, ShownInsideTheRangeBothBoundsInclusive) {
  struct Case {
    int min;
    int max;
    int level;
    bool shown;
  };
  // clang-format off
  const Case cases[] = {
      {2, 4, 1, false},
      {2, 4, 2, true},
      {2, 4, 4, true},
      {2, 4, 5, false},
      {0, -1, 0, true},
      {0, -1, 100, true},  // no upper bound
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.level);
    byLevel->minLevel = c.min;
    byLevel->maxLevel = c.max;
    manager->level = c.level;
    byLevel->UpdateState();
    EXPECT_EQ(levelDecoration->activeSelf(), c.shown);
  }
}

// minLevel is written after AddComponent but still counts, as the range is applied when Build
// finishes. The manager's untouched level lies below 1, so the decoration is already hidden with
// no Frames call.
TEST_F(VisualTest, CreationAppliesTheRangeBeforeAnyFrame) {
  GameObject* decoration = nullptr;
  scene->Build([&](Scene& s) {
    decoration = s.CreateGameObject("decoration");
    auto* visual = s.CreateGameObject("visual")->AddComponent<VisualLevelController>();
    visual->minLevel = 1;
    visual->sceneObjects = {decoration};
  });
  EXPECT_FALSE(decoration->activeSelf());
}

TEST_F(VisualTest, LevelUpEventReevaluates) {
  // No upper bound is written, so hiding here comes from the lower one.
  byLevel->minLevel = 3;
  byLevel->UpdateState();
  ASSERT_FALSE(levelDecoration->activeSelf());
  manager->level = 3;  // no event: nothing changes yet
  Frames(1);
  EXPECT_FALSE(levelDecoration->activeSelf());
  // The level was already in range before this call; the event is what makes the controller look
  // at it.
  FillBar();
  EXPECT_TRUE(levelDecoration->activeSelf());
}

TEST_F(VisualTest, DisabledControllerIgnoresEventsUntilEnabled) {
  byLevel->minLevel = 3;
  byLevel->UpdateState();
  byLevel->SetEnabled(false);
  manager->level = 3;
  FillBar();
  EXPECT_FALSE(levelDecoration->activeSelf());
  byLevel->SetEnabled(true);
  // The bar is filled again before the check, so what is pinned is that events count again after
  // enabling, not that enabling re-evaluates by itself.
  FillBar();
  EXPECT_TRUE(levelDecoration->activeSelf());
}

TEST_F(VisualTest, AbsentEntriesAreSkipped) {
  GameObject* gone = nullptr;
  GameObject* kept = nullptr;
  scene->Build([&](Scene& s) {
    gone = s.CreateGameObject("gone");
    kept = s.CreateGameObject("kept");
  });
  // The live object stands last on purpose: a loop that stopped at the null or the destroyed entry
  // would leave it active.
  byLevel->sceneObjects = {nullptr, gone, kept};
  scene->DestroyImmediate(gone);
  byLevel->minLevel = 1;
  byLevel->UpdateState();
  EXPECT_FALSE(kept->activeSelf());
}

TEST_F(VisualTest, UpgradeVisualFollowsItsUpgradesPurchases) {
  byUpgrade->minLevel = 1;
  byUpgrade->UpdateState();
  ASSERT_FALSE(upgradeDecoration->activeSelf());
  upgrade->Upgrade();  // the event comes before the validation: still level 0
  EXPECT_FALSE(upgradeDecoration->activeSelf());
  // The frame lets the first purchase validate. The visual therefore trails by one purchase: the
  // first event reads 0, outside the range from 1, and the second reads 1.
  Frames(1);
  upgrade->Upgrade();  // now CurrentLevel reads 1
  EXPECT_TRUE(upgradeDecoration->activeSelf());
}

TEST_F(VisualTest, WritingUpgradeMovesTheListener) {
  UpgradeController* other = nullptr;
  scene->Build([&](Scene& s) {
    other = s.CreateGameObject("other")->AddComponent<UpgradeController>();
    other->level = 0;
  });
  EXPECT_EQ(upgrade->onUpgrade.ListenerCount(), 1u);
  // Moving has two halves: without the removal, purchases of the old upgrade would still
  // re-evaluate the visual.
  byUpgrade->Upgrade(other);
  EXPECT_EQ(upgrade->onUpgrade.ListenerCount(), 0u);
  EXPECT_EQ(other->onUpgrade.ListenerCount(), 1u);
  byUpgrade->Upgrade(other);  // the same upgrade: nothing
  EXPECT_EQ(other->onUpgrade.ListenerCount(), 1u);

  byUpgrade->SetEnabled(false);
  EXPECT_EQ(other->onUpgrade.ListenerCount(), 0u);
  byUpgrade->Upgrade(upgrade);  // while disabled: stored only
  EXPECT_EQ(upgrade->onUpgrade.ListenerCount(), 0u);
  // Enabling registers with the upgrade stored at that moment, not with the one that was listened
  // to before disabling.
  byUpgrade->SetEnabled(true);
  EXPECT_EQ(upgrade->onUpgrade.ListenerCount(), 1u);

  // Without an upgrade UpdateState leaves the objects as they are.
  byUpgrade->Upgrade(nullptr);
  // A minimum of 99 would hide the decoration if some level were still compared with it, so
  // staying shown proves that nothing was applied.
  byUpgrade->minLevel = 99;
  byUpgrade->UpdateState();
  EXPECT_TRUE(upgradeDecoration->activeSelf());
}

}  // namespace
