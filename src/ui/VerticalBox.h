#pragma once
// VerticalBox: its rect takes the preferred height of its object's other
// layout elements, keeping its width (see ContentBox).
#include "ui/ContentBox.h"

namespace oreworks {

class VerticalBox : public ContentBox {
 public:
  VerticalBox() : ContentBox(platform::Axis::Vertical) {}
};

}  // namespace oreworks
