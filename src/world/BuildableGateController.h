#pragma once
// BuildableGateController: shows a locked or an unlocked variant of
// something according to a BuildableController's state: `lockedState` while
// it is not Ready, `unlockedState` once it is. Applied on creation, when
// enabled, and whenever the followed state changes (polled each frame).
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildableController;

class BuildableGateController : public platform::Component {
 public:
  platform::Ref<BuildableController> controller;      // the object followed
  platform::Ref<platform::GameObject> lockedState;    // shown while not Ready
  platform::Ref<platform::GameObject> unlockedState;  // shown while Ready
  bool unlocked = false;                              // the state last applied

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Apply();
};

}  // namespace oreworks
