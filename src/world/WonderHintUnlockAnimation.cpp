/*
 * Restarts a vertical pop on each enable: it kills tweens on the transform, flattens it, then
 * queues two Y tweens in order.
 */
#include "world/WonderHintUnlockAnimation.h"

#include "platform/tween.h"

namespace oreworks {

void WonderHintUnlockAnimation::OnEnable() {
  Component::OnEnable();
  platform::Transform& t = transform();
  platform::Tweens::Kill(t);
  t.SetLocalScale({1, 0, 1});
  platform::Tweens::Sequence()
      .Append(platform::Tweens::ScaleY(t, 1.2f, 0.4f))
      .Append(platform::Tweens::ScaleY(t, 1.f, 0.15f))
      .SetLink(&gameObject());
}

}  // namespace oreworks
