/*
 * Draws random numbers from one Mersenne Twister shared by the functions here, so the same seed
 * and order of calls repeat the same values.
 */
#include "platform/random.h"

#include <glm/geometric.hpp>
#include <random>

namespace platform {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine(0x0DE5EED);
  return engine;
}
}  // namespace

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

// A double just below 1 can round up to 1.0f, so 1 is a possible result.
float Random::Value() { return float(std::uniform_real_distribution<double>(0.0, 1.0)(Engine())); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
}

glm::vec3 Random::InsideUnitSphere() {
  // Rejection sampling keeps the distribution uniform over the ball.
  for (;;) {
    glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  for (;;) {
    glm::vec3 p = InsideUnitSphere();
    float len2 = glm::dot(p, p);
    // 1e-6 is a squared length: points within 0.001 of the centre are drawn again, which rules out
    // dividing by zero.
    if (len2 > 1e-6f) return p / std::sqrt(len2);
  }
}

}  // namespace platform
