#pragma once
// How a level-driven value grows: shared by products, level and upgrade
// modifiers and upgrade prices.

namespace IdleFramework {

enum class IncreaseMethod {
  Value = 0,    // add a fixed step per level
  Percent = 1,  // multiply per level
};

}  // namespace IdleFramework
