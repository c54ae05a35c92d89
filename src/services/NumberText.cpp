/*
 * Lets snprintf do the rounding, then places the decimal point by moving characters, so no second
 * rounding occurs.
 */
#include "services/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oreworks {

std::string GeneralNumberText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero also lands here and loses its sign.
  if (value == 0) return "0";
  // Seven significant digits as d.dddddde±x, then laid out without the exponent.
  char text[32];
  std::snprintf(text, sizeof text, "%.6e", double(value));
  const bool negative = text[0] == '-';
  const char* p = text + (negative ? 1 : 0);
  std::string digits;
  digits += p[0];
  digits.append(p + 2, 6);
  // Nine characters precede the exponent. For 660.0167 the text is "6.600167e+02": digits
  // "6600167", exponent 2, giving "660" + "." + "0167".
  const int exponent = std::atoi(p + 9);

  std::string out;
  if (exponent >= 6) {
    out = digits + std::string(size_t(exponent - 6), '0');
  } else if (exponent >= 0) {
    out = digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
  } else {
    out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
  }
  // Only text with a point is trimmed; otherwise 1000000 would lose its own zeros.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return negative ? "-" + out : out;
}

}  // namespace oreworks
