#pragma once
// The parts of C++20 the game uses that the browser toolchain's standard
// library (libc++ of Emscripten 3.1.x) lacks, filled in so game code builds
// unchanged. The browser build includes this header before every source file;
// the desktop build never sees it. Each piece steps aside as soon as the
// library provides the real one.
//
// | missing piece                          | filled in with                               |
// |----------------------------------------|----------------------------------------------|
// | <coroutine>                            | <experimental/coroutine> (compat/coroutine)  |
// | std::bit_cast                          | __builtin_bit_cast                           |
// | std::ranges::any_of/all_of/find_if/    | the <algorithm> forms over begin/end         |
// |   stable_sort (no projections)         |                                              |
// | floating-point to_chars / from_chars   | platform::FormatShortest / ParseDouble        |
// |   (shortest and fixed forms)           | (float_chars.h)                              |
// | constexpr std::vector constructors,    | constinit dropped: the check stays on the     |
// |   which constinit statics rely on      | desktop; here the statics start as before main|
#if defined(__cplusplus)
#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <system_error>
#include <type_traits>
#include <version>

#include "platform/float_chars.h"

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_ranges)
namespace std::ranges {
inline constexpr auto any_of = [](auto&& range, auto pred) {
  return std::any_of(std::begin(range), std::end(range), std::move(pred));
};
inline constexpr auto all_of = [](auto&& range, auto pred) {
  return std::all_of(std::begin(range), std::end(range), std::move(pred));
};
inline constexpr auto find_if = [](auto&& range, auto pred) {
  return std::find_if(std::begin(range), std::end(range), std::move(pred));
};
inline constexpr auto stable_sort = [](auto&& range, auto less) {
  std::stable_sort(std::begin(range), std::end(range), std::move(less));
  return std::end(range);
};
}  // namespace std::ranges
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define constinit

// libc++ 14 declares no floating-point to_chars/from_chars at all (its
// chars_format enum exists); these overloads give the desktop results.
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value) {
  char* end = platform::FormatShortest(value, first, last);
  return end ? to_chars_result{end, errc{}} : to_chars_result{last, errc::value_too_large};
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  char* end = platform::FormatShortest(value, first, last);
  return end ? to_chars_result{end, errc{}} : to_chars_result{last, errc::value_too_large};
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  char* end = format == chars_format::fixed ? platform::FormatFixed(value, precision, first, last) : nullptr;
  return end ? to_chars_result{end, errc{}} : to_chars_result{last, errc::value_too_large};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* end = platform::ParseDouble(first, last, value);
  return end ? from_chars_result{end, errc{}} : from_chars_result{first, errc::invalid_argument};
}
}  // namespace std
#endif
#endif  // __cplusplus
