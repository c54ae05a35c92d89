#pragma once
// CharacterMovement: walks the character capsule from the joystick's
// smoothed input once per physics step and turns the model toward the
// direction of travel. Its frame update does nothing.
//
// Each physics step (h, v = the joystick's Horizontal, Vertical):
//   factor = 0.7071 when h != 0, v != 0 and m_LimitDiagonalSpeed, else 1
//   (on top of the joystick's own length limit of 1: a full diagonal drag
//   walks at 0.7071 of the walking speed);
//   m_MoveDirection = own transform's local (h·factor, 0, v·factor) in world
//   space × m_WalkSpeed; the capsule moves by m_MoveDirection × the step.
//   No gravity. A non-zero direction turns the model 30 % of the way (nlerp)
//   toward looking along it with world up; zero input keeps the heading.
// Joystick x is the root's local x axis, joystick y its local z axis.
#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class CharacterController;
}

namespace oreworks {

class TouchJoystick;

class CharacterMovement : public platform::Component {
 public:
  static constexpr float kDiagonalFactor = 0.7071f;  // not exactly 1/sqrt(2), by design
  static constexpr float kTurnFactor = 0.3f;         // share of the remaining turn per step

  // --- configuration (scene) ---
  float m_WalkSpeed = 6;                          // world units per second; overwritten every frame by PlayerController
  bool m_LimitDiagonalSpeed = true;               // scale the input by 0.7071 when both axes are non-zero
  platform::Ref<platform::GameObject> character;  // the model that turns to face the travel direction

  // --- state (found on the same object before the first frame) ---
  glm::vec3 m_MoveDirection{0, 0, 0};  // last movement velocity, world units per second
  platform::Ref<platform::CharacterController> m_Controller;
  platform::Ref<TouchJoystick> touchJoystick;
  float m_Speed = 0;  // speed of the current step, copied from m_WalkSpeed

  float WalkSpeed() const { return m_WalkSpeed; }
  void WalkSpeed(float value) { m_WalkSpeed = value; }

  void Start() override;
  void FixedUpdate() override;

 private:
  void TurnModel();
};

}  // namespace oreworks
