#pragma once
// JoystickFade: shows the floating joystick only while it steers. The
// joystick's root carries a CanvasGroup; its alpha rises to 1 within
// fadeInSeconds when a steering press begins and falls to 0 over
// fadeOutSeconds after the release, so an idle joystick covers neither the
// HUD nor the price labels where the last press began. Frame-clock seconds
// (the game speed does not change them). Hidden at start.
#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class CanvasGroup;
}

namespace oreworks {

class TouchJoystick;

class JoystickFade : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<TouchJoystick> joystick;       // whose press is watched
  platform::Ref<platform::CanvasGroup> group;  // on the joystick's root element
  float fadeInSeconds = 0.08f;
  float fadeOutSeconds = 0.35f;

  void Awake() override;       // hidden (alpha 0)
  void LateUpdate() override;  // after the joystick read this frame's press
};

}  // namespace oreworks
