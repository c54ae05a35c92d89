/*
 * Applies the unlocked flag to the track's content, calling SetActive only on a difference.
 */
#include "world/RailwaySegmentController.h"

#include "platform/spline.h"

namespace oreworks {

void RailwaySegmentController::Update() {
  Component::Update();
  if (platform::GameObject* c = content.Get(); c && c->activeSelf() != unlocked_) c->SetActive(unlocked_);
}

}  // namespace oreworks
