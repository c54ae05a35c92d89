#pragma once
// Direction: the four sides of a tile. It indexes every per-side list
// (neighbours, walls, probe directions).
// | name | value | side        |
// |------|-------|-------------|
// | N    | 0     | forward, +Z |
// | E    | 1     | right, +X   |
// | S    | 2     | back, -Z    |
// | W    | 3     | left, -X    |
#include <array>
#include <cstddef>
#include <cstdint>

namespace oreworks {

enum class Direction : int32_t { N = 0, E = 1, S = 2, W = 3 };

inline constexpr size_t kDirectionCount = 4;

// Per-side storage indexed by Direction.
template <class T>
using PerSide = std::array<T, kDirectionCount>;

constexpr size_t IndexOf(Direction d) { return static_cast<size_t>(d); }

}  // namespace oreworks
