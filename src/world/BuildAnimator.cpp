/*
 * Guards a stage with three flags, so that it is initialised once and played once. Animate and
 * Complete both finish through AnimationDone.
 */
#include "world/BuildAnimator.h"

#include <string>

namespace oreworks {

void BuildAnimator::Init() {
  if (init) return;
  init = true;
  if (animation) animation->Init(*this);
}

void BuildAnimator::ResetAnimation() {
  if (animating || done || !animation) return;
  animation->Reset(*this);
}

void BuildAnimator::Animate() {
  if (animating || done) return;
  // Set before the animation starts, because it may report done at once and the callback is
  // ignored unless this is set.
  animating = true;
  Init();
  if (!animation) {
    AnimationDone();
    return;
  }
  // The callback checks a Ref instead of capturing this, since the animation may report back after
  // the stage is destroyed.
  platform::Ref<BuildAnimator> self = this;
  animation->Animate(*this, [self] {
    BuildAnimator* stage = self.Get();
    if (stage && stage->animating) stage->AnimationDone();
  });
}

void BuildAnimator::Complete() {
  if (animation) animation->Complete(*this);
  AnimationDone();
}

void BuildAnimator::AnimationDone() {
  animating = false;
  done = true;
  onAnimationDone.Invoke();
}

void BuildAnimator::WrongKind(std::string_view key) const {
  if (wrongKindLogged_) return;
  wrongKindLogged_ = true;
  platform::Log::Error("[BuildAnimator] " + gameObject().name() + ": animation data \"" + std::string(key) +
                       "\" holds another kind; using the default");
}

}  // namespace oreworks
