/*
 * Refits the panel when its parent's size changes, choosing anchor and share from the parent's
 * shape.
 */
#include "ui/AdaptivePanel.h"

#include <algorithm>

#include "platform/ui.h"

namespace oreworks {

void AdaptivePanel::LateUpdate() {
  Component::LateUpdate();
  platform::Transform* parent = transform().parent();
  if (!parent) return;
  const glm::vec2 area = platform::RectTransform::Of(parent->gameObject()).size();
  if (area == seenParent_ || area.x <= 0 || area.y <= 0) return;
  seenParent_ = area;
  platform::RectTransform& panel = platform::RectTransform::Of(gameObject());
  const glm::vec2 size = panel.sizeDelta();
  const bool wide = area.x > area.y;
  const glm::vec2 share = centred ? maxShareCentred : wide ? maxShareWide : maxShare;
  // The smallest ratio wins, capped at 1. With the default shares and margin, a 1000 by 2000
  // parent and an 800 by 1200 panel give min(1, 936/800, 976/1200), about 0.81.
  const float scale = std::min(
      {1.f, (area.x * share.x - margin) / std::max(1.f, size.x), (area.y * share.y - margin) / std::max(1.f, size.y)});
  const glm::vec2 anchor = centred ? glm::vec2(0.5f) : wide ? glm::vec2(1, 0.5f) : glm::vec2(0.5f, 0);
  panel.SetAnchors(anchor, anchor);
  // With the pivot on the anchor, scaling shrinks the panel towards that point and leaves the
  // margin unscaled.
  panel.SetPivot(anchor);
  panel.SetAnchoredPosition(centred ? glm::vec2(0) : wide ? glm::vec2(-margin, 0) : glm::vec2(0, margin));
  panel.transform().SetLocalScale(glm::vec3(std::max(0.1f, scale)));
}

}  // namespace oreworks
