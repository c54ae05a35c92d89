/*
 * Copies the level manager's fast-forward state to the two groups each frame and blinks the badge
 * while it is on.
 */
#include "ui/FastForwardBadge.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

#include "economy/IdleManager.h"
#include "platform/ui.h"

namespace oreworks {

void FastForwardBadge::Awake() {
  Component::Awake();
  // The flag starts true, so this call gets past the early return and really hides both objects.
  Show(false);
}

void FastForwardBadge::Show(bool on) {
  if (on == showing_) return;
  showing_ = on;
  age_ = 0;
  for (platform::CanvasGroup* g : {badge.Get(), tint.Get()})
    if (g) g->gameObject().SetActive(on);
}

void FastForwardBadge::LateUpdate() {
  Component::LateUpdate();
  const IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  Show(levels && levels->FastForward());
  if (!showing_) return;
  age_ += time().unscaledDeltaTime;
  // Alpha swings 1.5 times a second between 1 and 0.5: 1 at age 0, 0.5 after a third of a second.
  if (platform::CanvasGroup* g = badge.Get())
    g->alpha = 0.75f + 0.25f * std::cos(age_ * 3 * glm::two_pi<float>() * 0.5f);
}

}  // namespace oreworks
