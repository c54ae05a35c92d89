#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "economy/Extensions.h"

using IdleFramework::FormatCoins;

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

struct CoinCase {
  float number;
  const char* text;
};

TEST(FormatCoins, RowsOffsetsAndRounding) {
  // clang-format off
  const CoinCase cases[] = {
      // The plain row rounds to nearest, halves away from zero.
      {0.f, "0"},
      {-0.f, "0"},
      {3.f, "3"},
      {9999.f, "9999"},
      {1234.5f, "1234.5"},
      {7.1f, "7.1"},
      {0.5f, ".5"},
      {0.01f, ".01"},
      {0.125f, ".13"},  // an exact tie goes away from zero, not to even
      {-0.125f, "-.13"},
      {99.999f, "100"},
      {9999.999f, "10000"},  // rounds up but stays in the plain row
      {0.004f, ""},          // rounds to 0: empty, no sign
      {-0.004f, ""},
      {-20000.f, "-20000"},  // every negative number is in the plain row
      {-12345.678f, "-12345.68"},
      // K rounds to nearest.
      {10000.f, "10K"},
      {12345.f, "12.35K"},
      {10005.f, "10.01K"},
      {999999.f, "1000K"},
      // M and B: truncation in the first decade, lowered values in the next two.
      {1000000.f, "1M"},
      {1234567.f, "1.23M"},
      {1239999.f, "1.23M"},
      {1239999.9f, "1.23M"},  // the float 1239999.875: still below 1.24M
      {12345678.f, "12.3M"},
      {123456789.f, "122.96M"},
      {1e9f, "1B"},
      {2e9f, "2B"},
      {1.239999e9f, "1.23B"},
      {12.5e9f, "12.45B"},
      {123456789012.f, "122.96B"},
      // T, Qa, Qi truncate.
      {1e12f, "1T"},
      {1.239999e12f, "1.23T"},
      {1e15f, "1Qa"},
      {1.239999e15f, "1.23Qa"},
      {3.339e18f, "3.33Qi"},
  };
  // clang-format on
  for (const CoinCase& c : cases) EXPECT_EQ(FormatCoins(c.number), c.text) << "number " << c.number;
}

TEST(FormatCoins, ExtremesGiveAnAnswer) {
  EXPECT_EQ(FormatCoins(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatCoins(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(FormatCoins(-std::numeric_limits<float>::infinity()), "-Infinity");
  // The lowest float is written with all its digits (it is an integer).
  EXPECT_EQ(FormatCoins(-FLT_MAX), "-340282346638528859811704183484516925440");
  const std::string top = FormatCoins(FLT_MAX);
  EXPECT_EQ(top.substr(0, 7), "3402823");
  EXPECT_EQ(top.size(), 21u + 2u) << top;  // 21 integer digits, then "Qi"
  EXPECT_EQ(top.substr(top.size() - 2), "Qi");
  EXPECT_EQ(FormatCoins(FLT_MIN), "");
  EXPECT_EQ(FormatCoins(-FLT_TRUE_MIN), "");
}

TEST(FormatCoins, AllocatesNothingButTheResult) {
  const long before = g_allocations;
  for (float n : {0.f, 12345.f, 1239999.f, 3.339e18f, -12345.678f, 0.5f}) {
    std::string text = FormatCoins(n);
    EXPECT_FALSE(text.empty());
  }
  EXPECT_EQ(g_allocations - before, 0) << "short results fit the string's own buffer";

  const long beforeLong = g_allocations;
  std::string text = FormatCoins(-FLT_MAX);
  EXPECT_EQ(g_allocations - beforeLong, 1) << "only the returned string's buffer";
}

}  // namespace
