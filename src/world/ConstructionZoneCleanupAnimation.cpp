/*
 * Flattens the construction zone with a tween and then hides it, or jumps straight to that end
 * state; only the animated path has a callback to report to.
 */
#include "world/ConstructionZoneCleanupAnimation.h"

#include "platform/tween.h"
#include "world/BuildAnimator.h"

namespace oreworks {

void ConstructionZoneCleanupAnimation::Animate(BuildAnimator& /*build*/, DoneCallback doneCallback) {
  platform::GameObject* zone = constructionZone.Get();
  if (!zone) {
    if (doneCallback) doneCallback();
    return;
  }
  // The tween outlives this call, so its callback keeps a Ref and looks the zone up again in case
  // it was destroyed meanwhile.
  platform::Ref<platform::GameObject> target = zone;
  platform::Tweens::ScaleY(zone->transform(), 0.f, kDuration).OnComplete([target, doneCallback] {
    if (platform::GameObject* go = target.Get()) go->SetActive(false);
    if (doneCallback) doneCallback();
  });
}

void ConstructionZoneCleanupAnimation::Complete(BuildAnimator& /*build*/) {
  platform::GameObject* zone = constructionZone.Get();
  if (!zone) return;
  zone->transform().SetLocalScale(glm::vec3(0));
  zone->SetActive(false);
}

}  // namespace oreworks
