#pragma once
// How a modifier combines its value with the quantity it is applied to.

namespace IdleFramework {

enum class ModifierType {
  Multiply = 0,  // value × input
  Add = 1,       // value + input
};

}  // namespace IdleFramework
