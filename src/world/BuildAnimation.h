#pragma once
// BuildAnimation: what one build stage (BuildAnimator) plays. A shared data
// asset: many stages may use the same animation, so anything it must
// remember per stage lives in that stage's data dictionary
// (BuildAnimator::SetAnimationData / GetAnimationData).
//
// | operation               | meaning                                                  |
// |-------------------------|----------------------------------------------------------|
// | Init(build)             | remember what it needs about the stage (once per stage)  |
// | Reset(build)            | show the stage as not yet built                          |
// | Animate(build, done)    | play; call `done` when the stage counts as done          |
// | Complete(build)         | show the stage as built, at once                         |
// | Kill(build)             | nothing in any animation; the stage never calls it       |
// The base versions do nothing.
#include <functional>

namespace oreworks {

class BuildAnimator;

class BuildAnimation {
 public:
  using DoneCallback = std::function<void()>;

  virtual ~BuildAnimation() = default;
  virtual void Init(BuildAnimator& /*build*/) {}
  virtual void Reset(BuildAnimator& /*build*/) {}
  virtual void Animate(BuildAnimator& /*build*/, DoneCallback /*doneCallback*/) {}
  virtual void Complete(BuildAnimator& /*build*/) {}
  virtual void Kill(BuildAnimator& /*build*/) {}
};

}  // namespace oreworks
