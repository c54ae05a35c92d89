#pragma once
// ControllerAnimation: a build-stage animation that needs references into
// the scene, so it is a component on the stage's own object, reached from
// the stage through a ControllerProxyAnimation. The same five operations as
// BuildAnimation, with the same meaning; the base versions do nothing.
#include "platform/scene.h"
#include "world/BuildAnimation.h"

namespace oreworks {

class ControllerAnimation : public platform::Component {
 public:
  using DoneCallback = BuildAnimation::DoneCallback;

  virtual void Init(BuildAnimator& /*build*/) {}
  virtual void Reset(BuildAnimator& /*build*/) {}
  virtual void Animate(BuildAnimator& /*build*/, DoneCallback /*doneCallback*/) {}
  virtual void Complete(BuildAnimator& /*build*/) {}
  virtual void Kill(BuildAnimator& /*build*/) {}
};

}  // namespace oreworks
