#pragma once
// Seedable random numbers for the game (one engine-wide generator).
#include <cstdint>
#include <glm/vec3.hpp>

namespace platform {

namespace Random {
void Seed(uint64_t seed);
float Value();                         // uniform in [0, 1]
float Range(float min, float max);     // uniform in [min, max]
int Range(int min, int maxExclusive);  // uniform integer in [min, maxExclusive); min when empty
glm::vec3 InsideUnitSphere();          // uniform point in the ball of radius 1
glm::vec3 OnUnitSphere();              // uniform direction
}  // namespace Random

}  // namespace platform
