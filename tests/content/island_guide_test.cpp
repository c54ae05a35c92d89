// The first-run guide on the island built from assets/world.json: its steps,
// played through from the first run's money, resumed after a restart, and its
// arrow, which a press passes through to the joystick.
#include <gtest/gtest.h>

#include <string>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "content/SiteBuilder.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "onboarding/OnboardingAction.h"
#include "onboarding/OnboardingManager.h"
#include "platform/ui.h"
#include "player/GuiRaycast.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "support/IslandFixture.h"
#include "world/BuildController.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"

namespace {

using IdleFramework::IdleManager;
using namespace oreworks;

class IslandGuide : public testing_support::IslandFixture {
 protected:
  IslandGuide() { Build(); }
  void OnBuilt() override {
    guide = scene->FindObjectOfType<OnboardingManager>();
    ASSERT_NE(guide, nullptr);
  }
  float Held(const char* id) const { return IdleManager::Instance()->GetCurrency(id)->CurrentAmmount(); }
  platform::GameObject* Arrow() const { return guide->arrow.Get(); }
  // Walks the player into the place the current step points at (its target
  // on the ground, moved by `nudge`) and waits there; steps out and in again
  // while nothing happens (a mine growing back starts no new round for
  // someone who stays). True once the step is done.
  bool PlayCurrentStep(glm::vec3 nudge = {0, 0, 0}) {
    const int index = guide->actionIndex;
    const glm::vec3 at = guide->CurrentAction()->Target()->position() + nudge;
    for (int round = 0; round < 12; ++round) {
      Player()->transform().SetPosition({at.x + 8, 0, at.z});
      Frames(3);
      Player()->transform().SetPosition({at.x, 0, at.z});
      if (FramesUntil([&] { return guide->actionIndex != index; }, 60 * 8) > 0) return true;
    }
    return false;
  }

  OnboardingManager* guide = nullptr;
};

TEST_F(IslandGuide, StepsComeFromTheWorldInOrder) {
  ASSERT_EQ(guide->actions.size(), world.onboarding.steps.size());
  const char* names[] = {"0. Mine ", "1. Check Currency 10 Coal", "2. Check Currency 40 Money",
                         "3. Build Storage storage_start", "4. Unlock "};
  for (size_t i = 0; i < guide->actions.size(); ++i) {
    const OnboardingAction* step = guide->actions[i].Get();
    EXPECT_EQ(step->gameObject().name().rfind(names[i], 0), 0u) << step->gameObject().name();
    EXPECT_NE(step->Target(), nullptr) << "every step points somewhere";
  }
  EXPECT_EQ(guide->actionIndex, 0);
  EXPECT_TRUE(Arrow()->activeSelf());
  EXPECT_FALSE(guide->showCompass) << "the first mine is close to the start";
}

// From the first run's money alone: mine, gather, trade, build the first
// storage, then buy the tile.
TEST_F(IslandGuide, PlayedThroughFromTheFirstRunsMoney) {
  EXPECT_FLOAT_EQ(Held("money"), 10);
  // The mine step points at the rock pile: stand in front of it.
  ASSERT_TRUE(PlayCurrentStep({0, 0, -2})) << "three hits at the first mine";
  EXPECT_LT(Held("coal"), 10);
  ASSERT_TRUE(PlayCurrentStep({0, 0, -2})) << "ten coal";
  EXPECT_GE(Held("coal"), 10);
  ASSERT_TRUE(PlayCurrentStep()) << "trading at the post's zone";
  EXPECT_GE(Held("money"), 40);
  // The arrow points at the storage's site, where the player stands to pay.
  StorageController* storage = scene->Find("Storage storage_start")->GetComponent<StorageController>();
  EXPECT_EQ(guide->CurrentAction()->Target(), storage->transform().Find(kSiteZonePath));
  ASSERT_TRUE(PlayCurrentStep()) << "building the storage";
  EXPECT_TRUE(storage->Built());
  ASSERT_TRUE(PlayCurrentStep({0, 0, -world.tileSize * 0.5f + 0.5f})) << "buying the tile from its edge";
  EXPECT_FALSE(guide->Active());
  EXPECT_EQ(prefs->GetInt("onboarding_action_index"), int(guide->actions.size()));
  Frames(1);
  EXPECT_FALSE(Arrow()->activeSelf());

  Restart();
  EXPECT_FALSE(guide->Active()) << "the guide stays finished";
  EXPECT_FALSE(Arrow()->activeSelf());
}

// A returning player whose saved world already satisfies the stored step
// passes it while the island starts: the step runs after the save is loaded.
TEST_F(IslandGuide, ResumesAtTheStoredStepAgainstTheLoadedWorld) {
  const TileCoord tile = world.onboarding.steps.back().target.tile;
  auto* trigger = scene->Find(("Tile " + std::to_string(tile.x) + "," + std::to_string(tile.y)).c_str())
                      ->GetComponentInChildren<TileUnlockInteractionTrigger>(true);
  ASSERT_NE(trigger, nullptr);
  trigger->tile->Unlocked(true);
  scene->Find("Storage storage_start")->GetComponent<BuildController>()->BuildComplete(false);
  Frames(5);  // the trigger takes the state and the save is written
  Frames(60 * 3);
  prefs->SetInt("onboarding_action_index", 2);
  Restart();
  EXPECT_EQ(guide->actionIndex, 2) << "the trade step, not the first";
  prefs->SetInt("onboarding_action_index", 3);
  scene->Quit();
  scene.reset();
  scene = std::make_unique<platform::Scene>(prefs.get());
  HapticsManager::ResetApplicationState();
  BuildIsland(*scene, world);
  guide = scene->FindObjectOfType<OnboardingManager>();
  EXPECT_FALSE(guide->Active()) << "the built storage and the bought tile were loaded before the steps looked";
  EXPECT_EQ(prefs->GetInt("onboarding_action_index"), 5);
}

TEST_F(IslandGuide, APressOnTheArrowStillSteersTheJoystick) {
  Frames(2);
  ASSERT_TRUE(Arrow()->activeInHierarchy());
  // Over the arrow's drawn shape (the tip sits at the root, the body behind it).
  platform::Transform* shape = Arrow()->transform().Find("Bob/Shape");
  ASSERT_NE(shape, nullptr);
  const glm::vec2 over = platform::RectTransform::Of(shape->gameObject()).ScreenRect().center();
  EXPECT_FALSE(GuiRaycast::PointOverGui(over, platform::LayerMask::Of({"UI"})));
  const glm::vec3 before = Player()->transform().position();
  scene->input().QueuePointerPress(over);
  Frames(2);
  scene->input().QueuePointerMove(over + glm::vec2(0, 120));
  Frames(30);
  scene->input().QueuePointerRelease(over + glm::vec2(0, 120));
  Frames(1);
  EXPECT_GT(glm::distance(Player()->transform().position(), before), 1) << "the drag from the arrow walked the miner";
}

}  // namespace
