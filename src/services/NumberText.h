#pragma once
// Numbers in the general decimal form of the analytics names and log lines:
// integers plainly ("90"), other values rounded to seven significant digits
// with trailing zeros dropped and never an exponent ("660.0167", "0.5",
// "12345680"). Not finite: "NaN", "Infinity", "-Infinity".
#include <string>

namespace oreworks {

std::string GeneralNumberText(float value);
inline std::string GeneralNumberText(int value) { return std::to_string(value); }

}  // namespace oreworks
