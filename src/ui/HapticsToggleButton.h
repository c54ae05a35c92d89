#pragma once
// HapticsToggleButton: switches haptic feedback on and off. The choice lives
// in the haptics manager, which stores it under "haptics_enabled", so it
// survives restarts. Applying shows `toggleOn` and `iconOn` exactly while on
// and `toggleOff` and `iconOff` exactly while off (each image by its enabled
// switch, each only if set).
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/ButtonAction.h"

namespace oreworks {

class HapticsToggleButton : public ButtonAction {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Image> toggleOn;
  platform::Ref<platform::Image> toggleOff;
  platform::Ref<platform::Image> iconOn;
  platform::Ref<platform::Image> iconOff;

  bool isOn = false;  // the state shown

  // Registers the click (ButtonAction), then takes the haptics manager's
  // HapticsEnabled and applies it. Without a haptics manager (after the
  // application quit) the shown state stays.
  void OnEnable() override;
  // Flips isOn, writes it to the haptics manager's HapticsEnabled, applies.
  void Execute() override;

 private:
  void Apply();
};

}  // namespace oreworks
