#include "persistence/Guid.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace oreworks {

std::string NewGuid() {
  // Not the engine's seedable generator: reseeding it for reproducible play
  // must not make two runs hand out the same ids.
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  uint64_t hi, lo;
  {
    std::lock_guard lock(mutex);
    hi = engine();
    lo = engine();
  }
  hi = (hi & ~0xF000ull) | 0x4000ull;              // version 4
  lo = (lo & ~(0xC0ull << 56)) | (0x80ull << 56);  // variant 10xx
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  auto put = [&](uint64_t v, int from, int count) {
    for (int i = 0; i < count; ++i) out.push_back(kHex[(v >> (from - 4 * (i + 1))) & 15]);
  };
  put(hi, 64, 8);
  out.push_back('-');
  put(hi, 32, 4);
  out.push_back('-');
  put(hi, 16, 4);
  out.push_back('-');
  put(lo, 64, 4);
  out.push_back('-');
  put(lo, 48, 12);
  return out;
}

}  // namespace oreworks
