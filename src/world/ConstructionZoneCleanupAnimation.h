#pragma once
// ConstructionZoneCleanupAnimation: the last stage of a site: the
// construction zone flattens (local Y scale to 0 over kDuration) and is
// hidden; then the stage is done. Complete sets its scale to 0 on all axes
// and hides it.
#include "platform/object.h"
#include "world/ControllerAnimation.h"

namespace oreworks {

class ConstructionZoneCleanupAnimation : public ControllerAnimation {
 public:
  static constexpr float kDuration = 0.3f;  // tween-clock seconds

  platform::Ref<platform::GameObject> constructionZone;

  void Animate(BuildAnimator& build, DoneCallback doneCallback) override;
  void Complete(BuildAnimator& build) override;
};

}  // namespace oreworks
