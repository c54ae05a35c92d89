/*
 * Checks that a short tap on open ground switches the game's fast-forward on for a limited time. A
 * release close to its press loads tapTime, which runs down frame by frame while IdleManager's
 * flag stays on. Being over the UI suspends this, and holding S overrides it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "economy/IdleManager.h"
#include "player/TapToFastForward.h"

using IdleFramework::IdleManager;
using IdleFramework::TapToFastForward;

namespace {

class TapToFastForwardTest : public player_tests::UiFixture {
 protected:
  TapToFastForwardTest() {
    manager = Create("IdleManager")->AddComponent<IdleManager>();
    tap = Create("Tap")->AddComponent<TapToFastForward>();
    // This member is static and would carry the last press of one test into the next.
    TapToFastForward::downPosition = {0, 0, 0};
    Frames(1);
  }
  // Frames in a row, from now, in which fast-forward was on.
  int FramesOn(int limit = 100) {
    int on = 0;
    for (; on < limit; ++on) {
      Frames(1);
      if (!manager->FastForward()) break;
    }
    return on;
  }

  IdleManager* manager = nullptr;
  TapToFastForward* tap = nullptr;
};

TEST_F(TapToFastForwardTest, ATapTurnsFastForwardOnForTheNextTapTimeout) {
  Press(kOpenGround);
  EXPECT_FALSE(manager->FastForward());
  Release(kOpenGround);
  EXPECT_FALSE(manager->FastForward()) << "on from the frame after the tap";
  EXPECT_FLOAT_EQ(tap->tapTime, 0.3f);
  const int on = FramesOn();
  EXPECT_GE(on, 18);  // 0.3 s at 60 frames per second, give or take float rounding
  EXPECT_LE(on, 19);
}

TEST_F(TapToFastForwardTest, ADragIsNoTap) {
  Press(kOpenGround);
  MoveTo(kOpenGround + glm::vec2(0, 40));
  Release(kOpenGround + glm::vec2(0, 40));
  EXPECT_FLOAT_EQ(tap->tapTime, 0);
  EXPECT_EQ(FramesOn(), 0);
}

TEST_F(TapToFastForwardTest, OverTheUiFastForwardIsOffAndTheTapTimeIsFrozen) {
  Press(kOpenGround);
  Release(kOpenGround);
  Frames(3);
  ASSERT_TRUE(manager->FastForward());
  MoveTo(kButtonCentre);
  const float left = tap->tapTime;
  // 30 frames are 0.5 s, more than the whole timeout of 0.3 s, so a running countdown would have
  // reached its end.
  Frames(30);
  EXPECT_FALSE(manager->FastForward());
  EXPECT_FLOAT_EQ(tap->tapTime, left);
  MoveTo(kOpenGround);
  EXPECT_TRUE(manager->FastForward());
}

TEST_F(TapToFastForwardTest, ATapOnAButtonDoesNotCount) {
  Press(kButtonCentre);
  Release(kButtonCentre);
  EXPECT_FLOAT_EQ(tap->tapTime, 0);
}

TEST_F(TapToFastForwardTest, HoldingSKeepsFastForwardOn) {
  // No tap is made here, so the key alone keeps the flag on until its release is queued.
  In().QueueKey(platform::Key::S, true);
  EXPECT_GE(FramesOn(60), 60);
  MoveTo(kButtonCentre);  // over the UI too
  EXPECT_TRUE(manager->FastForward());
  In().QueueKey(platform::Key::S, false);
  Frames(1);
  EXPECT_FALSE(manager->FastForward());
}

TEST_F(TapToFastForwardTest, NoTappingWithoutATimeout) {
  tap->tapTimeout = 0;
  Press(kOpenGround);
  Release(kOpenGround);
  EXPECT_EQ(FramesOn(), 0);
}

}  // namespace
