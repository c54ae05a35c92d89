/*
 * Checks the on-screen stick from pointer press to drawn knob. A press away from the UI sets the
 * centre, the drag from there gives the raw input, and smoothing turns that into the output that
 * steers and moves the knob. Release drops the raw input at once while the output eases back. The
 * fade test adds JoystickFade, which follows the same press and release.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "UiFixture.h"
#include "platform/ui.h"
#include "player/JoystickFade.h"
#include "player/TouchJoystick.h"

using namespace oreworks;

namespace {

class TouchJoystickTest : public player_tests::UiFixture {
 protected:
  TouchJoystickTest() {
    platform::GameObject* root = Create("Joystick", &canvasObject->transform());
    platform::GameObject* ringObject = Create("Ring", &root->transform());
    platform::GameObject* knobObject = Create("Knob", &ringObject->transform());
    // The joystick's own images must not count as UI under the finger.
    ringObject->AddComponent<platform::Image>()->raycastTarget = false;
    knobObject->AddComponent<platform::Image>()->raycastTarget = false;
    platform::RectTransform::Of(*root).SetAnchoredPosition({0, -600});  // designed place: (540, 360) px
    // The component lives on another object than its graphics and reaches them only through the
    // three pointers set below.
    joystick = Create("Player")->AddComponent<TouchJoystick>();
    joystick->joystick = &platform::RectTransform::Of(*root);
    joystick->ring = &platform::RectTransform::Of(*ringObject);
    joystick->thumbstick = &platform::RectTransform::Of(*knobObject);
    Frames(1);
  }
  // Presses at `from`, then drags by `drag` pixels.
  void Drag(glm::vec2 from, glm::vec2 drag) {
    Press(from);
    MoveTo(from + drag);
  }

  TouchJoystick* joystick = nullptr;
};

TEST_F(TouchJoystickTest, StartsAtTheJoysticksDesignedPlace) {
  EXPECT_NEAR(joystick->downPos.x, 540, 1e-3);
  EXPECT_NEAR(joystick->downPos.y, 360, 1e-3);
  EXPECT_FALSE(joystick->down);
}

TEST_F(TouchJoystickTest, RawInputIsClampedPerAxisThenToTheRadius) {
  struct Case {
    glm::vec2 drag, expected;
  };
  // The radius is 500 px, so (300, 400) gives (0.6, 0.8). (600, 600) is cut to (500, 500), whose
  // length of 707 is scaled back to the radius. Without the per-axis cut, the last drag would give
  // about (-0.16, -0.99).
  const Case cases[] = {
      {{300, 400}, {0.6f, 0.8f}},
      {{1000, 0}, {1, 0}},
      {{600, 600}, {0.70710677f, 0.70710677f}},
      {{-200, -1200}, {-0.37139067f, -0.92847669f}},  // (-200, -500) after the per-axis clamp
  };
  for (const Case& c : cases) {
    Drag(kOpenGround, c.drag);
    EXPECT_NEAR(joystick->RawInput().x, c.expected.x, 1e-5) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(joystick->RawInput().y, c.expected.y, 1e-5) << c.drag.x << "," << c.drag.y;
    Release(kOpenGround + c.drag);
  }
}

TEST_F(TouchJoystickTest, DrawsAtThePressAndMovesTheKnobWithTheSmoothedInput) {
  const glm::vec2 from{300, 500};
  Drag(from, {300, 400});
  Frames(30);
  EXPECT_TRUE(joystick->down);
  const glm::vec3 at = joystick->joystick->gameObject().transform().position();
  EXPECT_NEAR(at.x, from.x, 1e-3);
  EXPECT_NEAR(at.y, from.y, 1e-3);
  // The ring is drawn twice the radius of 500 px wide.
  EXPECT_FLOAT_EQ(joystick->ring->size().x, 1000);
  EXPECT_FLOAT_EQ(joystick->ring->size().y, 1000);
  const glm::vec2 movement{joystick->Horizontal(), joystick->Vertical()};
  EXPECT_GT(movement.y, 0.1f);
  EXPECT_LT(movement.y, 0.8f) << "still easing toward the raw input";
  // The knob follows the smoothed output, not the finger: at the raw input it would already stand
  // 400 px up.
  EXPECT_NEAR(joystick->thumbstick->anchoredPosition().x, 500 * movement.x, 1e-3);
  EXPECT_NEAR(joystick->thumbstick->anchoredPosition().y, 500 * movement.y, 1e-3);
}

TEST_F(TouchJoystickTest, ReleaseZeroesTheRawInputAtOnceAndTheOutputDecays) {
  Drag(kOpenGround, {0, 500});
  // Five seconds let the output settle at full deflection, so the decay starts from 1.
  Frames(300);
  ASSERT_NEAR(joystick->Vertical(), 1, 1e-3);
  Release(kOpenGround + glm::vec2(0, 500));
  EXPECT_FALSE(joystick->down);
  EXPECT_EQ(joystick->RawInput(), glm::vec2(0, 0));
  EXPECT_GT(joystick->Vertical(), 0.9f);

  float previous = joystick->Vertical();
  // 54 frames are 0.9 s.
  for (int frame = 0; frame < 54; ++frame) {  // about the smoothing time
    Frames(1);
    EXPECT_LE(joystick->Vertical(), previous);
    previous = joystick->Vertical();
  }
  EXPECT_LT(joystick->Vertical(), 0.5f);
  Frames(120);
  EXPECT_LT(joystick->Vertical(), 0.05f);
  EXPECT_GE(joystick->Vertical(), 0.f) << "settles without passing the centre";
  EXPECT_NEAR(joystick->thumbstick->anchoredPosition().y, 500 * joystick->Vertical(), 1e-3);
}

TEST_F(TouchJoystickTest, APressThatBeginsOnAButtonSteersNothing) {
  Press(kButtonCentre);
  // Where the press began decides for the whole drag, so leaving the button does not start
  // steering.
  MoveTo(kButtonCentre + glm::vec2(400, -600));  // dragged off the button
  Frames(10);
  EXPECT_FALSE(joystick->down);
  EXPECT_EQ(joystick->RawInput(), glm::vec2(0, 0));
  EXPECT_EQ(joystick->Horizontal(), 0);
}

TEST_F(TouchJoystickTest, ATapWithinOneFrameLeavesNoPressOpen) {
  // Both events are queued before a single frame, so press and release are handled in the same
  // update.
  In().QueuePointerPress({100, 100});
  In().QueuePointerRelease({100, 100});
  Frames(1);
  EXPECT_FALSE(joystick->down);
  // The next drag steers from its own press point.
  Drag({700, 400}, {0, 250});
  // 250 px of 500 give 0.5. Measured from the earlier press at (100, 100), the drag would be (600,
  // 550) and x would not be 0.
  EXPECT_NEAR(joystick->RawInput().y, 0.5f, 1e-5);
  EXPECT_NEAR(joystick->RawInput().x, 0, 1e-5);
}

TEST(TouchJoystickSmoothing, StopsAtTheTargetInsteadOfPassingIt) {
  // At this velocity a sixtieth of a second covers about 1.67, far more than the 0.01 left. The
  // output must stop at the target, and the velocity is cleared so that it does not push on in the
  // next frame.
  glm::vec2 velocity{0, 100};
  const glm::vec2 out = TouchJoystick::SmoothDamp({0, 0.99f}, {0, 1}, velocity, 0.9f, 1.f / 60);
  EXPECT_EQ(out, glm::vec2(0, 1));
  EXPECT_EQ(velocity, glm::vec2(0, 0));
}

}  // namespace

namespace {

// Hidden while idle: it fades in at a press and out after the release.
TEST_F(TouchJoystickTest, TheFadeShowsTheJoystickOnlyWhileItSteers) {
  platform::GameObject& root = joystick->joystick->gameObject();
  // The group sits on the joystick's root, so one alpha covers ring and knob.
  auto* group = root.AddComponent<platform::CanvasGroup>();
  auto* fade = root.AddComponent<JoystickFade>();
  fade->joystick = joystick;
  fade->group = group;
  group->alpha = 0;
  Frames(3);
  EXPECT_EQ(group->alpha, 0) << "idle at start";
  Drag(kOpenGround, {0, 200});
  // The cast drops any fraction of a frame; the extra one makes up for it.
  Frames(int(fade->fadeInSeconds * 60) + 1);
  EXPECT_EQ(group->alpha, 1) << "shown at the press";
  Release(kOpenGround + glm::vec2(0, 200));
  // Half of the fade-out time, where alpha should be near the middle.
  Frames(int(fade->fadeOutSeconds * 60 * 0.5f));
  EXPECT_GT(group->alpha, 0.2f) << "fading out, not gone at once";
  EXPECT_LT(group->alpha, 0.8f);
  // The other half, with two spare frames for the fractions that both casts drop.
  Frames(int(fade->fadeOutSeconds * 60 * 0.5f) + 2);
  EXPECT_EQ(group->alpha, 0) << "hidden again";
}

}  // namespace
