#pragma once
// ModifierController: the contract of every modifier, an entity that turns
// a plain quantity into the one the game uses (walking speed, ore per hit, a
// price, the XP a level needs).
//
// Consumers use Apply for quantities and CurrentModifier for factors
// (animation speeds, game speed). Only Apply honours a locked upgrade
// modifier, which passes its input through unchanged; CurrentModifier
// reports the full value whatever the lock.
#include <string_view>

#include "economy/IdleEntityController.h"
#include "economy/IncreaseMethod.h"
#include "economy/ModifierType.h"
#include "economy/PowCache.h"

namespace IdleFramework {

class ModifierController : public IdleEntityController {
 public:
  std::string_view EntityType() const override { return "Modifier"; }

  virtual float CurrentModifier() const { return 0; }  // the validated value; concrete modifiers override
  virtual float Apply(float value) const = 0;          // `value` transformed by the modifier

 protected:
  // value × input for Multiply, value + input for Add.
  static float Combine(ModifierType type, float modifier, float value) {
    return type == ModifierType::Add ? modifier + value : modifier * value;
  }
  // The level curve of level and upgrade modifiers, in 32-bit floats:
  // Percent gives base × increase^level (increase is the factor itself: 1.1
  // is ten per cent more per level), Value gives base + increase × level, any
  // other method 0. A cap of 0 or above limits the result to at most the cap.
  // `pow` is the caller's own cache of the power.
  static float ValueAtLevel(IncreaseMethod method, float baseModifier, float modifierIncrease, int level,
                            float maxModifier, PowCache& pow);
};

}  // namespace IdleFramework
