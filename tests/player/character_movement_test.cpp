/*
 * Drives the walking component through a small scene and checks distance, velocity and heading.
 * Steer writes the joystick's output, Walk advances the physics and measures how far the root
 * came, and the tests compare that with the walking speed. The fixture sets no speed, so the
 * expected values rest on the component's own default of 6 units per second.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/physics.h"
#include "player/CharacterMovement.h"
#include "player/TouchJoystick.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

// The player's root with capsule, joystick and movement, in empty space. The
// joystick is switched off, so the test sets its smoothed output directly.
class CharacterMovementTest : public testing_support::SceneFixture {
 protected:
  CharacterMovementTest() {
    root = Create("Player");
    capsule = root->AddComponent<platform::CharacterController>();
    joystick = root->AddComponent<TouchJoystick>();
    joystick->SetEnabled(false);
    movement = root->AddComponent<CharacterMovement>();
    model = Create("Model", &root->transform());
    // The model is a child of the root, so turning it towards the walking direction leaves alone
    // the root's axes, by which the input is read.
    movement->character = model;
  }
  void Steer(glm::vec2 input) { joystick->movement = input; }
  // Runs `steps` physics steps (0.02 s each) and returns the distance walked.
  glm::vec3 Walk(int steps) {
    const glm::vec3 from = root->transform().position();
    for (int i = 0; i < steps; ++i) scene->Step(0.02f);
    return root->transform().position() - from;
  }

  platform::GameObject* root = nullptr;
  platform::GameObject* model = nullptr;
  platform::CharacterController* capsule = nullptr;
  TouchJoystick* joystick = nullptr;
  CharacterMovement* movement = nullptr;
};

TEST_F(CharacterMovementTest, WalksAtTheWalkingSpeedWithTheDiagonalFactor) {
  struct Case {
    glm::vec2 input;
    bool limitDiagonal;
    float speed;  // world units per second
  };
  // The diagonal input (0.6, 0.8) has length 1 and walks at 6 without the limit; with it the speed
  // is 0.7071 * 6, about 4.24. Input is not normalised: (0.5, 0) walks at 3.
  const Case cases[] = {
      {{0.6f, 0.8f}, true, 0.7071f * 6}, {{1, 0}, true, 6},    {{0, -1}, true, 6},
      {{0.6f, 0.8f}, false, 6},          {{0.5f, 0}, true, 3},
  };
  for (const Case& c : cases) {
    movement->m_LimitDiagonalSpeed = c.limitDiagonal;
    Steer(c.input);
    const glm::vec3 walked = Walk(50);  // one second
    EXPECT_NEAR(glm::length(walked), c.speed, 1e-3) << c.input.x << "," << c.input.y;
    EXPECT_NEAR(glm::length(capsule->velocity()), c.speed, 1e-3);
    EXPECT_NEAR(walked.y, 0, 1e-5) << "no vertical motion";
    EXPECT_NEAR(glm::length(movement->m_MoveDirection), c.speed, 1e-4);
  }
}

TEST_F(CharacterMovementTest, MovesOncePerPhysicsStepNotPerFrame) {
  Steer({1, 0});
  // A move of 0.02 s made on each frame would end at 60 * 0.02 * 6 = 7.2 instead of 6.
  Frames(60);  // one second of frames is 50 physics steps
  EXPECT_NEAR(root->transform().position().x, 6, 1e-3);
}

TEST_F(CharacterMovementTest, InputFollowsTheRootsAxesAndTurnsTheModelGradually) {
  root->transform().SetRotation(platform::Euler({0, 90, 0}));  // local +z is world +x
  model->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  Steer({0, 1});
  const glm::quat before = model->transform().rotation();
  const glm::quat goal = platform::LookRotation({1, 0, 0});
  const glm::vec3 walked = Walk(1);
  EXPECT_NEAR(walked.x, 6 * 0.02f, 1e-4);
  EXPECT_NEAR(walked.z, 0, 1e-4);
  // One step turns 30 % of the way (normalised lerp).
  const glm::quat expected = glm::normalize(before * 0.7f + goal * 0.3f);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(model->transform().rotation(), expected)), 1, 1e-5);
  Walk(60);
  EXPECT_NEAR(std::abs(glm::dot(model->transform().rotation(), goal)), 1, 1e-5);
}

TEST_F(CharacterMovementTest, ZeroInputMovesNothingAndKeepsTheHeading) {
  const glm::quat heading = platform::Euler({0, 45, 0});
  model->transform().SetRotation(heading);
  Steer({0, 0});
  EXPECT_EQ(Walk(10), glm::vec3(0));
  EXPECT_NEAR(std::abs(glm::dot(model->transform().rotation(), heading)), 1, 1e-6);
}

TEST_F(CharacterMovementTest, TheWalkingSpeedIsReadEveryStep) {
  Steer({1, 0});
  Walk(5);
  // Five steps have already run at the old speed, so a value cached at the start would give 6
  // here.
  movement->WalkSpeed(12);
  EXPECT_NEAR(Walk(50).x, 12, 1e-3);
}

}  // namespace
