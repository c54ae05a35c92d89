#pragma once
// Builds the construction sites of the world (houses, buildings, the gate
// and the bridge sites).
//
// One site (root at the tile's centre + offset, on the ground):
//   Site <title>   tag "House"/"Building"/"Bridge"; SavedEntityImplementation (authored id),
//                  BuildController, BuildableController, TileFeatureController (shown
//                  once its tile is bought), a completion effect (the building pops;
//                  a bridge's deck rises and settles), a gate's BuildableGateController
//     Content
//       Blocker    (buildings) the footprint the player walks around
//       Stages     stage 0: the dirt piles shrink; then 3-4 parts drop in one after
//                  another (BuildScaleAnimation with smoke); last: the construction pad
//                  flattens and goes. A bridge's stages sit under Build: the real deck
//                  of the bridge tile replaces them once it is laid.
//       Build      shown until complete: the construction pad with its dirt piles and
//                  stakes, the zone (ring + trigger) in front and the cost panel
//       Ready      shown once complete
// A gate fences its mine off (a fence at the mine, shown with the mine's tile)
// and shows the mine itself only once the gatehouse is Ready.
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class MineController;
class TileController;

inline constexpr float kSiteWidth = 3.0f;  // world units of a building's footprint (x)
inline constexpr float kSiteDepth = 2.8f;  // world units of a building's footprint (z)
inline constexpr float kSiteZoneForward =
    -2.4f;  // world z of the zone from the site's origin (south, towards the camera)
inline constexpr float kSiteZoneRadius = 1.4f;

// `tiles` indexed by row * columns + column; `mines` in the order of world.mines.
void BuildSites(platform::Scene& scene, const WorldData& world, const Economy& economy,
                const std::vector<TileController*>& tiles, const std::vector<MineController*>& mines,
                platform::Transform* parent);

// Where the player stands to pay a site (world x, z), and whether the site
// has a footprint that blocks walking (buildings do, bridge sites do not).
glm::vec2 SiteZoneCenter(const WorldData& world, const SiteData& site);
glm::vec2 SiteCenter(const WorldData& world, const SiteData& site);
bool SiteBlocks(const SiteData& site);

}  // namespace oreworks
