#pragma once
// PowCache: remembers the last single-precision power it computed. Entities
// revalidate every frame with inputs that rarely change, and powf is the
// dearest step of a validation; the same inputs (compared bit for bit, so
// -0 and NaN are told apart) give the same result, so the cache is exact.
#include <bit>
#include <cmath>
#include <cstdint>

namespace IdleFramework {

class PowCache {
 public:
  float Pow(float base, float exponent) {
    const uint32_t b = std::bit_cast<uint32_t>(base);
    const uint32_t e = std::bit_cast<uint32_t>(exponent);
    if (b != base_ || e != exponent_) {
      base_ = b;
      exponent_ = e;
      result_ = std::pow(base, exponent);
    }
    return result_;
  }

 private:
  uint32_t base_ = std::bit_cast<uint32_t>(1.f);  // pow(1, 0) = 1
  uint32_t exponent_ = 0;
  float result_ = 1;
};

}  // namespace IdleFramework
