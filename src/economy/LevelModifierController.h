#pragma once
// LevelModifierController: a modifier whose value grows with the player level
// of the level manager (IdleManager). The level manager's own level modifier
// gives the XP needed to complete each level.
//
// It follows the level within one frame through the per-frame validation; it
// needs no event from LevelUp. It marks itself dirty on the level manager's
// onInvalidate, linked at creation (the manager is created first, at
// execution order -1000).
#include <string_view>

#include "economy/EventLink.h"
#include "economy/ModifierController.h"

namespace IdleFramework {

class LevelModifierController : public ModifierController {
 public:
  // --- configuration (scene) ---
  ModifierType type = ModifierType::Multiply;             // how Apply combines the value with the input
  float baseModifier = 1;                                 // value at level 0
  IncreaseMethod increaseMethod = IncreaseMethod::Value;  // how the value grows per level
  float modifierIncrease = 0.1f;                          // step (Value) or per-level factor (Percent)
  float maxModifier = -1;                                 // cap; negative means none

  std::string_view EntityType() const override { return "LevelModifier"; }

  ModifierType Type() const { return type; }
  float BaseModifier() const { return baseModifier; }
  void BaseModifier(float value) { SetProperty(baseModifier, value); }
  float ModifierIncrease() const { return modifierIncrease; }
  void ModifierIncrease(float value) { SetProperty(modifierIncrease, value); }
  float MaxModifier() const { return maxModifier; }
  void MaxModifier(float value) { SetProperty(maxModifier, value); }

  float CurrentModifier() const override { return currentModifier_; }
  float Apply(float value) const override { return Combine(type, currentModifier_, value); }
  // False until the first validation, while CurrentModifier still holds its
  // construction value 0 (the level manager then counts no XP).
  bool Validated() const { return validated_; }

  void Awake() override;     // links SetDirty to the level manager's onInvalidate
  void Validate() override;  // recomputes from the manager's level (0 without a manager), then the base

 private:
  float currentModifier_ = 0;
  bool validated_ = false;
  PowCache pow_;
  EventLink<> managerLink_;
};

}  // namespace IdleFramework
