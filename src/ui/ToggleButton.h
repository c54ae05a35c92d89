#pragma once
// ToggleButton: the base of the on/off switches of the settings popup. The
// choice itself lives elsewhere (a manager that stores it); the switch reads
// it when enabled and writes it on every click. Applying shows `toggleOn`
// and `iconOn` exactly while on and `toggleOff` and `iconOff` exactly while
// off, and the words `labelOn` / `labelOff` the same way (each by its
// enabled switch, each only if set), so both states read without colour.
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/ButtonAction.h"

namespace oreworks {

class ToggleButton : public ButtonAction {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Image> toggleOn;
  platform::Ref<platform::Image> toggleOff;
  platform::Ref<platform::Image> iconOn;
  platform::Ref<platform::Image> iconOff;
  platform::Ref<platform::Text> labelOn;   // "ON"
  platform::Ref<platform::Text> labelOff;  // "OFF"

  bool isOn = false;  // the state shown

  // Registers the click (ButtonAction), then reads the choice and applies it.
  // When the choice cannot be read (its manager is gone after the
  // application quit) the shown state stays.
  void OnEnable() override;
  // Flips isOn, writes it, applies.
  void Execute() override;

 protected:
  // The stored choice into `on`; leaves it alone when there is none to read.
  virtual void Read(bool& on) const = 0;
  virtual void Write(bool on) = 0;

 private:
  void Apply();
};

}  // namespace oreworks
