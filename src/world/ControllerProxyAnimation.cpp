/*
 * Passes a stage's animate and complete calls to the ControllerAnimation found on the build
 * object, looked up anew at each call.
 */
#include "world/ControllerProxyAnimation.h"

#include "world/BuildAnimator.h"
#include "world/ControllerAnimation.h"

namespace oreworks {

void ControllerProxyAnimation::Animate(BuildAnimator& build, DoneCallback doneCallback) {
  // The callback moves into the target, which then decides when the stage is done.
  if (ControllerAnimation* target = build.GetComponent<ControllerAnimation>())
    target->Animate(build, std::move(doneCallback));
  else if (doneCallback)
    doneCallback();
}

void ControllerProxyAnimation::Complete(BuildAnimator& build) {
  if (ControllerAnimation* target = build.GetComponent<ControllerAnimation>()) target->Complete(build);
}

}  // namespace oreworks
