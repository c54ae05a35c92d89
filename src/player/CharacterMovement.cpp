/*
 * Turns joystick input into capsule movement once per physics step. Start looks up the capsule and
 * the joystick on its own object, FixedUpdate stores the world velocity in m_MoveDirection, and
 * TurnModel reads that same field afterwards, so it must run last.
 */
#include "player/CharacterMovement.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics.h"
#include "player/TouchJoystick.h"

namespace oreworks {

namespace {

constexpr float kZeroDirectionSq = 1e-10f;  // squared length below which a direction counts as zero

// Normalised linear interpolation along the shorter arc.
glm::quat Nlerp(glm::quat from, glm::quat to, float t) {
  // A quaternion and its negative are the same rotation; flipping one keeps the blend on the
  // shorter arc and away from a near-zero sum that could not be normalised.
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

void CharacterMovement::Start() {
  Component::Start();
  m_Controller = GetComponent<platform::CharacterController>();
  touchJoystick = GetComponent<TouchJoystick>();
}

void CharacterMovement::FixedUpdate() {
  Component::FixedUpdate();
  const float h = touchJoystick->Horizontal();
  const float v = touchJoystick->Vertical();
  const float factor = (h != 0 && v != 0 && m_LimitDiagonalSpeed) ? kDiagonalFactor : 1.f;
  m_Speed = m_WalkSpeed;
  m_MoveDirection = transform().TransformDirection({h * factor, 0, v * factor}) * m_Speed;
  m_Controller->Move(m_MoveDirection * time().fixedDeltaTime);
  TurnModel();
}

void CharacterMovement::TurnModel() {
  // A zero direction has no heading to look along, so the model keeps its last one.
  if (glm::dot(m_MoveDirection, m_MoveDirection) < kZeroDirectionSq) return;
  platform::Transform& model = character->transform();
  model.SetRotation(Nlerp(model.rotation(), platform::LookRotation(m_MoveDirection, {0, 1, 0}), kTurnFactor));
}

}  // namespace oreworks
