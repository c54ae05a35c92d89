#pragma once
// ControllerProxyAnimation: forwards Animate and Complete to the
// ControllerAnimation on the stage's own object (an animation that needs
// scene references). Init, Reset and Kill are not forwarded. A stage
// without a ControllerAnimation reports done at once when animated, so a
// site is never left waiting on it.
#include "world/BuildAnimation.h"

namespace oreworks {

class ControllerProxyAnimation : public BuildAnimation {
 public:
  void Animate(BuildAnimator& build, DoneCallback doneCallback) override;
  void Complete(BuildAnimator& build) override;
};

}  // namespace oreworks
