/*
 * Turns a press that begins outside the UI into a smoothed steering value and draws the stick that
 * shows it. Update runs in a fixed order: the pointer sets delta, delta gives rawInput, movement
 * eases toward that, and drawing comes last so it shows this frame's result. The two static
 * functions keep no state themselves; the smoothing speed is held in velocity between frames.
 */
#include "player/TouchJoystick.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/ui.h"
#include "player/GuiRaycast.h"

namespace oreworks {

glm::vec2 TouchJoystick::ClampInput(glm::vec2 delta, float radius) {
  glm::vec2 d = glm::clamp(delta, glm::vec2(-radius), glm::vec2(radius));
  const float length = glm::length(d);
  // The axes are clamped before the length, so a long drag can change direction: with radius 500,
  // (1000, 500) becomes (500, 500), is shortened to about (354, 354) and returns about (0.71,
  // 0.71).
  if (length > radius) d *= radius / length;
  return d / radius;
}

glm::vec2 TouchJoystick::SmoothDamp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime,
                                    float deltaTime) {
  const float t = std::max(0.0001f, smoothTime);
  const float omega = 2.f / t;
  const float x = omega * deltaTime;
  // Approximates exp(-x) and stays at or below 1 for x >= 0, so a long frame does not make the
  // step diverge.
  const float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const glm::vec2 change = current - target;
  const glm::vec2 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * k;
  glm::vec2 output = target + (change + temp) * k;
  // Positive when output lies beyond target as seen from current; clearing the velocity as well
  // keeps the next step from carrying on past it.
  if (glm::dot(target - current, output - target) > 0) {  // overshot
    output = target;
    velocity = {0, 0};
  }
  return output;
}

void TouchJoystick::Start() {
  Component::Start();
  joystick->Sync();  // the Transform of an overlay element sits at its pivot in screen pixels
  const glm::vec3 p = joystick->gameObject().transform().position();
  downPos = {p.x, p.y};
}

void TouchJoystick::Update() {
  Component::Update();
  ReadPointer();
  rawInput = ClampInput(delta, radius);
  movement = SmoothDamp(movement, rawInput, velocity, smoothing, time().deltaTime);
  Draw();
}

void TouchJoystick::ReadPointer() {
  const platform::Input& in = input();
  const glm::vec2 p = in.PointerPosition();
  if (!down) {
    // A press that starts over the UI stays ignored even if it is dragged off, since only the
    // frame of the press can set down.
    if (!in.GetPointerDown() || GuiRaycast::PointOverGui(p, platform::LayerMask::Of({"UI"}))) return;
    down = true;
    delta = {0, 0};
    downPos = p;
    // A tap folded into one frame (press and release) must not leave the
    // press open: the next drag would steer from this stale point.
    if (in.GetPointerUp()) down = false;
    return;
  }
  if (in.GetPointerUp()) {
    down = false;
    delta = {0, 0};
    return;
  }
  if (in.GetPointer()) delta = p - downPos;
}

void TouchJoystick::Draw() {
  if (platform::RectTransform* parent = joystick->parentRect()) {
    glm::vec2 local{0, 0};
    // If the conversion fails, the joystick keeps its previous place.
    if (platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, downPos, local))
      joystick->SetAnchoredPosition(local);
  }
  ring->SetSizeWithCurrentAnchors(platform::Axis::Horizontal, 2 * radius);
  ring->SetSizeWithCurrentAnchors(platform::Axis::Vertical, 2 * radius);
  thumbstick->SetAnchoredPosition(radius * movement);
}

}  // namespace oreworks
