/*
 * Checks how an amount becomes the scale of a backpack model, at once or through a tween. The
 * fixture wires the controller to a model with scale range 1 to 2 and maximum amount 1000.
 */
#include <gtest/gtest.h>

#include "player/BackpackController.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

class BackpackTest : public testing_support::SceneFixture {
 protected:
  BackpackTest() {
    model = Create("Backpack");
    backpack = Create("Character")->AddComponent<BackpackController>();
    backpack->backpack = model;
    backpack->backpackMinScale = 1;
    backpack->backpackMaxScale = 2;
    backpack->backpackMaxAmmount = 1000;
  }
  glm::vec3 Scale() const { return model->transform().localScale(); }

  platform::GameObject* model = nullptr;
  BackpackController* backpack = nullptr;
};

TEST_F(BackpackTest, InstantScaleFollowsTheClampedAmount) {
  struct Case {
    float ammount, scale;
  };
  // The amount's share of 1000 is clamped to 0..1 before it moves the scale: 250 gives 1 + 0.25 =
  // 1.25, 2500 stays at 2.
  for (const Case c : {Case{500, 1.5f}, Case{0, 1}, Case{1000, 2}, Case{2500, 2}, Case{-40, 1}, Case{250, 1.25f}}) {
    backpack->UpdateBackpack(c.ammount, true);
    EXPECT_EQ(Scale(), glm::vec3(c.scale)) << c.ammount;
  }
}

TEST_F(BackpackTest, ANonInstantChangeTweensOverPointThreeSeconds) {
  backpack->UpdateBackpack(1000, false);
  EXPECT_EQ(Scale(), glm::vec3(1)) << "nothing jumps";
  Frames(9);
  EXPECT_GT(Scale().x, 1.f);
  EXPECT_LT(Scale().x, 2.f);
  // 0.3 s is 18 frames, so 9 + 10 ends one past the tween.
  Frames(10);
  EXPECT_EQ(Scale(), glm::vec3(2));
}

TEST_F(BackpackTest, AnInstantChangeOverridesARunningTween) {
  backpack->UpdateBackpack(1000, false);
  Frames(5);
  backpack->UpdateBackpack(0, true);
  Frames(30);
  EXPECT_EQ(Scale(), glm::vec3(1));
}

}  // namespace
