/*
 * Pairs children by index parity, even for labels and odd for values. The vertical input pass
 * reports a total from the children's current heights; Place then sets position and size on both
 * axes, and serves the horizontal and the vertical set pass alike.
 */
#include "ui/FormLayoutGroup.h"

#include <algorithm>

namespace oreworks {

using platform::Axis;

void FormLayoutGroup::CalculateLayoutInputHorizontal() { LayoutGroup::CalculateLayoutInputHorizontal(); }

void FormLayoutGroup::CalculateLayoutInputVertical() {
  const size_t n = rectChildren().size();
  // Rounds up so that a lone last label still gets a row: 5 children give (5 + 1) / 2 = 3 rows.
  const size_t rows = (n + 1) / 2;
  float h = 0;
  for (const platform::RectTransform* child : rectChildren()) h = std::max(h, child->size().y);
  float total = float(m_Padding->vertical()) + float(rows) * h;
  // `rows` is unsigned, so without the check an empty group would wrap 0 - 1 to a huge gap count.
  if (rows > 1) total += verticalGap * float(rows - 1);
  SetLayoutInputForAxis(total, total, total, Axis::Vertical);
}

void FormLayoutGroup::Place() {
  const float inner = rectTransform().size().x - float(m_Padding->horizontal());
  float b = 0;
  for (const platform::RectTransform* child : rectChildren())
    b = std::max(b, platform::LayoutUtility::GetPreferredHeight(*child));
  for (size_t k = 0; k < rectChildren().size(); ++k) {
    platform::RectTransform& child = *rectChildren()[k];
    const bool label = k % 2 == 0;
    // With an inner width of 200, labelWidth 0.3 and horizontalGap 0.1, a label is 60 wide and its
    // value starts 80 after the left padding, 120 wide.
    const float x = float(m_Padding->left) + (label ? 0.f : inner * (labelWidth + horizontalGap));
    const float width = label ? inner * labelWidth : inner * (1 - labelWidth - horizontalGap);
    const float row = float(k / 2);
    SetChildAlongAxis(child, Axis::Horizontal, x, width);
    SetChildAlongAxis(child, Axis::Vertical, float(m_Padding->top) + row * (b + verticalGap), b);
  }
}

}  // namespace oreworks
