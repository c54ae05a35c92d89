#pragma once
// UnlockableButtonBehaviour: locked and unlocked looks of a button. Applying
// makes `lockedState` active exactly while locked and `unlockedState` exactly
// while not. The upgrade buttons pass their Locked property through to the
// behaviour on their own object.
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class UnlockableButtonBehaviour : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> lockedState;    // shown while locked
  platform::Ref<platform::GameObject> unlockedState;  // shown while unlocked
  bool locked = false;

  bool Locked() const { return locked; }
  void Locked(bool value);  // a new value is stored and applied; the same value does nothing

  void Awake() override;  // applies the configured state

 private:
  void Apply();
};

}  // namespace oreworks
