/*
 * Keeps the shown on/off state in step with a stored choice that subclasses read and write.
 */
#include "ui/ToggleButton.h"

namespace oreworks {

namespace {
template <class Graphic>
void Show(const platform::Ref<Graphic>& graphic, bool shown) {
  if (Graphic* g = graphic.Get()) g->SetEnabled(shown);
}
}  // namespace

void ToggleButton::OnEnable() {
  ButtonAction::OnEnable();
  Read(isOn);
  Apply();
}

void ToggleButton::Execute() {
  ButtonAction::Execute();
  isOn = !isOn;
  // The choice is not read back after the write, so the graphics follow the click even if Write
  // stores nothing.
  Write(isOn);
  Apply();
}

void ToggleButton::Apply() {
  Show(toggleOn, isOn);
  Show(iconOn, isOn);
  Show(toggleOff, !isOn);
  Show(iconOff, !isOn);
  Show(labelOn, isOn);
  Show(labelOff, !isOn);
}

}  // namespace oreworks
