/*
 * Moves the joystick's alpha linearly toward 1 or 0 each frame, depending on whether the stick is
 * held.
 */
#include "player/JoystickFade.h"

#include <algorithm>

#include "platform/ui.h"
#include "player/TouchJoystick.h"

namespace oreworks {

void JoystickFade::Awake() {
  Component::Awake();
  if (platform::CanvasGroup* g = group.Get()) g->alpha = 0;
}

void JoystickFade::LateUpdate() {
  Component::LateUpdate();
  platform::CanvasGroup* g = group.Get();
  const TouchJoystick* stick = joystick.Get();
  if (!g || !stick) return;
  const float dt = time().unscaledDeltaTime;
  const float target = stick->down ? 1.f : 0.f;
  const float seconds = stick->down ? fadeInSeconds : fadeOutSeconds;
  // A 0.035 s frame of a 0.35 s fade moves alpha by 0.1; a duration of zero or less covers the
  // whole range in one frame.
  const float step = seconds > 0 ? dt / seconds : 1.f;
  const float alpha = g->alpha < target ? std::min(target, g->alpha + step) : std::max(target, g->alpha - step);
  if (alpha != g->alpha) g->alpha = alpha;
}

}  // namespace oreworks
