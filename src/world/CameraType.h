#pragma once
// Which view the game is in: the player's follow camera or the wonder's.
#include <cstdint>

namespace oreworks {

enum class CameraType : int32_t {
  Player = 0,
  StatueOfLiberty = 1000,
};

}  // namespace oreworks
