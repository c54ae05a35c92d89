#pragma once
// HorizontalBox: its rect takes the preferred width of its object's other
// layout elements, keeping its height (see ContentBox).
#include "ui/ContentBox.h"

namespace oreworks {

class HorizontalBox : public ContentBox {
 public:
  HorizontalBox() : ContentBox(platform::Axis::Horizontal) {}
};

}  // namespace oreworks
