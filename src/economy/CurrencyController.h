#pragma once
// CurrencyController: a currency (money, coal, copper ore, iron ore) with an
// amount kept in the preference store under `prefix` + "_ammount" (float).
//
// Two amounts: `ammount` is the raw value that every change writes at once;
// CurrentAmmount is its copy made at each validation (at the latest on the
// next frame). Displays and most checks read CurrentAmmount, so right after a
// gain it may still show the old value within the same frame.
#include <string>
#include <string_view>

#include "economy/IdleEntityController.h"
#include "economy/PrefKey.h"
#include "platform/sprites.h"

namespace IdleFramework {

class CurrencyController : public IdleEntityController {
 public:
  // --- configuration (scene) ---
  std::string title;      // display name (HUD, onboarding labels)
  platform::Sprite icon;  // display icon
  float ammount = -1;     // amount held; -1 at creation means "take the stored amount" (LoadState)

  std::string_view EntityType() const override { return "Currency"; }

  const std::string& Title() const { return title; }
  const platform::Sprite& Icon() const { return icon; }
  float Ammount() const { return ammount; }
  // Writes the raw amount and marks dirty on a real change; stores nothing,
  // so writers that use it directly (trade transfers) call SaveState after.
  void Ammount(float value) { SetProperty(ammount, value); }
  float CurrentAmmount() const { return currentAmmount_; }  // amount at the last validation

  // Amount + value, then stored. No bound below: a negative value can take
  // the amount below 0. A value that is not finite (NaN, infinite) changes
  // and stores nothing; a sum beyond the float range stays at the largest
  // float.
  void AddAmmount(float value);
  // Amount ← value, then stored.
  void SetAmmount(float value);
  // When value is negative or not finite, or amount − value is below 0:
  // false, nothing changed or stored. Otherwise amount ← max(0, amount −
  // value), stored, true (removing the whole amount succeeds and leaves 0).
  // Tests the raw amount, not the validated one.
  bool TryRemoveAmmount(float value);

  // When `ammount` is -1: takes the stored amount (0 when absent, or when it
  // is not finite or negative: see StoredValues.h) without marking dirty. A scene value other than -1 is kept and the
  // stored one ignored.
  void LoadState();
  void SaveState();  // stores `ammount` under prefix + "_ammount"

  void Awake() override;     // LoadState
  void Validate() override;  // CurrentAmmount ← ammount, then the base validation

 private:
  float currentAmmount_ = 0;
  PrefKey key_;
};

}  // namespace IdleFramework
