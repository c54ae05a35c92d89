#pragma once
// AdaptivePanel: keeps a panel that must not cover the middle of the screen
// (where the player stands) readable on every screen shape. On a tall screen
// it sits at the bottom centre, on a wide one at the right edge (vertically
// centred); in both it is scaled down, never up, so it fits within
// maxShare of the parent's width and height, `margin` units from the edge.
// With `centred` (a modal popup over a dim backdrop) it stays in the middle
// and is only scaled down to fit. Lives on the panel; its parent is the
// full-screen overlay.
#include <glm/vec2.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class AdaptivePanel : public platform::Component {
 public:
  float margin = 24;                    // canvas units from the screen edge
  glm::vec2 maxShare{0.96f, 0.5f};      // tall screens: of the parent's width and height
  glm::vec2 maxShareWide{0.5f, 0.96f};  // wide screens
  bool centred = false;                 // stays centred; maxShareCentred of the parent on every screen
  glm::vec2 maxShareCentred{0.96f, 0.96f};

  void LateUpdate() override;  // places and scales the panel when the parent's size changed

 private:
  glm::vec2 seenParent_{-1, -1};
};

}  // namespace oreworks
