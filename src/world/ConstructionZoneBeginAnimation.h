#pragma once
// ConstructionZoneBeginAnimation: the first stage of a site: the dirt piles
// shrink to nothing (uniform scale to 0 over kDuration, all together); the
// stage is done when the last one has. Complete sets them to scale 0.
#include <vector>

#include "platform/object.h"
#include "world/ControllerAnimation.h"

namespace oreworks {

class ConstructionZoneBeginAnimation : public ControllerAnimation {
 public:
  static constexpr float kDuration = 0.3f;  // tween-clock seconds

  std::vector<platform::Ref<platform::GameObject>> dirt;  // the dirt piles

  void Animate(BuildAnimator& build, DoneCallback doneCallback) override;
  void Complete(BuildAnimator& build) override;
};

}  // namespace oreworks
