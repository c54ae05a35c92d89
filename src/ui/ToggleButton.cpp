#include "ui/ToggleButton.h"

namespace oreworks {

namespace {
void Show(const platform::Ref<platform::Image>& image, bool shown) {
  if (platform::Image* i = image.Get()) i->SetEnabled(shown);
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
  Write(isOn);
  Apply();
}

void ToggleButton::Apply() {
  Show(toggleOn, isOn);
  Show(iconOn, isOn);
  Show(toggleOff, !isOn);
  Show(iconOff, !isOn);
}

}  // namespace oreworks
