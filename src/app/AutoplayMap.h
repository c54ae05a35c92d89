#pragma once
// AutoplayMap: where the autoplay bot can walk, and the way there.
//
// A grid of square cells (kCell world units) over the whole map. A cell is
// walkable when its tile is unlocked, it keeps clear of every edge that a
// wall guards (a missing or locked neighbour) and of the mines' blockers, the
// trade stalls, the storages' sheds and houses and the buildings of
// construction sites, all widened by the character's radius and a margin.
// Paths are 8-connected A* over walkable cells; a diagonal step needs both
// of its side cells walkable, so a path never cuts a corner.
//
// The bot rebuilds the grid whenever the set of unlocked tiles changes.
// Everything here reads game state only; it never changes the scene.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <utility>
#include <vector>

#include "content/WorldData.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {
class TileController;
}

namespace oreworks::app {

class AutoplayMap {
 public:
  static constexpr float kCell = 0.5f;        // world units per cell side
  static constexpr float kClearance = 0.75f;  // world units kept from walls and blockers (capsule radius + margin)

  AutoplayMap(platform::Scene& scene, const WorldData& world);

  // Recomputes walkable cells from the tiles' current unlocked state: only
  // around tiles whose state changed since the last call (all on the first).
  void Rebuild();
  int UnlockedTiles() const;  // tiles unlocked right now

  bool Walkable(glm::vec2 worldXZ) const;
  // The walkable cell centre nearest to `worldXZ` (searching outwards), or `worldXZ` itself when none is near.
  glm::vec2 NearestWalkable(glm::vec2 worldXZ) const;
  // A path of world points (x, z) from `from` to `to`, `to` last; empty when there is none.
  std::vector<glm::vec2> FindPath(glm::vec2 from, glm::vec2 to) const;
  // Whether the straight segment stays on walkable cells.
  bool LineWalkable(glm::vec2 from, glm::vec2 to) const;

  const WorldData& world() const { return world_; }
  // The tile of a world coordinate, or null (water, outside the map).
  oreworks::TileController* TileAt(TileCoord c) const;
  TileCoord CoordOf(glm::vec2 worldXZ) const;

 private:
  struct Circle {
    glm::vec2 center;
    float radius;
  };
  struct Box {
    glm::vec2 min, max;
  };
  glm::ivec2 CellOf(glm::vec2 worldXZ) const;
  glm::vec2 CenterOf(glm::ivec2 cell) const;
  bool CellWalkable(glm::ivec2 cell) const;
  bool ComputeWalkable(glm::vec2 p) const;
  bool TileUnlocked(TileCoord c) const;
  void RebuildTile(TileCoord c);  // the cells of one tile
  size_t TileIndex(TileCoord c) const { return size_t(c.y * world_.columns + c.x); }

  const WorldData& world_;
  std::vector<platform::Ref<oreworks::TileController>> tiles_;  // row * columns + column
  std::vector<std::vector<Circle>> circles_;                    // mines, per tile they stand on
  std::vector<std::vector<Box>> boxes_;                         // stalls, sheds, houses and buildings, per tile
  std::vector<uint8_t> seenUnlocked_;                           // per tile, as of the last Rebuild
  bool built_ = false;
  glm::vec2 origin_{0, 0};      // world x, z of cell (0, 0)'s corner
  int width_ = 0, height_ = 0;  // cells
  std::vector<uint8_t> walkable_;
  static constexpr float kUnreached = 1e30f;
  struct Search {  // FindPath's scratch
    using Entry = std::pair<float, int>;
    std::vector<float> cost;   // per cell; kUnreached between searches
    std::vector<int> parent;   // per cell; -1 between searches
    std::vector<int> reached;  // cells whose cost this search set
    std::vector<Entry> open;   // a min-heap on (estimate, cell)
  };
  mutable Search search_;
  mutable uint64_t countedAt_ = 0;  // TileController::Version() when unlocked_ was counted
  mutable int unlocked_ = 0;
};

}  // namespace oreworks::app
