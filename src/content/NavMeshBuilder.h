#pragma once
// The island's navigation mesh, on which the workers walk: one walkable
// rectangle per tile (a bridge's deck only), keyed by the tile's index
// (row × columns + column), with holes where the mines, the trade posts'
// stalls, the storages' sheds, the houses and the buildings of construction
// sites stand (a site's footprint from the start). It is built once, with
// every tile present; the areas of locked tiles are switched off and switched
// on as they are bought (no rebuild), by IslandNavigation.
//
//   Navigation      IslandNavigation
#include <cstdint>
#include <vector>

#include "content/WorldData.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

// Agent clearance, world units: the workers' radius.
inline constexpr float kNavAgentRadius = 0.35f;

// What the navigation mesh of `world` is built from (tiles, bridges, obstacles).
platform::NavBuildInput IslandNavInput(const WorldData& world);

// Keeps each tile's navigation area on exactly while the tile is unlocked.
// Tiles never lock again, so an area once on is not looked at again, and the
// locked ones are looked at only after a tile changed (TileController::Version).
class IslandNavigation : public platform::Component {
 public:
  struct Area {
    platform::Ref<TileController> tile;
    int key = 0;
  };
  std::vector<Area> locked;  // tiles whose area is still off
  uint64_t tilesSeen = 0;    // TileController::Version() at the last look

  void Update() override;  // switches on the areas of tiles bought since the last frame
};

// Builds the mesh into the scene's NavigationSystem (locked tiles' areas off)
// and the IslandNavigation object that follows the tiles. `tiles` as from BuildTiles.
void BuildIslandNavigation(platform::Scene& scene, const WorldData& world, const std::vector<TileController*>& tiles);

}  // namespace oreworks
