// Recordings and digests write their numbers as printf's "%.9g" would, by a
// way of their own for floats: the bytes must be printf's, for every float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "app/PrintedNumber.h"

namespace {

std::string Printed(double value, int digits = 9) {
  char text[64];
  char* end = oreworks::app::PutNumber(text, text + sizeof text, value, digits);
  return std::string(text, end);
}

std::string Printf(double value, int digits = 9) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

TEST(PrintedNumber, GivesPrintfsBytes) {
  // Ties at the tenth digit (1/8192 = 0.0001220703125), carries to the next
  // power of ten, the ends of the integer way's range and either side of it,
  // whole numbers, negatives, zeros and what is not a number.
  const double cases[] = {0.0001220703125,
                          3 * 0.0001220703125,
                          double(std::nextafter(1e-4f, 0.f)),
                          double(1e-4f),
                          double(std::nextafter(1e9f, 0.f)),
                          double(1e9f),
                          double(0.99999999f),
                          double(9.99999999f),
                          double(0.0166666675f),
                          double(1.f / 3.f),
                          1,
                          10,
                          100000000,
                          123456792,
                          540,
                          391.218689,
                          -391.218689,
                          -1e10,
                          7e-08,
                          0.1,
                          1e300,
                          0,
                          -0.0,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (const double v : cases) EXPECT_EQ(Printed(v), Printf(v)) << "value " << Printf(v, 17);
  EXPECT_EQ(Printed(1.0 / 3.0, 17), Printf(1.0 / 3.0, 17));
}

TEST(PrintedNumber, GivesPrintfsBytesForEveryKindOfFloat) {
  // Random bit patterns over the whole range of floats, so every exponent
  // and both ways (the integer one and the library's) are met many times.
  std::mt19937 random(12345);
  int mismatches = 0;
  for (int i = 0; i < 300000 && mismatches < 5; ++i) {
    uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    const double v = f;
    if (Printed(v) != Printf(v)) {
      ++mismatches;
      ADD_FAILURE() << "bits " << bits << ": " << Printed(v) << " instead of " << Printf(v);
    }
  }
  // And where pointer positions live: pixels with fractions.
  std::uniform_real_distribution<float> pixels(-50.f, 4000.f);
  for (int i = 0; i < 100000 && mismatches < 5; ++i) {
    const double v = pixels(random);
    if (Printed(v) != Printf(v)) {
      ++mismatches;
      ADD_FAILURE() << Printed(v) << " instead of " << Printf(v);
    }
  }
}

}  // namespace
