#include "ui/HapticsToggleButton.h"

#include "services/HapticsManager.h"

namespace oreworks {

namespace {
void Show(const platform::Ref<platform::Image>& image, bool shown) {
  if (platform::Image* i = image.Get()) i->SetEnabled(shown);
}
}  // namespace

void HapticsToggleButton::OnEnable() {
  ButtonAction::OnEnable();
  if (HapticsManager* haptics = HapticsManager::Instance()) isOn = haptics->HapticsEnabled();
  Apply();
}

void HapticsToggleButton::Execute() {
  ButtonAction::Execute();
  isOn = !isOn;
  if (HapticsManager* haptics = HapticsManager::Instance()) haptics->HapticsEnabled(isOn);
  Apply();
}

void HapticsToggleButton::Apply() {
  Show(toggleOn, isOn);
  Show(iconOn, isOn);
  Show(toggleOff, !isOn);
  Show(iconOff, !isOn);
}

}  // namespace oreworks
