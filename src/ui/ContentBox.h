#pragma once
// ContentBox: the shared body of HorizontalBox and VerticalBox, a layout
// element that sizes its own rect, along one axis, to the preferred size the
// other layout elements on its object report (text, images, groups). It
// reports 0 for every size itself, so it never changes what the others say.
//
// | moment                          | what happens                                         |
// |---------------------------------|------------------------------------------------------|
// | enabled, or its rect resized    | (while active) a layout rebuild of its rect is asked |
// | disabled                        | forgets the driven size, asks for a rebuild          |
// | input pass of its axis          | drives its size: width (or height) = preferred size  |
// | input pass of the other axis    | forgets nothing more, drives nothing                 |
// A resize made by its own pass asks for no further rebuild, so a box whose
// content depends on its size settles instead of asking again every round.
#include "platform/ui.h"

namespace oreworks {

class ContentBox : public platform::UIBehaviour, public platform::ILayoutElement {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  float minWidth() const override { return 0; }
  float preferredWidth() const override { return 0; }
  float flexibleWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override { return 0; }
  float flexibleHeight() const override { return 0; }
  int layoutPriority() const override { return 0; }

 protected:
  explicit ContentBox(platform::Axis axis) : axis_(axis) {}

 private:
  platform::RectTransform& Rect();
  void Drive();

  platform::Axis axis_;
  platform::Ref<platform::RectTransform> m_Rect;  // looked up on first use
  platform::DrivenRectTransformTracker m_Tracker;
  float lastDriven_ = -1;  // the size this box last gave its rect, units
};

}  // namespace oreworks
