/*
 * Carries the toggle's state to and from the haptics manager; without a manager, Read leaves `on`
 * as the caller set it.
 */
#include "ui/HapticsToggleButton.h"

#include "services/HapticsManager.h"

namespace oreworks {

void HapticsToggleButton::Read(bool& on) const {
  if (HapticsManager* haptics = HapticsManager::Instance()) on = haptics->HapticsEnabled();
}

void HapticsToggleButton::Write(bool on) {
  if (HapticsManager* haptics = HapticsManager::Instance()) haptics->HapticsEnabled(on);
}

}  // namespace oreworks
