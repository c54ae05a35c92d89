#pragma once
// FastForwardBadge: shows that the game runs fast while it does. While the
// level manager's FastForward is on, `badge` (a ">>" sign) and `tint` (a
// light wash over the screen's edges) are shown, the badge blinking softly;
// they hide in the frame fast-forward ends. Frame clock.
#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class CanvasGroup;
}

namespace oreworks {

class FastForwardBadge : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::CanvasGroup> badge;  // the ">>" sign
  platform::Ref<platform::CanvasGroup> tint;   // the screen wash; optional

  bool Showing() const { return showing_; }

  void Awake() override;       // hidden
  void LateUpdate() override;  // after TapToFastForward wrote this frame's state

 private:
  void Show(bool on);
  bool showing_ = true;
  float age_ = 0;
};

}  // namespace oreworks
