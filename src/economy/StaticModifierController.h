#pragma once
// StaticModifierController: a fixed factor or addend set in the scene. It has
// no validation of its own; the base cycle only fires onInvalidate. With the
// defaults (1, Multiply) it leaves every input unchanged.
#include <string_view>

#include "economy/ModifierController.h"

namespace IdleFramework {

class StaticModifierController : public ModifierController {
 public:
  // --- configuration (scene) ---
  float modifier = 1;                          // the fixed value
  ModifierType type = ModifierType::Multiply;  // how Apply combines it with the input

  std::string_view EntityType() const override { return "StaticModifier"; }
  float CurrentModifier() const override { return modifier; }
  float Apply(float value) const override { return Combine(type, modifier, value); }
};

}  // namespace IdleFramework
