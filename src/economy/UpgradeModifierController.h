#pragma once
// UpgradeModifierController: turns an upgrade's level into a modifier value
// (walking and mining speed, ore per hit, worker speed, storage capacity,
// game speed). It can stay locked together with its upgrade.
//
// Validation, in order:
// 1. Unlocked = the upgrade's Unlocked when unlocksWithUpgrade (locked when
//    no upgrade is set), otherwise true.
// 2. L = the upgrade's CurrentRelativeLevel when useRelativeLevel and the
//    upgrade inherits levels, otherwise its CurrentLevel; 1 without an upgrade.
// 3. The level curve (Percent: base × increase^L — the increase is the factor
//    itself, unlike the upgrade price curve's 1 + increase; Value: base +
//    increase × L), capped at maxModifier when that is 0 or above.
// CurrentModifier is computed whatever the lock; only Apply honours it.
//
// Link, made at creation: SetDirty on the upgrade's onInvalidate.
#include <string_view>

#include "economy/EventLink.h"
#include "economy/ModifierController.h"

namespace IdleFramework {

class UpgradeController;

class UpgradeModifierController : public ModifierController {
 public:
  // --- configuration (scene) ---
  platform::Ref<UpgradeController> upgrade;               // the upgrade whose level drives the value
  ModifierType type = ModifierType::Multiply;             // how Apply combines the value with the input
  bool useRelativeLevel = false;                          // use the upgrade's own level when it inherits levels
  float baseModifier = 1;                                 // value at level 0
  IncreaseMethod increaseMethod = IncreaseMethod::Value;  // how the value grows per level
  float modifierIncrease = 0.1f;                          // step (Value) or per-level factor (Percent)
  float maxModifier = -1;                                 // cap; negative means none
  bool unlocksWithUpgrade = false;                        // locked while its upgrade is locked

  std::string_view EntityType() const override { return "UpgradeModifier"; }

  ModifierType Type() const { return type; }
  float BaseModifier() const { return baseModifier; }
  void BaseModifier(float value) { SetProperty(baseModifier, value); }
  float ModifierIncrease() const { return modifierIncrease; }
  void ModifierIncrease(float value) { SetProperty(modifierIncrease, value); }
  float MaxModifier() const { return maxModifier; }
  void MaxModifier(float value) { SetProperty(maxModifier, value); }
  bool Unlocked() const { return unlocked_; }  // validated; false until the first validation
  // False until the first validation, while CurrentModifier still holds its
  // construction value 0 (on the very first frame for readers that run
  // before the modifier, like the level manager).
  bool Validated() const { return validated_; }

  float CurrentModifier() const override { return currentModifier_; }
  // The input unchanged while locked; otherwise combined with CurrentModifier.
  float Apply(float value) const override { return unlocked_ ? Combine(type, currentModifier_, value) : value; }

  void Awake() override;     // links SetDirty to the upgrade's onInvalidate
  void Validate() override;  // the steps above, then the base validation

 private:
  bool unlocked_ = false;
  bool validated_ = false;
  float currentModifier_ = 0;
  PowCache pow_;
  EventLink<> upgradeLink_;
};

}  // namespace IdleFramework
