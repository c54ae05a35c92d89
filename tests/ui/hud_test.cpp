#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "HudFixture.h"
#include "platform/haptics.h"
#include "platform/tween.h"

using platform::GameObject;

namespace {

class HudTest : public ui_tests::HudFixture {
 protected:
  // Past the first currencyAnimationMinDelay of the game, whose throttle
  // clocks start at 0.
  void PastStartDelay() { Frames(10); }
};

TEST_F(HudTest, LevelAreaShowsLevelFromOneFillAndProgressText) {
  Frames(1);  // the level modifier validates: 120 XP needed
  manager->AddXp(30);
  Frames(1);
  EXPECT_EQ(hud->levelText->text(), "1");
  EXPECT_FLOAT_EQ(hud->levelProgress->fillAmount, 0.25f);
  EXPECT_EQ(hud->levelProgressText->text(), "30/120");

  manager->AddXp(90);  // fills the bar: locked, xp back to 0
  manager->LevelUp();
  Frames(1);
  EXPECT_EQ(hud->levelText->text(), "2");
  EXPECT_EQ(hud->levelProgressText->text(), "0/120");
}

TEST_F(HudTest, OreDisplaysAreShownOnlyWhileTheirAmountIsAboveZero) {
  Frames(1);
  EXPECT_FALSE(coalDisplay->gameObject().activeSelf());
  EXPECT_TRUE(moneyDisplay->gameObject().activeSelf()) << "money is not in the hidden list";

  coal->AddAmmount(3);
  Frames(2);  // the currency validates, then the HUD sees it
  EXPECT_TRUE(coalDisplay->gameObject().activeSelf());

  coal->SetAmmount(0);
  Frames(2);
  EXPECT_FALSE(coalDisplay->gameObject().activeSelf());
}

TEST_F(HudTest, GainIconFliesFromTheWorldPointToTheDisplayAndIsDestroyedOnLanding) {
  PastStartDelay();
  platform::Haptics::ResetCount();
  platform::Transform& post = WorldPlace({0, 0, 0});  // straight ahead of the camera: the screen centre
  hud->AnimateParticleGain(coal, 5, post);

  ASSERT_EQ(Icons(), 1);
  GameObject* icon = LastIcon();
  EXPECT_EQ(icon->GetComponentInChildren<platform::Image>()->sprite, platform::Sprites::Get("coal"));
  EXPECT_NEAR(glm::distance(icon->transform().position(), glm::vec3(540, 960, 0)), 0, 0.5f);
  EXPECT_EQ(platform::Haptics::PulseCount(), 1);

  const glm::vec3 display = coalDisplay->transform().position();
  Frames(19);  // halfway through 0.65 s: InOutQuad is at half the way
  const glm::vec3 halfway = (glm::vec3(540, 960, 0) + display) * 0.5f;
  EXPECT_LT(glm::distance(icon->transform().position(), halfway), 40.f);
  Frames(20);  // landed
  EXPECT_EQ(Icons(), 0);
}

TEST_F(HudTest, SpendIconFliesFromTheDisplayToTheWorldPoint) {
  PastStartDelay();
  money->AddAmmount(100);
  Frames(1);
  hud->AnimateParticleSpend(money, 50, WorldPlace({0, 0, 0}));
  ASSERT_EQ(Icons(), 1);
  GameObject* icon = LastIcon();
  EXPECT_NEAR(glm::distance(icon->transform().position(), moneyDisplay->transform().position()), 0, 0.5f);
  EXPECT_EQ(icon->GetComponentInChildren<platform::Image>()->sprite, platform::Sprites::Get("coin"));
  Frames(38);  // 0.63 of 0.65 s: within two pixels of the end
  EXPECT_LT(glm::distance(icon->transform().position(), glm::vec3(540, 960, 0)), 2.f);
}

TEST_F(HudTest, GainsInsideTheDelayAreDroppedButDoNotBlockSpends) {
  PastStartDelay();
  platform::Transform& post = WorldPlace({0, 0, 0});
  hud->AnimateParticleGain(coal, 1, post);
  Frames(3);
  hud->AnimateParticleSpend(coal, 1, post);  // the other direction has its own clock
  Frames(3);                                 // 0.1 s after the first gain
  hud->AnimateParticleGain(coal, 1, post);
  EXPECT_EQ(Icons(), 2) << "one gain and one spend";

  Frames(3);  // 0.15 s after the first gain
  hud->AnimateParticleGain(coal, 1, post);
  EXPECT_EQ(Icons(), 3);
}

// The throttle counts frame-clock time: at game speed 10 two gains 0.1 s
// apart still make one flight (counted by their haptic pulses, since fast
// flights land within a few frames).
TEST_F(HudTest, TheFlyThrottleRunsOnTheFrameClockAtAnyGameSpeed) {
  manager->fastForward = true;
  manager->fastForwardSpeedMultiplier = 10;
  PastStartDelay();
  ASSERT_EQ(platform::Tweens::GlobalTimeScale(), 10.f);
  platform::Transform& post = WorldPlace({0, 0, 0});
  platform::Haptics::ResetCount();
  hud->AnimateParticleGain(coal, 1, post);
  Frames(6);
  hud->AnimateParticleGain(coal, 1, post);
  EXPECT_EQ(platform::Haptics::PulseCount(), 1);
  Frames(3);
  hud->AnimateParticleGain(coal, 1, post);
  EXPECT_EQ(platform::Haptics::PulseCount(), 2);
  manager->fastForward = false;
  Frames(1);
  platform::Tweens::SetGlobalTimeScale(1);
}

TEST_F(HudTest, ZeroAmountShowsNothingAndKeepsTheDelay) {
  PastStartDelay();
  platform::Transform& post = WorldPlace({0, 0, 0});
  hud->AnimateParticleGain(coal, 0, post);
  hud->AnimateParticleSpend(coal, 0, post);
  EXPECT_EQ(Icons(), 0);

  hud->AnimateParticleGain(coal, 1, post);
  Frames(6);
  hud->AnimateParticleGain(coal, 0, post);  // 0.1 s later: must not restart the delay
  Frames(3);
  hud->AnimateParticleGain(coal, 1, post);  // 0.15 s after the shown one
  EXPECT_EQ(Icons(), 2);
}

TEST_F(HudTest, CurrencyWithoutDisplayGetsNoIcon) {
  PastStartDelay();
  GameObject* ironObject = Create("iron");
  auto* iron = ironObject->AddComponent<IdleFramework::CurrencyController>();
  iron->id = iron->prefix = "iron_ore";
  hud->AnimateParticleGain(iron, 1, WorldPlace({0, 0, 0}));
  EXPECT_EQ(Icons(), 0);
}

TEST_F(HudTest, LabelJumpsToEveryNewAmountButABurstPunchesOnce) {
  Frames(30);  // the start-up punch (0 written at creation) is over
  ASSERT_FALSE(moneyDisplay->animating);
  platform::Transform& label = moneyDisplay->label->transform();

  money->SetAmmount(100);
  Frames(1);
  EXPECT_EQ(moneyDisplay->label->text(), "100");
  const int punchEnd = FramesUntil([&] { return !moneyDisplay->animating; });
  ASSERT_GT(punchEnd, 0);
  EXPECT_EQ(label.localScale(), glm::vec3(1));

  money->SetAmmount(150);
  Frames(1);
  EXPECT_TRUE(moneyDisplay->animating);
  EXPECT_EQ(moneyDisplay->label->text(), "150");
  Frames(5);
  money->SetAmmount(180);
  Frames(1);
  EXPECT_EQ(moneyDisplay->label->text(), "180");
  EXPECT_EQ(platform::Tweens::ActiveCount(), 1) << "the running punch is not doubled";
  // The punch that began with 150 ends on its own schedule, not 0.35 s after 180.
  EXPECT_EQ(FramesUntil([&] { return !moneyDisplay->animating; }), punchEnd - 6);
  EXPECT_EQ(label.localScale(), glm::vec3(1));
}

TEST_F(HudTest, UnchangedAmountNeitherRewritesNorPunches) {
  money->SetAmmount(100);
  Frames(40);
  ASSERT_FALSE(moneyDisplay->animating);
  moneyDisplay->label->SetText("stale");
  money->SetAmmount(100);
  Frames(3);
  EXPECT_EQ(moneyDisplay->label->text(), "stale");
  EXPECT_FALSE(moneyDisplay->animating);
}

TEST_F(HudTest, LevelUpRunsAcrossHudPopupAndLevelManager) {
  Frames(1);
  EXPECT_TRUE(levelInfo->activeSelf());
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());

  manager->AddXp(120);  // the bar fills: onLevelUp
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
  EXPECT_FALSE(levelInfo->activeSelf());

  levelUpButton->Press();
  EXPECT_EQ(levelUpPopup->onHide.ListenerCount(), 1u);
  Frames(40);  // shown
  EXPECT_EQ(manager->CurrentLevel(), 0);

  levelUpPopup->closeButton->Press();  // the hide begins
  EXPECT_EQ(manager->CurrentLevel(), 1);
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());
  EXPECT_TRUE(levelInfo->activeSelf());
  Frames(40);  // the fade ends: the one-shot listener is gone
  EXPECT_EQ(levelUpPopup->onHide.ListenerCount(), 0u);
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());
}

// XP that fills the bar again while the popup fades out: the button must
// come back, or the XP stays locked with no way to level up until a restart.
TEST_F(HudTest, ABarFilledAgainDuringTheHideFadeKeepsItsButton) {
  Frames(1);
  manager->AddXp(120);
  levelUpButton->Press();
  Frames(40);
  levelUpPopup->closeButton->Press();
  Frames(5);
  manager->AddXp(120);
  ASSERT_TRUE(manager->levelLocked);
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
  Frames(40);  // the fade ends
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
  EXPECT_FALSE(levelInfo->activeSelf());
}

// A level-up left waiting at quit: after a restart the bar is full and the
// button shows from the first frame, and confirming it levels up.
TEST_F(HudTest, AWaitingLevelUpSurvivesARestart) {
  Frames(1);
  manager->AddXp(120);
  ASSERT_TRUE(levelUpButton->gameObject().activeSelf());
  Build();  // restart with the same preferences
  Frames(1);
  ASSERT_TRUE(manager->levelLocked);
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
  EXPECT_FALSE(levelInfo->activeSelf());
  EXPECT_FLOAT_EQ(hud->levelProgress->fillAmount, 1);
  EXPECT_EQ(hud->levelProgressText->text(), "120/120");

  levelUpButton->Press();
  Frames(40);
  levelUpPopup->closeButton->Press();
  EXPECT_EQ(manager->CurrentLevel(), 1);
  Frames(40);
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());
  EXPECT_TRUE(levelInfo->activeSelf());
}

TEST_F(HudTest, SettingsButtonShowsTheSettingsPopup) {
  Frames(1);
  bool shown = false;
  settingsPopup->onShow.AddListener([&] { shown = true; });
  settingsButton->Press();
  EXPECT_TRUE(shown);
}

TEST_F(HudTest, HudWithoutSettingsPopupLeavesTheSettingsButtonIdle) {
  hud->SetEnabled(false);
  hud->settingsPopup = nullptr;
  hud->SetEnabled(true);
  bool shown = false;
  settingsPopup->onShow.AddListener([&] { shown = true; });
  settingsButton->Press();
  EXPECT_FALSE(shown);
}

}  // namespace
