// The HUD's feedback: the fast-forward badge, the waiting button's pulse,
// and the bursts with their floating texts.
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "ui/FastForwardBadge.h"
#include "ui/FeedbackBurst.h"
#include "ui/Pulse.h"

namespace {

using platform::GameObject;

class FeedbackTest : public ui_tests::HudFixture {
 protected:
  // Effects under the canvas that are not being destroyed.
  int Bursts() const {
    int n = 0;
    for (const platform::Transform* child : canvas->transform().children())
      n += child->gameObject().name() == "Burst" && !child->gameObject().IsDestroyRequested();
    return n;
  }
};

TEST_F(FeedbackTest, TheFastForwardBadgeShowsExactlyWhileFastForwardRuns) {
  platform::CanvasGroup* badge = nullptr;
  platform::CanvasGroup* tint = nullptr;
  scene->Build([&](platform::Scene& s) {
    badge = s.CreateGameObject("Badge", &canvas->transform())->AddComponent<platform::CanvasGroup>();
    tint = s.CreateGameObject("Tint", &canvas->transform())->AddComponent<platform::CanvasGroup>();
    // The component sits on the canvas, which stays active, while badge and tint are the objects
    // it switches on and off.
    auto* shown = canvas->AddComponent<oreworks::FastForwardBadge>();
    shown->badge = badge;
    shown->tint = tint;
  });
  Frames(1);
  EXPECT_FALSE(badge->gameObject().activeSelf());
  EXPECT_FALSE(tint->gameObject().activeSelf());
  manager->FastForward(true);
  Frames(1);
  EXPECT_TRUE(badge->gameObject().activeSelf());
  EXPECT_TRUE(tint->gameObject().activeSelf());
  manager->FastForward(false);
  Frames(1);
  EXPECT_FALSE(badge->gameObject().activeSelf()) << "gone in the frame it ends";
  EXPECT_FALSE(tint->gameObject().activeSelf());
}

TEST_F(FeedbackTest, AWaitingButtonPulsesAndIsBackAtItsSizeWhenHidden) {
  oreworks::Pulse* pulse = nullptr;
  scene->Build([&](platform::Scene&) { pulse = levelUpButton->gameObject().AddComponent<oreworks::Pulse>(); });
  // The HUD keeps this button inactive until a level-up waits, so the test activates it by hand.
  levelUpButton->gameObject().SetActive(true);
  // Both start outside the expected range, so the first frame replaces them. Ninety frames are 1.5
  // s at 60 a second.
  float smallest = 10, largest = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    const float scale = levelUpButton->transform().localScale().x;
    smallest = std::min(smallest, scale);
    largest = std::max(largest, scale);
  }
  EXPECT_NEAR(smallest, 1, 0.01f);
  EXPECT_NEAR(largest, 1 + pulse->amplitude, 0.01f) << "it swings through its whole range within 1.5 s";
  levelUpButton->gameObject().SetActive(false);
  // No frame runs after SetActive(false), so the deactivation itself has to restore the scale, and
  // exactly.
  EXPECT_EQ(levelUpButton->transform().localScale().x, 1);
}

TEST_F(FeedbackTest, ABurstFloatsItsTextAndRemovesItselfAndALevelUpPlaysOne) {
  oreworks::FeedbackBurst* fx = nullptr;
  scene->Build([&](platform::Scene&) {
    fx = canvas->AddComponent<oreworks::FeedbackBurst>();
    fx->canvas = canvas;
    fx->levelBadge = levelInfo;
  });
  Frames(1);
  fx->PlayAtScreen({540, 960}, "+15 XP");
  Frames(1);
  ASSERT_EQ(Bursts(), 1);
  // This text goes away with its burst, so the second burst's text is looked up again at the end.
  const platform::Text* text = canvas->transform().Find("Burst/Text")->gameObject().GetComponent<platform::Text>();
  EXPECT_EQ(text->text(), "+15 XP");
  const float startY = canvas->transform().Find("Burst/Text")->position().y;
  Frames(int(fx->seconds * 60 * 0.5f));
  EXPECT_GT(canvas->transform().Find("Burst/Text")->position().y, startY + 20) << "the text rises";
  // int() drops the fraction in both halves, up to a frame each, and the two extra frames make up
  // for it: a length of 0.75 s would give 22 + 22 + 2 = 46 frames for the 45 needed.
  Frames(int(fx->seconds * 60 * 0.5f) + 2);
  EXPECT_EQ(Bursts(), 0) << "removed when done";
  EXPECT_EQ(fx->Playing(), 0);

  // The level badge, here levelInfo, is hidden while the bar is full. The burst belongs to the
  // confirmed level-up and not to the XP that made it possible.
  manager->AddXp(120);  // the bar fills: nothing yet
  Frames(2);
  EXPECT_EQ(Bursts(), 0);
  manager->LevelUp();  // confirmed
  Frames(1);
  ASSERT_EQ(Bursts(), 1);
  EXPECT_EQ(canvas->transform().Find("Burst/Text")->gameObject().GetComponent<platform::Text>()->text(), "+1 level");
}

}  // namespace
