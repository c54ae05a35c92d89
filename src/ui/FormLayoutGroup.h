#pragma once
// FormLayoutGroup: lays its children out as a two-column form, label, value,
// label, value, ... With n laid-out children there are ceil(n / 2) rows; an
// odd last child is a label alone in its row.
//
// With W the group's width and H = W - left - right padding (the inner width):
// | child k | x                                               | width                                  |
// |---------|-------------------------------------------------|----------------------------------------|
// | even    | left padding                                    | H × labelWidth                         |
// | odd     | left padding + H × (labelWidth + horizontalGap) | H × (1 − labelWidth − horizontalGap)   |
// Row r = floor(k / 2) has its top edge r × (b + verticalGap) below the top
// padding, b being the largest preferred height among the children, and
// every child is b high. The group reports, as its min, preferred and
// flexible height, top + bottom padding + rows × h + verticalGap × (rows − 1),
// h being the largest current height among the children; it reports no width.
#include "platform/ui.h"

namespace oreworks {

class FormLayoutGroup : public platform::LayoutGroup {
 public:
  platform::LayoutInput<float> labelWidth{this, 0.3f};     // fraction of the inner width
  platform::LayoutInput<float> horizontalGap{this, 0.1f};  // fraction of the inner width
  platform::LayoutInput<float> verticalGap{this, 0};       // units between rows

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { Place(); }
  void SetLayoutVertical() override { Place(); }

  float minWidth() const override { return -1; }
  float preferredWidth() const override { return -1; }
  float flexibleWidth() const override { return -1; }

 private:
  void Place();
};

}  // namespace oreworks
