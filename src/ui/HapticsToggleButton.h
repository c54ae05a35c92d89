#pragma once
// HapticsToggleButton: switches haptic feedback on and off. The choice lives
// in the haptics manager, which stores it under "haptics_enabled", so it
// survives restarts. Shows itself as ToggleButton does.
#include "ui/ToggleButton.h"

namespace oreworks {

class HapticsToggleButton : public ToggleButton {
 protected:
  // The haptics manager's HapticsEnabled; nothing without a manager.
  void Read(bool& on) const override;
  void Write(bool on) override;
};

}  // namespace oreworks
