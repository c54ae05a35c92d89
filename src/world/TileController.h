#pragma once
// TileController: one square tile of the world grid, locked or unlocked,
// with its neighbour on each side. The companions (unlock zone, walls,
// features) look at the tiles again only after one of them changed:
// Version() counts every change of any tile's unlocked state and every tile
// switched on or off (loading a save unlocks through Unlocked(value), so it
// counts too). A companion that saw the current count has nothing to do: it
// sleeps (SleepUntilTilesChange) and every change wakes it, so an idle world
// costs nothing however many tiles it has. Nothing locks a tile again during
// play.
#include <cstdint>

#include "platform/object.h"
#include "platform/scene.h"
#include "world/Direction.h"

namespace oreworks {

class TileController : public platform::Component {
 public:
  // --- configuration (scene) ---
  bool unlocked = false;  // true for the starting tiles; set before the tile wakes, later through Unlocked(value)
  // The tile on each side, indexed by Direction; an empty slot means no tile there.
  PerSide<platform::Ref<TileController>> neighbors;

  bool Unlocked() const { return unlocked; }
  // Stores the value; the companions notice it at their next update.
  void Unlocked(bool value) {
    if (unlocked == value) return;
    unlocked = value;
    Changed();
  }
  const PerSide<platform::Ref<TileController>>& Neighbors() const { return neighbors; }

  // Changes of every tile so far (starts at 1, so 0 is never current).
  static uint64_t Version() { return version_; }
  // Puts `companion` to sleep until the next change of any tile.
  static void SleepUntilTilesChange(platform::Component& companion) { sleepers_.Add(companion); }
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  static void Changed() {
    ++version_;
    sleepers_.WakeAll();
  }
  static inline uint64_t version_ = 1;
  static inline platform::SleeperList sleepers_;
};

}  // namespace oreworks
