#pragma once
// ScreenSizedLabel: keeps a world label (a tile's price) one size on the
// screen and inside it. After each frame's camera move the label's object is
// scaled so its letters are emShare of the screen's shorter side high
// whatever their distance (a near price no longer dwarfs a far one), and a
// label that reaches over an edge of the screen is slid back inside it,
// `margin` pixels from the edge; one wholly off screen stays where it is.
// Children of the label (the price's coin) scale and move with it.
//
// Lives on the label's object beside its WorldText (faceCamera); the
// object's local position at Start is where it rests.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class ScreenSizedLabel : public platform::Component {
 public:
  float emShare = 0.06f;  // letter height (em) as a share of the screen's shorter side
  float margin = 6;       // pixels kept from the screen's edges
  float extentLeft = 0;   // local units the label's children reach left of the text (the coin)

  void Start() override;       // takes the rest position
  void LateUpdate() override;  // scale and place for the camera

 private:
  glm::vec3 rest_{0, 0, 0};
};

}  // namespace oreworks
