#pragma once
// OreColliderController: marks the part of a mine instance that blocks the
// player's movement. It has no behaviour: when a mine is exhausted it
// destroys every object carrying this marker at once, so the player can walk
// through the spot while the rest of the instance waits to be removed.
#include "platform/scene.h"

namespace oreworks {

class OreColliderController : public platform::Component {};

}  // namespace oreworks
