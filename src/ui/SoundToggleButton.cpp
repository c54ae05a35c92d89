/*
 * Connects the toggle base to the sound manager; without a manager, a read leaves `on` unchanged
 * and a write is dropped.
 */
#include "ui/SoundToggleButton.h"

#include "services/SoundManager.h"

namespace oreworks {

void SoundToggleButton::Read(bool& on) const {
  if (SoundManager* sound = SoundManager::Instance()) on = sound->SoundEnabled();
}

void SoundToggleButton::Write(bool on) {
  if (SoundManager* sound = SoundManager::Instance()) sound->SoundEnabled(on);
}

}  // namespace oreworks
