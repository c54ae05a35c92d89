#pragma once
// Builds the tile grid: one tile per map character, its neighbours, side
// walls, the ground the ore pieces land on and, for locked tiles, the unlock
// zone with its price.
//
// One tile (root at the tile's centre, top face at y = 0):
//   Tile c,r        TileController, TileCollisionController, SavedEntityImplementation (authored id)
//     Content       the visible ground (sand base, grass top) and its "Tile"-layer collider;
//                   for a locked tile the unlock zone's tileContainer (hidden until bought)
//       Wall N/E/S/W  invisible box at that edge; the collision controller keeps it up
//                   while the neighbour there is missing or locked
//     Unlock        (locked tiles) TileUnlockInteractionTrigger
//       Price       costContainer, shown at the frontier: the InteractionTrigger with a
//                   sphere trigger reaching past the edges (so the player stands at the
//                   wall), the zone ring and the price label
// A bridge tile (a legend kind with "bridge": true) has no unlock zone: its
// BridgeGate unlocks it once the tile it opens from is bought, its
// BridgeController keeps the flag in the save document, and a
// TileFeatureController shows its deck (Content) or, until then, the
// stubs in the water (Hint).
// Everything that collides sits in a container that is inactive while it has
// no use (a locked tile's ground and walls, an unreachable tile's zone), so
// the physics world holds only what the player can meet.
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

// Tiles indexed by row * columns + column (null for water), all children of `parent`.
std::vector<TileController*> BuildTiles(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                        platform::Transform* parent);

// The radius of a locked tile's unlock sphere: UnlockZoneRadius in WorldData.h.

}  // namespace oreworks
