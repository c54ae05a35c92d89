/*
 * Checks that a wonder unlocks once enough money is held, without spending it, and that the unlock
 * is kept across restarts. Each call to Run tears down the scene and builds the same world again
 * over the same preferences, so calling it twice acts as a restart. Data goes from the currency to
 * the wonder, which updates its panel and swaps its locked and unlocked contents, and on quitting
 * into the saved document. A test has to call Quit before the next Run if it relies on what the
 * session saved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "persistence/SaveImplementation.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"
#include "world/BuildCurrencyItemController.h"
#include "world/WonderUnlockController.h"

using IdleFramework::CurrencyController;
using oreworks::WonderUnlockController;
using platform::GameObject;
using platform::Scene;

namespace {

// The saved document files the wonder's data under this id, so it must stay the same between runs
// for a rebuilt wonder to find its record.
constexpr const char* kGuid = "7d2e4f60-1b3c-4d5e-9f70-81a2b3c4d5e6";

// The level manager, the bootstrap with the world save manager, money, and
// the wonder (1000 money needed) with its saved entity, locked and unlocked
// contents and its panel item.
class WonderTest : public testing_support::SceneFixture {
 protected:
  // money < 0 keeps the stored amount; `activeLater` builds the wonder
  // inactive and switches it on after the document was loaded.
  void Run(float money, bool activeLater = false) {
    // The old scene is destroyed before the new one is created, so two scenes never work on the
    // same preferences at once.
    scene.reset();
    scene = std::make_unique<Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    scene->Build([&](Scene& s) {
      auto* manager = s.CreateGameObject("Level")->AddComponent<IdleFramework::IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1000;
      manager->levelModifier = need;
      cash = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      cash->id = cash->prefix = "money";
      cash->ammount = money;
      manager->currencies = {cash};
      auto* game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();
      game->saveImplementation = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();

      root = s.CreateGameObject("Wonder");
      // Switched off before any component is added, so the wonder's components do not start until
      // the root is activated below.
      if (activeLater) root->SetActive(false);
      root->AddComponent<oreworks::SavedEntityImplementation>(kGuid);
      GameObject* panel = s.CreateGameObject("Item", &root->transform());
      item = panel->AddComponent<oreworks::BuildCurrencyItemController>();
      item->label = panel->AddComponent<platform::Text>();
      wonder = root->AddComponent<WonderUnlockController>();
      wonder->ammount = {cash, 1000};
      wonder->currency = item;
      wonder->lockedState = s.CreateGameObject("Locked", &root->transform());
      wonder->unlockedState = s.CreateGameObject("Unlocked", &root->transform());
    });
    Frames(2);
    if (activeLater) {
      root->SetActive(true);
      Frames(2);
    }
  }
  // Reads the child's own active flag, so the answer does not depend on whether the root is
  // active.
  bool Shown(const char* name) const { return root->transform().Find(name)->gameObject().activeSelf(); }
  std::string Label() const { return item->label->text(); }

  CurrencyController* cash = nullptr;
  GameObject* root = nullptr;
  oreworks::BuildCurrencyItemController* item = nullptr;
  WonderUnlockController* wonder = nullptr;
};

TEST_F(WonderTest, ThePanelCountsDownAndHoldingTheAmountUnlocksForGoodWithoutSpending) {
  Run(400);
  EXPECT_FALSE(wonder->unlocked);
  EXPECT_EQ(wonder->initialAmmount, 1000);
  // The wonder's amount is what is still missing: 1000 needed less 400 held gives 600, while
  // initialAmmount keeps the full price.
  EXPECT_EQ(wonder->ammount.ammount, 600);
  EXPECT_EQ(Label(), "600");
  EXPECT_TRUE(Shown("Locked"));
  EXPECT_FALSE(Shown("Unlocked"));

  cash->SetAmmount(999);
  Frames(2);
  EXPECT_FALSE(wonder->unlocked);
  EXPECT_EQ(wonder->ammount.ammount, 1);
  cash->SetAmmount(1500);
  const int frame = FramesUntil([&] { return wonder->unlocked; }, 5);
  EXPECT_GT(frame, 0);
  // Holding 1500 exceeds the price by 500, yet the remainder stops at 0 and does not go negative.
  EXPECT_EQ(wonder->ammount.ammount, 0);
  EXPECT_FALSE(Shown("Locked"));
  EXPECT_TRUE(Shown("Unlocked"));
  EXPECT_EQ(cash->CurrentAmmount(), 1500) << "nothing is spent";

  // If the panel still followed the money, an empty purse would bring it back to 1000.
  cash->SetAmmount(0);
  Frames(3);
  EXPECT_TRUE(wonder->unlocked) << "spending afterwards changes nothing";
  EXPECT_EQ(wonder->ammount.ammount, 0) << "the panel stopped counting";
  scene->Quit();  // saves what is dirty
  const platform::Json saved = platform::Json::parse(prefs->GetString("save_data", "{}"));
  EXPECT_EQ(saved["entities"][kGuid]["data"]["wonder_unlocked"], true);
}

// A saved unlock survives restarts, also for a wonder that only becomes
// active after the document was loaded (it is handed its record then, so it
// never writes its scene default over the saved value).
TEST_F(WonderTest, ASavedUnlockSurvivesTwoRestartsAndShowsAtOnce) {
  for (bool activeLater : {false, true}) {
    SCOPED_TRACE(activeLater ? "activated after loading" : "active from the start");
    // Removes the unlock saved by the previous pass, so the first run has to earn it again.
    prefs->DeleteAll();
    Run(1000);
    ASSERT_TRUE(wonder->unlocked);
    scene->Quit();
    for (int restart = 0; restart < 2; ++restart) {
      // Starts with no money, so the unlock can come only from the saved record.
      Run(0, activeLater);
      EXPECT_TRUE(wonder->unlocked) << "restart " << restart;
      EXPECT_TRUE(Shown("Unlocked"));
      EXPECT_FALSE(Shown("Locked"));
      // The amount stays at the 1000 set in the scene, because a wonder that loads as unlocked
      // skips the countdown altogether.
      EXPECT_EQ(wonder->ammount.ammount, 1000) << "a loaded unlock never counts the panel";
      // Lets about two and a half seconds of frames pass before quitting. If this session wrote a
      // locked state over the record, the second restart would load it and fail, which a single
      // restart could not show.
      Frames(int(2.5f / testing_support::kFrame));
      scene->Quit();
    }
  }
}

}  // namespace
