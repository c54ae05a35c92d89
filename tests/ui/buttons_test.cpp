/*
 * Tests the buttons of the HUD by what a player would notice: the labels, whether a tap is
 * accepted, and what it costs or saves. The fixtures for the upgrade button and the toggles add
 * their widgets with Make() on top of HudFixture; the plain button test uses a bare scene. A test
 * then changes money, level or a flag, runs some frames where components need them to catch up,
 * and compares. Both toggles share one typed test. After Build() has replaced the scene, Make()
 * must run again before the widget pointers are used.
 */
#include <gtest/gtest.h>

#include <string>

#include "HudFixture.h"
#include "economy/IncreaseMethod.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/ui.h"
#include "ui/ButtonStateBehaviour.h"
#include "ui/HapticsToggleButton.h"
#include "ui/PlayerUpgradeButton.h"
#include "ui/SoundToggleButton.h"
#include "ui/UnlockableButtonBehaviour.h"

using IdleFramework::IncreaseMethod;
using IdleFramework::UpgradeController;
using IdleFramework::UpgradeModifierController;
using oreworks::PlayerUpgradeButton;
using platform::GameObject;
using platform::Text;

namespace {

// The HUD plus one player upgrade button with its four labels, its upgrade
// and modifier, in the level-up popup.
class PlayerUpgradeButtonTest : public ui_tests::HudFixture {
 protected:
  // The defaults describe an upgrade at level 0 that costs 250, so a test names just the fields it
  // is about. A maxLevel of -1 sets no limit: the affordable case below still buys with it.
  struct Setup {
    PlayerUpgradeButton::ValueType type = PlayerUpgradeButton::ValueType::Percent;
    float price = 250;
    int level = 0;
    int maxLevel = -1;
    float base = 1;
    float increase = 0.1f;
  };

  // Adds one button to the current scene and points the members at the new objects, so a loop
  // calls Build() between two cases.
  void Make(const Setup& setup) {
    scene->Build([&](platform::Scene& s) {
      upgrade = s.CreateGameObject("Speed")->AddComponent<UpgradeController>();
      upgrade->prefix = "speed";
      upgrade->basePrice = setup.price;
      upgrade->level = setup.level;
      upgrade->maxLevel = setup.maxLevel;
      modifier = s.CreateGameObject("SpeedModifier")->AddComponent<UpgradeModifierController>();
      modifier->upgrade = upgrade;
      modifier->baseModifier = setup.base;
      modifier->modifierIncrease = setup.increase;
      upgrade->modifiers = {modifier};

      // Placed inside the level-up popup, because a purchase closes that popup and the button must
      // refuse clicks while it hides.
      GameObject* root = s.CreateGameObject("Buy", &levelUpPopup->transform());
      platform::RectTransform& rect = platform::RectTransform::Of(*root);
      rect.SetSizeDelta({400, 150});
      rect.SetAnchoredPosition({0, -300});  // clear of the close button
      root->AddComponent<platform::Image>();
      // No field ties this look to the button. They share an object, and the locking test below
      // relies on the button reaching it.
      look = root->AddComponent<oreworks::UnlockableButtonBehaviour>();
      look->lockedState = s.CreateGameObject("Locked", &root->transform());
      look->unlockedState = s.CreateGameObject("Unlocked", &root->transform());
      button = root->AddComponent<PlayerUpgradeButton>();
      button->button = root->AddComponent<platform::Button>();
      button->upgrade = upgrade;
      button->modifier = modifier;
      button->valueType = setup.type;
      button->priceLabel = Label(s, *root, "Price");
      button->levelLabel = Label(s, *root, "Level");
      button->valueLabel = Label(s, *root, "Value");
      button->percentLabel = Label(s, *root, "Percent");
    });
    Frames(3);  // the upgrade and its modifier settle, the button reads them
  }

  static Text* Label(platform::Scene& s, GameObject& root, const char* name) {
    return s.CreateGameObject(name, &root.transform())->AddComponent<Text>();
  }
  std::string Labels() const {
    return button->priceLabel->text() + " " + button->levelLabel->text() + " " + button->valueLabel->text() + " " +
           button->percentLabel->text();
  }

  UpgradeController* upgrade = nullptr;
  UpgradeModifierController* modifier = nullptr;
  oreworks::UnlockableButtonBehaviour* look = nullptr;
  PlayerUpgradeButton* button = nullptr;
};

TEST_F(PlayerUpgradeButtonTest, LabelsForBothValueTypesRoundHalvesToEven) {
  using VT = PlayerUpgradeButton::ValueType;
  // The halves come from values that are exact in binary, such as 12.5, 1.375 and 0.125, so the
  // ties are real ones. Rounding halves up would turn 12.5 into 13, where rounding to even gives
  // 12. Levels are shown from one: a stored 12 reads Lv.13.
  struct Case {
    Setup setup;
    const char* labels;
  } cases[] = {
      {{VT::Percent, 250, 0, -1, 1.25f, 0.05f}, "250 Lv.1 125% (+5%)"},
      {{VT::Value, 250, 12, -1, 10, 0.2f}, "250 Lv.13 12 (+2)"},         // modifier 12.4, increment × base = 2
      {{VT::Value, 12345, 0, -1, 12.5f, 0.05f}, "12.35K Lv.1 12 (+1)"},  // 12.5 → 12, 0.625 → 1
      {{VT::Value, 0, 0, -1, 13.5f, 0.1f}, "0 Lv.1 14 (+1)"},            // 13.5 → 14, 1.35 → 1
      {{VT::Percent, 80, 3, -1, 1.f, 0.125f}, "80 Lv.4 138% (+12%)"},    // 1.375 → 137.5 → 138, 12.5 → 12
  };
  for (const Case& c : cases) {
    Make(c.setup);
    EXPECT_EQ(Labels(), c.labels);
    Build();
  }
}

// Each refused row breaks a single condition, next to one row that meets them all: 300 money at a
// price of 250 leaves 50 and takes the level from 0 to 1. The popup is not shown here, so a
// purchase does not need it open.
TEST_F(PlayerUpgradeButtonTest, ClickableOnlyWithMoneyBelowMaxLevelAndUnlocked) {
  struct Case {
    const char* what;
    float money;
    int level;
    int maxLevel;
    bool unlocked;
    bool clickable;
  } cases[] = {
      {"enough money", 300, 0, -1, true, true},
      {"less money than the price", 249, 0, -1, true, false},
      {"at the maximum level", 300, 3, 3, true, false},
      {"locked in its hierarchy", 300, 0, -1, false, false},
  };
  for (const Case& c : cases) {
    Make({.price = 250, .level = c.level, .maxLevel = c.maxLevel});
    upgrade->UnlockedSelf(c.unlocked);
    money->SetAmmount(c.money);
    Frames(2);
    EXPECT_EQ(button->button->interactable, c.clickable) << c.what;
    // Called directly, past the interactable flag, so the checks on money, level and lock have to
    // hold inside Execute() as well.
    button->Execute();  // a click that still arrives
    EXPECT_EQ(upgrade->Level(), c.level + (c.clickable ? 1 : 0)) << c.what;
    EXPECT_EQ(money->Ammount(), c.money - (c.clickable ? 250 : 0)) << c.what;
    Build();
  }
}

TEST_F(PlayerUpgradeButtonTest, BuyingClosesTheLevelUpPopupAndCompletesTheLevelUp) {
  Make({.price = 100});
  money->SetAmmount(150);
  // Make() has already run three frames, so the need of 120 XP is settled and this exactly fills
  // the bar.
  manager->AddXp(120);
  levelUpPopup->Show(true);
  Frames(2);
  button->button->Press();
  EXPECT_EQ(upgrade->Level(), 1);
  EXPECT_EQ(prefs->GetInt("speed_level"), 1);
  EXPECT_EQ(money->Ammount(), 50);
  EXPECT_EQ(manager->CurrentLevel(), 1) << "the hide has begun";
  bool hidden = false;
  // onHide fires at the end of the fade, not at the press, so a listener added here is still in
  // time. Forty frames are about 0.67 s at 60 a second, longer than the fade.
  levelUpPopup->onHide.AddListener([&] { hidden = true; });
  Frames(40);
  EXPECT_TRUE(hidden);
}

// One level-up buys one upgrade: a second tap during the popup's fade-out
// (a double tap, 0.1 s apart) buys nothing, and neither does a click that
// arrives by another route while the popup hides.
TEST_F(PlayerUpgradeButtonTest, ADoubleTapBuysOnceForOneLevelUp) {
  Make({.price = 100});
  money->SetAmmount(1000);
  manager->AddXp(120);
  levelUpPopup->Show(true);
  Frames(2);
  const glm::vec2 at = platform::RectTransform::Of(button->gameObject()).ScreenRect().center();
  // Goes through the input queue and not straight to the button, so whatever lies between the
  // screen and the button takes part.
  auto tap = [&] {
    scene->input().QueuePointerPress(at);
    Frames(1);
    scene->input().QueuePointerRelease(at);
    Frames(1);
  };
  tap();
  ASSERT_EQ(upgrade->Level(), 1) << "the first tap buys";
  // Makes sure the second tap meets a popup that is still fading.
  ASSERT_TRUE(levelUpPopup->IsHiding());
  // The first tap took two frames, so four more put six frames, 0.1 s at 60 a second, between the
  // two presses.
  Frames(4);
  tap();  // 0.1 s after the first
  EXPECT_EQ(upgrade->Level(), 1);
  button->Execute();
  EXPECT_EQ(upgrade->Level(), 1);
  EXPECT_EQ(money->Ammount(), 900);
  EXPECT_EQ(manager->CurrentLevel(), 1);
}

TEST_F(PlayerUpgradeButtonTest, MissingModifierLeavesTheLabelsAsTheyWere) {
  Make({});
  const std::string before = Labels();
  button->modifier = nullptr;
  money->SetAmmount(1000);
  // Level 5 would read Lv.6, so unchanged labels show that without a modifier the button skips the
  // whole update, not just the value and percent.
  upgrade->Level(5);
  Frames(3);
  EXPECT_EQ(Labels(), before);
}

TEST_F(PlayerUpgradeButtonTest, LockedPassesThroughToTheUnlockableLook) {
  Make({});
  EXPECT_FALSE(button->Locked());
  EXPECT_FALSE(look->lockedState->activeSelf());
  EXPECT_TRUE(look->unlockedState->activeSelf());
  button->Locked(true);
  EXPECT_TRUE(look->Locked());
  EXPECT_TRUE(look->lockedState->activeSelf());
  EXPECT_FALSE(look->unlockedState->activeSelf());
}

// A bare button with normal and disabled looks.
class ButtonStateTest : public testing_support::SceneFixture {};

TEST_F(ButtonStateTest, LooksFollowTheButtonsInteractableSwitch) {
  oreworks::ButtonStateBehaviour* state = nullptr;
  platform::Button* button = nullptr;
  scene->Build([&](platform::Scene& s) {
    GameObject* root = s.CreateGameObject("Button");
    button = root->AddComponent<platform::Button>();
    // The looks are assigned after this call, yet they are switched before a frame has run: the
    // stored state is applied by the time Build() returns.
    state = root->AddComponent<oreworks::ButtonStateBehaviour>();
    state->button = button;
    state->normalState = s.CreateGameObject("Normal", &root->transform());
    state->disabledState = s.CreateGameObject("Disabled", &root->transform());
  });
  EXPECT_FALSE(state->normalState->activeSelf()) << "the stored state (false) is applied at creation";
  EXPECT_TRUE(state->disabledState->activeSelf());
  Frames(1);
  EXPECT_TRUE(state->normalState->activeSelf());
  EXPECT_FALSE(state->disabledState->activeSelf());
  button->interactable = false;
  Frames(1);
  EXPECT_FALSE(state->normalState->activeSelf());
  EXPECT_TRUE(state->disabledState->activeSelf());
}

// The two switches of the settings popup, each with the manager that keeps its choice.
struct HapticsSwitch {
  using Toggle = oreworks::HapticsToggleButton;
  // Must equal the key the manager saves under, since the test reads the preferences directly.
  static constexpr const char* kKey = "haptics_enabled";
  static bool Enabled() { return oreworks::HapticsManager::Instance()->HapticsEnabled(); }
};
struct SoundSwitch {
  using Toggle = oreworks::SoundToggleButton;
  static constexpr const char* kKey = "sound_enabled";
  static bool Enabled() { return oreworks::SoundManager::Instance()->SoundEnabled(); }
};

// Switch supplies Toggle, kKey and Enabled(); a further toggle needs such a struct and an entry in
// Switches.
template <class Switch>
class ToggleTest : public ui_tests::HudFixture {
 protected:
  void Make() {
    scene->Build([&](platform::Scene& s) {
      GameObject* root = s.CreateGameObject("Switch", &settingsPopup->transform());
      toggle = root->AddComponent<typename Switch::Toggle>();
      toggle->button = root->AddComponent<platform::Button>();
      toggle->toggleOn = s.CreateGameObject("On", &root->transform())->AddComponent<platform::Image>();
      toggle->toggleOff = s.CreateGameObject("Off", &root->transform())->AddComponent<platform::Image>();
      toggle->iconOn = s.CreateGameObject("IconOn", &root->transform())->AddComponent<platform::Image>();
      toggle->iconOff = s.CreateGameObject("IconOff", &root->transform())->AddComponent<platform::Image>();
      toggle->labelOn = s.CreateGameObject("WordOn", &root->transform())->AddComponent<platform::Text>();
      toggle->labelOff = s.CreateGameObject("WordOff", &root->transform())->AddComponent<platform::Text>();
    });
    settingsPopup->Show(true);  // a hidden popup takes no taps
  }
  void ExpectShows(bool on) {
    EXPECT_EQ(toggle->isOn, on);
    EXPECT_EQ(toggle->toggleOn->enabled(), on);
    EXPECT_EQ(toggle->iconOn->enabled(), on);
    EXPECT_EQ(toggle->toggleOff->enabled(), !on);
    EXPECT_EQ(toggle->iconOff->enabled(), !on);
    EXPECT_EQ(toggle->labelOn->enabled(), on) << "each state has its word";
    EXPECT_EQ(toggle->labelOff->enabled(), !on);
  }
  typename Switch::Toggle* toggle = nullptr;
};

using Switches = ::testing::Types<HapticsSwitch, SoundSwitch>;
TYPED_TEST_SUITE(ToggleTest, Switches);

// Members are reached through this-> because the fixture's base depends on the type parameter.
TYPED_TEST(ToggleTest, ClickSwitchesOffAndTheChoiceSurvivesARestart) {
  this->Make();
  this->ExpectShows(true);
  this->toggle->button->Press();
  this->ExpectShows(false);
  EXPECT_FALSE(TypeParam::Enabled());
  // The fallback of 1 differs from the expected 0, so a key that was not written fails here. The
  // last check uses 0 for the same reason.
  EXPECT_EQ(this->prefs->GetInt(TypeParam::kKey, 1), 0);

  this->Build();  // restart with the same preferences
  this->Make();
  this->ExpectShows(false);
  this->toggle->button->Press();
  this->ExpectShows(true);
  EXPECT_EQ(this->prefs->GetInt(TypeParam::kKey, 0), 1);
}

}  // namespace
