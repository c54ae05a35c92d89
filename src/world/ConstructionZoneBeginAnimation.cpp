/*
 * Shrinks the dirt piles in one shared sequence and reports the stage done from its end, leaving
 * the passed stage untouched.
 */
#include "world/ConstructionZoneBeginAnimation.h"

#include "platform/tween.h"
#include "world/BuildAnimator.h"

namespace oreworks {

void ConstructionZoneBeginAnimation::Animate(BuildAnimator& /*build*/, DoneCallback doneCallback) {
  platform::Sequence sequence = platform::Tweens::Sequence();
  // Each pile starts at 0, so five piles still take 0.3 s together; missing ones are skipped.
  for (const auto& pile : dirt)
    if (platform::GameObject* go = pile.Get())
      sequence.Insert(0, platform::Tweens::Scale(go->transform(), 0.f, kDuration));
  sequence.OnComplete([doneCallback] {
    if (doneCallback) doneCallback();
  });
  sequence.SetLink(&gameObject());
}

void ConstructionZoneBeginAnimation::Complete(BuildAnimator& /*build*/) {
  for (const auto& pile : dirt)
    if (platform::GameObject* go = pile.Get()) go->transform().SetLocalScale(glm::vec3(0));
}

}  // namespace oreworks
