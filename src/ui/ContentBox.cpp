/*
 * Resizes the box's rect during the layout pass of its own axis, and asks for a new pass when
 * something else changes the size. The last driven size is what tells the two cases apart.
 */
#include "ui/ContentBox.h"

namespace oreworks {

using platform::Axis;

platform::RectTransform& ContentBox::Rect() {
  if (!m_Rect) m_Rect = &rectTransform();
  return *m_Rect;
}

void ContentBox::OnEnable() {
  UIBehaviour::OnEnable();
  if (isActiveAndEnabled()) platform::LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void ContentBox::OnDisable() {
  UIBehaviour::OnDisable();
  m_Tracker.Clear();
  lastDriven_ = -1;
  platform::LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void ContentBox::OnRectTransformDimensionsChange() {
  if (!isActiveAndEnabled()) return;
  const glm::vec2 size = Rect().size();
  if ((axis_ == Axis::Horizontal ? size.x : size.y) == lastDriven_) return;  // our own resize
  platform::LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void ContentBox::CalculateLayoutInputHorizontal() {
  // Cleared here for both kinds of box; a vertical one adds its entry back in its own pass.
  m_Tracker.Clear();
  if (axis_ == Axis::Horizontal) Drive();
}

void ContentBox::CalculateLayoutInputVertical() {
  if (axis_ == Axis::Vertical) Drive();
}

void ContentBox::Drive() {
  platform::RectTransform& rect = Rect();
  m_Tracker.Add(this, &rect, axis_ == Axis::Horizontal ? platform::kDrivenSizeDeltaX : platform::kDrivenSizeDeltaY);
  // Stored before the resize, so that a dimensions callback raised by it already finds the
  // matching value.
  lastDriven_ = platform::LayoutUtility::GetPreferredSize(rect, axis_);
  rect.SetSizeWithCurrentAnchors(axis_, lastDriven_);
}

}  // namespace oreworks
