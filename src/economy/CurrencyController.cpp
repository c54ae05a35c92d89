#include "economy/CurrencyController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/StoredValues.h"
#include "platform/prefs.h"

namespace IdleFramework {

namespace {
constexpr std::string_view kAmmountSuffix = "_ammount";
}

void CurrencyController::AddAmmount(float value) {
  // A broken step, cheat or setting must not turn the stored amount into NaN,
  // and a sum beyond the float range saturates at the largest float.
  if (!std::isfinite(value)) return;
  const float sum = ammount + value;
  if (std::isfinite(sum))
    Ammount(sum);
  else if (sum > 0)
    Ammount(std::numeric_limits<float>::max());
  SaveState();
}

void CurrencyController::SetAmmount(float value) {
  Ammount(value);
  SaveState();
}

bool CurrencyController::TryRemoveAmmount(float value) {
  // NaN would pass the test below and clear the amount; a negative value would pay the player.
  if (!std::isfinite(value) || value < 0) return false;
  const float rest = ammount - value;
  if (rest < 0) return false;
  Ammount(std::max(0.f, rest));
  SaveState();
  return true;
}

void CurrencyController::LoadState() {
  if (ammount != -1) return;
  ammount = StoredFloat(prefs(), key_.Of(prefix, kAmmountSuffix), 0, 0, std::numeric_limits<float>::max());
}

void CurrencyController::SaveState() { prefs().SetFloat(key_.Of(prefix, kAmmountSuffix), ammount); }

void CurrencyController::Awake() {
  IdleEntityController::Awake();
  LoadState();
}

void CurrencyController::Validate() {
  currentAmmount_ = ammount;
  IdleEntityController::Validate();
}

}  // namespace IdleFramework
