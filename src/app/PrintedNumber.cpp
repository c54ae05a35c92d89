#include "app/PrintedNumber.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace oreworks::app {

namespace {

constexpr uint64_t kPow10[] = {1,           10,           100,           1000,          10000,
                               100000,      1000000,      10000000,      100000000,     1000000000,
                               10000000000, 100000000000, 1000000000000, 10000000000000};

// "%.9g" of a float `a` in [1e-4, 1e9), exactly: a = m * 2^e2 with m below
// 2^24, and 9 significant digits are m * 2^e2 * 10^p for p = 8 - X (X the
// decimal exponent), rounded half to even as printf does. In that range
// printf writes fixed notation (X from -4 to 8), without trailing zeros.
char* NineDigits(char* at, float a) {
  uint32_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int e2 = int((bits >> 23) & 0xFF) - 150;
  static constexpr double kBounds[] = {1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  // Which power of ten `a` lies above: a float is never a power of ten below
  // 1, nor within a double's rounding of one, so comparing doubles is exact.
  int x = -4;
  while (x < 8 && double(a) >= kBounds[x + 4]) ++x;
  const int p = 8 - x;  // 0..12
  uint64_t digits;
  if (e2 >= 0) {
    digits = (m << e2) * kPow10[p];  // a whole number below 1e9: exact
  } else {
    const unsigned __int128 scaled = (unsigned __int128)m * kPow10[p];
    const int s = -e2;
    if (s >= 100) return nullptr;  // not in the range (cannot happen above 1e-4)
    digits = uint64_t(scaled >> s);
    const unsigned __int128 rest = scaled - ((unsigned __int128)digits << s);
    const unsigned __int128 half = (unsigned __int128)1 << (s - 1);
    if (rest > half || (rest == half && (digits & 1))) ++digits;
  }
  if (digits == kPow10[9]) {  // rounded up to the next power of ten
    digits = kPow10[8];
    ++x;
  }
  char d[9];
  for (int i = 8; i >= 0; --i, digits /= 10) d[i] = char('0' + digits % 10);
  // Fixed notation: 8 - x decimals, trailing zeros (and a bare point) dropped.
  int last = 8;
  while (last > x && last > 0 && d[last] == '0') --last;
  if (x >= 0) {
    at = std::copy(d, d + x + 1, at);
    if (last > x) {
      *at++ = '.';
      at = std::copy(d + x + 1, d + last + 1, at);
    }
  } else {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -x - 1, '0');
    at = std::copy(d, d + last + 1, at);
  }
  return at;
}

}  // namespace

char* PutNumber(char* at, char* end, double value, int digits) {
  if (digits == 9 && end - at >= 24) {
    const auto f = float(value);
    const double a = value < 0 ? -value : value;
    if (double(f) == value && a >= 1e-4 && a < 1e9) {
      if (value < 0) *at++ = '-';
      if (char* written = NineDigits(at, value < 0 ? -f : f)) return written;
      if (value < 0) --at;
    }
  }
  const auto [ptr, ec] = std::to_chars(at, end, value, std::chars_format::general, digits);
  if (ec == std::errc{}) return ptr;
  const int n = std::snprintf(at, size_t(end - at), "%.*g", digits, value);
  return at + std::clamp(n, 0, int(end - at) - 1);
}

}  // namespace oreworks::app
