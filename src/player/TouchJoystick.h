#pragma once
// TouchJoystick: a floating on-screen joystick. Wherever a press begins
// outside the "UI" layer, the joystick is drawn there and the drag away from
// that point is the steering input: a two-axis value in [-1, 1] with length at
// most 1 (RawInput), smoothed by a critically damped step (Horizontal,
// Vertical). CharacterMovement reads the smoothed value every physics step.
//
// Each frame (p = pointer position, pixels, origin bottom left):
//   1. idle: a press this frame that is not over the UI starts a press
//      (down, delta = 0, downPos = p). A press released within the same
//      frame ends at once, so the next press starts afresh.
//   2. pressing: released -> idle, delta = 0; held -> delta = p - downPos.
//   3. rawInput = delta clamped per axis to ±radius, then to length radius,
//      divided by radius.
//   4. movement follows rawInput (smoothing time `smoothing`, carrying velocity).
//   5-7. joystick at downPos, ring 2·radius square, thumbstick at radius·movement.
// The joystick is never hidden; after a release it stays where the last press
// began while the thumbstick eases back to the centre. Its own images should
// not be raycast targets, or a press on the drawn ring would count as UI.
#include <glm/vec2.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class RectTransform;
}

namespace oreworks {

class TouchJoystick : public platform::Component {
 public:
  // --- configuration (scene) ---
  float radius = 500;      // largest counted drag (screen pixels); ring radius and knob travel (UI units)
  float smoothing = 0.9f;  // seconds; smoothing time of the output
  platform::Ref<platform::RectTransform> joystick;    // root element, moved to where the press began
  platform::Ref<platform::RectTransform> ring;        // resized to a 2·radius square
  platform::Ref<platform::RectTransform> thumbstick;  // the knob, at radius·movement inside the ring

  // --- state ---
  bool down = false;         // a steering press is in progress
  glm::vec2 downPos{0, 0};   // pixels; where the current or last press began
  glm::vec2 delta{0, 0};     // pixels; drag from downPos to the pointer
  glm::vec2 rawInput{0, 0};  // unsmoothed input, length <= 1
  glm::vec2 movement{0, 0};  // smoothed input
  glm::vec2 velocity{0, 0};  // carried by the smoothing between frames

  glm::vec2 RawInput() const { return rawInput; }
  float Horizontal() const { return movement.x; }
  float Vertical() const { return movement.y; }

  // The raw input for a drag of `delta` pixels (steps 3 above).
  static glm::vec2 ClampInput(glm::vec2 delta, float radius);
  // Critically damped step of `current` toward `target` (no speed limit);
  // never passes the target. Times in seconds.
  static glm::vec2 SmoothDamp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime,
                              float deltaTime);

  void Start() override;   // downPos = the joystick element's designed screen position
  void Update() override;  // steps 1-7

 private:
  void ReadPointer();
  void Draw();
};

}  // namespace oreworks
