#pragma once
// TileCollisionController: keeps a wall on each side of a tile standing
// while the tile on that side is missing or locked, so the player cannot
// walk onto locked ground. Each frame (UpdateColliders), for N, E, S, W:
// | wall slot | neighbour slot of the tile     | wall's object         |
// |-----------|--------------------------------|-----------------------|
// | empty     | -                              | (side skipped)        |
// | set       | empty, or a tile not unlocked  | active                |
// | set       | an unlocked tile               | inactive              |
// Only an object whose state differs is touched, and only in a frame after a
// tile changed (TileController::Version). Put each wall on an object of its
// own (a child of the tile): the whole object is switched.
//
// ToggleCollider is the same decision made from the physics world instead
// of the neighbour lists (a probe sphere one tile over), for authoring tools;
// the per-frame update does not use it.
#include <array>

#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "world/Direction.h"

namespace oreworks {

class TileController;

class TileCollisionController : public platform::Component {
 public:
  static constexpr float OVERLAP_DISTANCE = 5.2f;  // world units from the tile's position to the probe point
  static constexpr float OVERLAP_RADIUS = 0.09f;   // world units, radius of the probe sphere
  static constexpr PerSide<Direction> directions{Direction::N, Direction::E, Direction::S, Direction::W};

  // --- configuration (scene) ---
  platform::Ref<TileController> tile;                    // the tile it guards
  PerSide<platform::Ref<platform::Collider>> colliders;  // the wall on each side; empty: no wall
  PerSide<glm::vec3> directionVectors{glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1),
                                      glm::vec3(-1, 0, 0)};  // world direction of each side
  platform::LayerMask layerMask;                             // layers the probe searches; empty: "Tile"

  // --- run-time ---
  std::array<platform::Collider*, 1> results{};  // the probe's hit buffer (valid during the probe only)
  uint64_t tilesSeen = 0;                        // TileController::Version() at the last update

  // layerMask, replaced (and kept) by the layer "Tile" while empty.
  platform::LayerMask LayerMask();

  // The per-frame wall update (table above).
  void UpdateColliders();
  // The probe: absent collider -> null. Otherwise looks for a collider on
  // `mask` within OVERLAP_RADIUS of this object's position + direction *
  // OVERLAP_DISTANCE (at most one, into `out`); the wall stands unless the
  // nearest tile at or above the hit is unlocked. Returns that tile, or null.
  TileController* ToggleCollider(platform::Collider* collider, platform::LayerMask mask, const glm::vec3& direction,
                                 std::array<platform::Collider*, 1>& out);

  void Update() override;  // UpdateColliders, once after each change of the tiles
};

}  // namespace oreworks
