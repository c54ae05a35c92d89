#pragma once
// ButtonStateBehaviour: normal and disabled looks that follow a button's
// interactable switch. Each frame, when the button's `interactable` differs
// from the state last applied, `normalState` is made active exactly while
// interactable and `disabledState` exactly while not (each only if set).
// The stored state starts false, so creation shows the disabled look until
// the first frame reads the button.
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {

class ButtonStateBehaviour : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Button> button;             // the button followed; required
  platform::Ref<platform::GameObject> normalState;    // shown while interactable; optional
  platform::Ref<platform::GameObject> disabledState;  // shown while not; optional

  bool interactable = false;  // the state last applied

  void Awake() override;   // applies the stored state
  void Update() override;  // follows the button (see above)

 private:
  void Apply();
};

}  // namespace oreworks
