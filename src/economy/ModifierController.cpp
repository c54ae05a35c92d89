/*
 * Computes a modifier's value at a level, by steps or by powers, then caps it.
 */
#include "economy/ModifierController.h"

#include <algorithm>

namespace IdleFramework {

float ModifierController::ValueAtLevel(IncreaseMethod method, float baseModifier, float modifierIncrease, int level,
                                       float maxModifier, PowCache& pow) {
  const float l = float(level);
  float value = 0;
  if (method == IncreaseMethod::Percent)
    value = baseModifier * pow.Pow(modifierIncrease, l);
  else if (method == IncreaseMethod::Value)
    value = baseModifier + modifierIncrease * l;
  // Base 1, step 0.1 and cap 1.5 at level 8 give 1.8, cut to 1.5.
  if (maxModifier >= 0) value = std::min(value, maxModifier);
  return value;
}

}  // namespace IdleFramework
