/*
 * Scales the backpack model linearly with how full it is, at once or through a tween.
 */
#include "player/BackpackController.h"

#include <algorithm>

namespace oreworks {

void BackpackController::UpdateBackpack(float ammount, bool instant) {
  ammount = std::clamp(ammount, 0.f, backpackMaxAmmount);
  const float scale = backpackMinScale + (ammount / backpackMaxAmmount) * (backpackMaxScale - backpackMinScale);
  platform::Transform& model = backpack->transform();
  // A tween left running would overwrite the new scale.
  scaleTween_.Kill();
  if (instant) {
    model.SetLocalScale(glm::vec3(scale));
    return;
  }
  scaleTween_ = platform::Tweens::Scale(model, scale, kScaleDuration);
}

}  // namespace oreworks
