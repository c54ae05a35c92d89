#pragma once
// TileController: one square tile of the world grid, locked or unlocked,
// with its neighbour on each side. Plain state: the companions (unlock zone,
// walls, features, bridge) poll it every frame and react on their own.
// Nothing locks a tile again during play.
#include "platform/object.h"
#include "platform/scene.h"
#include "world/Direction.h"

namespace oreworks {

class TileController : public platform::Component {
 public:
  // --- configuration (scene) ---
  bool unlocked = false;  // true for the starting tiles
  // The tile on each side, indexed by Direction; an empty slot means no tile there.
  PerSide<platform::Ref<TileController>> neighbors;

  bool Unlocked() const { return unlocked; }
  // Only stores the value; the companions notice it at their next update.
  void Unlocked(bool value) { unlocked = value; }
  const PerSide<platform::Ref<TileController>>& Neighbors() const { return neighbors; }
};

}  // namespace oreworks
