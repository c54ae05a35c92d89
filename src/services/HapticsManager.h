#pragma once
// HapticsManager: plays haptic pulses unless the player switched them off,
// and remembers that choice under "haptics_enabled" (int, 1 on, 0 off;
// default 1). Reach it through Singleton: HapticsManager::Instance(), which
// may be null (skip the pulse then).
#include "services/ImpactFeedbackType.h"
#include "services/Singleton.h"

namespace oreworks {

class HapticsManager : public Singleton<HapticsManager> {
 public:
  bool HapticsEnabled() const { return hapticsEnabled; }
  // Stores the choice when it changes; the same value writes nothing.
  void HapticsEnabled(bool value);

  // Each plays one medium impact pulse while haptics are on; the kind is not
  // used. ButtonFeedback is for controls wired in the scene; DefaultFeedback
  // for currency gain/spend animations and railway rides.
  void ButtonFeedback();
  void ImpactFeedback(ImpactFeedbackType type);
  void DefaultFeedback();

  void Awake() override;  // reads the stored choice
  // Reads the stored choice again (after the store was wiped by a reset: on, the default).
  void ReadStoredChoice();

 private:
  void Play();
  bool hapticsEnabled = true;
};

}  // namespace oreworks
