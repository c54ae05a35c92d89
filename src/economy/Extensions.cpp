#include "economy/Extensions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "economy/IdleManager.h"
#include "economy/UpgradeModifierController.h"

namespace IdleFramework {

namespace {

float GameSpeed() {
  const IdleManager* manager = IdleManager::Instance();
  return manager ? manager->CurrentSpeed() : 1.f;
}

// A modifier that has not validated yet still reads 0: taken as 1 like an
// absent one, so no ScaledDelay divides by 0.
float ModifierOrOne(const UpgradeModifierController* modifier) {
  return modifier && modifier->Validated() ? modifier->CurrentModifier() : 1.f;
}

struct CoinRow {
  float below;  // exclusive upper bound of the row
  float offset;
  float scale;
  std::string_view suffix;
};

constexpr CoinRow kCoinRows[] = {
    {1e4f, 0, 1, ""},
    {1e6f, 0, 1e3f, "K"},
    {1e7f, -5e3f, 1e6f, "M"},
    {1e8f, -5e4f, 1e6f, "M"},
    {1e9f, -5e5f, 1e6f, "M"},
    {1e10f, -5e6f, 1e9f, "B"},
    {1e11f, -5e7f, 1e9f, "B"},
    {1e12f, -5e8f, 1e9f, "B"},
    {1e15f, -5e9f, 1e12f, "T"},
    {1e18f, -5e12f, 1e15f, "Qa"},
    {std::numeric_limits<float>::infinity(), -5e15f, 1e18f, "Qi"},
};

const CoinRow& RowOf(float number) {
  for (const CoinRow& row : kCoinRows)
    if (number < row.below) return row;
  return kCoinRows[std::size(kCoinRows) - 1];
}

// Writes |value| rounded half away from zero to two decimals, sign first,
// into `out`; returns the end. A value that rounds to 0 writes nothing.
//
// Exact on the float's value: in double, the float's fraction (at most 24
// significant bits) times 100 and plus one half stays exact, so the rounding
// decision never depends on an intermediate rounding error.
char* WriteTwoDecimals(float value, char* out, char* end) {
  const double magnitude = std::fabs(double(value));
  double integer = std::trunc(magnitude);
  int hundredths = int(std::floor((magnitude - integer) * 100.0 + 0.5));
  if (hundredths == 100) {
    integer += 1;
    hundredths = 0;
  }
  if (integer == 0 && hundredths == 0) return out;
  if (value < 0) *out++ = '-';
  if (integer >= 1e15)  // beyond 2^53 only the float's own digits are exact: print them all
    out = std::to_chars(out, end, integer, std::chars_format::fixed, 0).ptr;
  else if (integer > 0)
    out = std::to_chars(out, end, uint64_t(integer)).ptr;
  if (hundredths == 0) return out;
  *out++ = '.';
  *out++ = char('0' + hundredths / 10);
  if (hundredths % 10 != 0) *out++ = char('0' + hundredths % 10);
  return out;
}

}  // namespace

float ScaledTime(float time, float multiplyer) { return GameSpeed() * time * multiplyer; }

float ScaledTime(float time, const UpgradeModifierController* multiplyer) {
  return ScaledTime(time, ModifierOrOne(multiplyer));
}

float ScaledDelay(float delay, float multiplyer) { return delay / GameSpeed() / multiplyer; }

float ScaledDelay(float delay, const UpgradeModifierController* multiplyer) {
  return ScaledDelay(delay, ModifierOrOne(multiplyer));
}

std::string FormatCoins(float number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == 0) return "0";
  const CoinRow& row = RowOf(number);
  // Float arithmetic on purpose: the offsets are tuned to float results.
  const float scaled = (number + row.offset) / row.scale;
  // Sign, up to 39 integer digits (FLT_MAX), point, two decimals, suffix.
  char buffer[64];
  char* end = WriteTwoDecimals(scaled, buffer, buffer + sizeof buffer);
  if (end != buffer)
    for (char c : row.suffix) *end++ = c;
  return std::string(buffer, end);
}

}  // namespace IdleFramework
