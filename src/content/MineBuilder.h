#pragma once
// Builds the mines: each a cluster of low-poly rock pieces on the "Rock"
// layer with a blocker, a trigger zone with its ring, the ore pieces it
// throws and the dust of each hit.
//
//   Mine <Ore> c,r   MineController, TileFeatureController (the tile under it)
//     Content        the feature's content, hidden while the tile is locked
//       Rocks        the mine's content: the live instance is built here
//       Zone         InteractionTrigger + sphere trigger; its ring grows while the player is in
// An instance (one template per ore, named "Coal", "Copper", "Iron"):
//   <Ore>Mine        rock pieces (layer "Rock", ore-coloured veins on them) and
//     Blocker        a capsule (OreColliderController) that keeps the player out
// An ore piece: a dynamic body tagged "Ore" on the "Ore" layer with its collect
// sphere, a solid sphere that lands on the ground, and one visual per ore; a
// piece thrown into the sea is removed (LostInSea).
//
// Ore pieces and rock pieces spawn inside the pile; the "Ore" layer ignores the
// "Rock" and "Blocker" layers so they are not shot out of it by the solver,
// and neither layer collides with itself: pieces only land on the ground.
#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class MineController;
class TileController;

// The layers of mine parts (defined on first use).
int RockLayer();
int OreLayer();
int BlockerLayer();
int MineZoneLayer();  // a mine's zone: it looks for the player only
// The layer rules above (once per scene).
void SetUpMineCollisions(platform::Scene& scene);

platform::Prefab OrePiecePrefab(const WorldData& world);
platform::Prefab MineInstancePrefab(const OreData& ore);

MineController* BuildMine(platform::Scene& scene, const WorldData& world, const Economy& economy, const MineData& mine,
                          TileController* tile, platform::Transform* parent);

// Radius of a mine's trigger zone, world units.
inline constexpr float kMineZoneRadius = 2.7f;
// Radius the blocker keeps the player's centre away from the mine's centre.
inline constexpr float kMineBlockRadius = 1.0f;

}  // namespace oreworks
