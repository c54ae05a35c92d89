#include "economy/CurrencyController.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs.h"

namespace IdleFramework {

namespace {
constexpr std::string_view kAmmountSuffix = "_ammount";
}

void CurrencyController::AddAmmount(float value) {
  // A broken step, cheat or setting must not turn the stored amount into NaN.
  if (!std::isfinite(value)) return;
  Ammount(ammount + value);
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
  ammount = prefs().GetFloat(key_.Of(prefix, kAmmountSuffix), 0);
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
