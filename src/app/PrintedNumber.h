#pragma once
// Numbers written as printf writes them, without printf's cost: recordings
// and state digests keep their numbers in printf's "%.*g" form, and they
// write thousands of them a minute.
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace oreworks::app {

// `value` at `at` in the bytes printf's "%.*g" gives for `digits`; returns
// the end. [at, end) must hold them (a sign, `digits` digits, a point and an
// exponent: digits + 8). Where the standard library has no to_chars of that
// form (the browser's), printf itself.
inline char* PutNumber(char* at, char* end, double value, int digits) {
  const auto [ptr, ec] = std::to_chars(at, end, value, std::chars_format::general, digits);
  if (ec == std::errc{}) return ptr;
  const int n = std::snprintf(at, size_t(end - at), "%.*g", digits, value);
  return at + std::clamp(n, 0, int(end - at) - 1);
}

}  // namespace oreworks::app
