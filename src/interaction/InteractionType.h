#pragma once
// InteractionType: a tag that pairs a trigger volume with the controller it
// drives when the world is authored. No run-time logic branches on it.
#include <cstdint>

namespace oreworks {

enum class InteractionType : int32_t {
  None = 0,  // on a trigger: bind to the nearest controller of any type
  Unlock = 100,
  Mine = 200,
  Build = 300,
  Trade = 400,
};

}  // namespace oreworks
