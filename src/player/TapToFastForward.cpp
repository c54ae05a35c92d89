#include "player/TapToFastForward.h"

#include <glm/geometric.hpp>

#include "economy/IdleManager.h"
#include "player/GuiRaycast.h"

namespace IdleFramework {

namespace {
constexpr float kSamePointSq = 1e-10f;  // pixels²: a release closer than this to the press is a tap
}

void TapToFastForward::Update() {
  Component::Update();
  const platform::Input& in = input();
  bool ff = in.GetKey(platform::Key::S);
  // Only a press, a release or a running tap time can change anything below,
  // so the UI is asked only then (a walk over the island costs no raycast).
  const bool counts = tapTimeout > 0 && (tapTime > 0 || in.GetPointerDown() || in.GetPointerUp());
  if (counts && !oreworks::GuiRaycast::PointOverGui(in.PointerPosition(), guiLayers)) {
    ff = ff || tapTime > 0;
    CountTap();
  }
  if (IdleManager* manager = IdleManager::Instance()) manager->FastForward(ff);
}

void TapToFastForward::CountTap() {
  const platform::Input& in = input();
  const glm::vec3 pointer{in.PointerPosition(), 0};
  const glm::vec3 moved = pointer - downPosition;
  if (in.GetPointerUp() && glm::dot(moved, moved) < kSamePointSq) {
    downPosition = {0, 0, 0};
    tapTime = tapTimeout;
    return;
  }
  if (in.GetPointerDown()) {
    downPosition = pointer;
    return;
  }
  if (tapTime > 0) tapTime -= time().deltaTime;
}

}  // namespace IdleFramework
