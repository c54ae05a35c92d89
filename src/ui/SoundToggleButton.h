#pragma once
// SoundToggleButton: switches sound on and off. The choice lives in the
// sound manager, which stores it under "sound_enabled", so it survives
// restarts. Shows itself as ToggleButton does.
#include "ui/ToggleButton.h"

namespace oreworks {

class SoundToggleButton : public ToggleButton {
 protected:
  // The sound manager's SoundEnabled; nothing without a manager.
  void Read(bool& on) const override;
  void Write(bool on) override;
};

}  // namespace oreworks
