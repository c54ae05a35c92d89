// The browser build writes numbers with platform::FormatShortest in place of
// std::to_chars; saves written there must read the same as the desktop's, so
// the two must agree byte for byte.
#include "platform/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The end pointer bounds the text, because to_chars writes no terminating zero. 64 bytes are
// ample: the longest shortest-form doubles, such as -2.2250738585072014e-308, take 24 characters.
template <typename T>
std::string Desktop(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A null end means the buffer was too small. It becomes a text no number produces, so it counts as
// a mismatch instead of building a string from null.
template <typename T>
std::string Ours(T v) {
  char buf[64];
  char* end = platform::FormatShortest(v, buf, buf + sizeof buf);
  return end ? std::string(buf, end) : "<no room>";
}

// Values where the choice of notation, the digit count or rounding is at stake.
std::vector<double> EdgeDoubles() {
  // Plain to_chars takes the shorter notation and prefers fixed on a tie: 0.001 stays fixed
  // because 1e-03 is also five characters, while 0.0001 becomes 1e-04. The infinities are tested
  // only here, as the random values drop them.
  std::vector<double> v = {0.0,
                           -0.0,
                           1,
                           -1,
                           0.1,
                           0.2,
                           0.3,
                           1.5,
                           100,
                           1e15,
                           1e16,
                           1e17,
                           1e20,
                           1e21,
                           1e22,
                           1e23,
                           123456789012345680000.0,
                           0.001,
                           0.0001,
                           1e-5,
                           1e-7,
                           5e-324,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           9007199254740993.0,
                           4.35,
                           2.675,
                           1234.5678,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  // Powers of two: the lopsided intervals where the nearest digits may not read back.
  for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));
  // pow may miss the nearest double to a power of ten, which does no harm: both writers get the
  // same value.
  for (int e = -20; e <= 25; ++e) v.push_back(std::pow(10.0, e));
  return v;
}

TEST(FloatChars, ShortestDoubleMatchesToChars) {
  std::vector<double> values = EdgeDoubles();
  // A fixed seed repeats the same values on each run, so a mismatch can be reproduced.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 30000; ++i) {
    // Random bits spread the values over the whole exponent range, where a uniform distribution
    // would give almost only large numbers. Patterns that are infinity or NaN are dropped below.
    double d = std::bit_cast<double>(rng());
    if (std::isfinite(d)) values.push_back(d);
  }
  // Money-like amounts: what saves hold most.
  std::uniform_real_distribution<double> amounts(0, 1e7);
  for (int i = 0; i < 10000; ++i) values.push_back(std::round(amounts(rng) * 100) / 100);
  int mismatches = 0;
  for (double d : values) {
    // The count goes up for each mismatch, but only the first ten are printed. Hexfloat shows the
    // exact value even when the decimal text is what went wrong.
    if (Ours(d) != Desktop(d) && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << d << ": ours " << Ours(d) << ", to_chars " << Desktop(d);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FloatChars, ShortestFloatMatchesToChars) {
  // Some literals round on purpose: 16777217 is 2^24 + 1, which a float can't hold, so it becomes
  // 16777216, and 1e-45 becomes the smallest denormal, 2^-149.
  std::vector<float> values = {
      0.f,   -0.f,     0.1f,      1.f / 3,    16777216.f, 16777217.f, 3.4028235e38f, 1e-45f, 1.17549435e-38f,
      1e10f, 123456.f, 1234567.f, 12345678.f, 0.3f,       100.f,      2.5e-5f};
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.f, e));
  std::mt19937 rng(11);
  for (int i = 0; i < 30000; ++i) {
    // The generator's result type may be wider than 32 bits, and bit_cast needs equal sizes, hence
    // the cast.
    float f = std::bit_cast<float>(uint32_t(rng()));
    if (std::isfinite(f)) values.push_back(f);
  }
  int mismatches = 0;
  for (float f : values) {
    if (Ours(f) != Desktop(f) && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << f << ": ours " << Ours(f) << ", to_chars " << Desktop(f);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FloatChars, FixedAndParseMatchTheLibrary) {
  for (double d : {0.0, 1.5, 2.5, 1e15, 123456789012345678901234.0, 1e300, -7.25}) {
    // Fixed notation writes out all the digits, 301 of them for 1e300, so the 64 bytes used above
    // would not do.
    char ours[400], theirs[400];
    char* a = platform::FormatFixed(d, 0, ours, ours + sizeof ours);
    auto b = std::to_chars(theirs, theirs + sizeof theirs, d, std::chars_format::fixed, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(ours, a), std::string(theirs, b.ptr)) << d;
  }
  struct Case {
    std::string text;
    size_t read;  // 0: not a number
    double value;
  };
  // The leading plus and the leading space are refused, unlike in strtod. Hexadecimal isn't
  // recognised either: 0x10 reads as 0 and stops at the x.
  for (const Case& c : std::vector<Case>{{"1.25", 4, 1.25},
                                         {"-3e2x", 4, -300},
                                         {"12abc", 2, 12},
                                         {"+1", 0, 0},
                                         {" 1", 0, 0},
                                         {"", 0, 0},
                                         {"0x10", 1, 0},
                                         {"1e400", 5, HUGE_VAL}}) {
    // Starting from -1, which no row expects, shows that a result of 0 was really written.
    double ours = -1, theirs = -1;
    const char* end = platform::ParseDouble(c.text.data(), c.text.data() + c.text.size(), ours);
    auto lib = std::from_chars(c.text.data(), c.text.data() + c.text.size(), theirs);
    if (c.read == 0) {
      EXPECT_EQ(end, nullptr) << c.text;
      EXPECT_EQ(lib.ec, std::errc::invalid_argument) << c.text;
      // There is no end pointer to measure from after a refusal.
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(size_t(end - c.text.data()), c.read) << c.text;
    EXPECT_EQ(size_t(lib.ptr - c.text.data()), c.read) << c.text;
    // Only our value is compared: for 1e400 from_chars reports out of range and leaves its output
    // unchanged, while ParseDouble must give infinity.
    EXPECT_EQ(ours, c.value) << c.text;
  }
  char tiny[3];
  // 1234.5 needs six characters and gets three, so the answer must be null and not a shortened
  // number.
  EXPECT_EQ(platform::FormatShortest(1234.5, tiny, tiny + sizeof tiny), nullptr);
}

}  // namespace
