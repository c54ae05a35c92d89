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
// A station (kind "station") is a site like a building; the railway builder
// adds its RailwayStationController beside its BuildableController.
// A gate fences its mine off (a fence at the mine, shown with the mine's tile)
// and shows the mine itself only once the gatehouse is Ready. A house counts
// itself into its currency once it stands (HouseController on the root,
// watching Ready). A storage's site is put on the storage's own root by the
// storage's builder (BuildSiteOn), with the storage's parts as its stages.
#include <functional>
#include <memory>
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/prefab.h"
#include "platform/scene.h"

namespace oreworks {

class BuildController;
class BuildableController;
class BuildScaleAnimation;
class ControllerProxyAnimation;
class MineController;
class TileController;

// Where the zone of a site sits, from the object holding its BuildController.
inline constexpr const char* kSiteZonePath = "Content/Build/Zone";

// What the sites built together share: the smoke, one drop-in animation for
// every part and the proxy of the first and last stages.
struct SiteKit {
  platform::Prefab smoke;
  std::shared_ptr<BuildScaleAnimation> drop;
  std::shared_ptr<ControllerProxyAnimation> proxy;
};
SiteKit MakeSiteKit();

// A part that drops in, as the next stage below `stages`; its pivot is at its base.
platform::Transform* SitePart(platform::Scene& scene, const SiteKit& kit, const char* name, platform::Transform* stages,
                              const glm::vec3& base);

struct BuiltSite {
  BuildController* site = nullptr;
  BuildableController* buildable = nullptr;
  platform::GameObject* ready = nullptr;  // shown once complete (below `content`)
};

// Makes `root` (which holds the saved entity) the site of `data`, whose
// building is `content` (a child of the root): the site and its buildable on
// the root, the Build (pad, zone, cost panel) and Ready children, the stages
// (the dig, what `parts` adds with SitePart, the cleanup) and the completion
// effect. Bridges and gates get their extras in BuildSites.
BuiltSite BuildSiteOn(platform::Scene& scene, const WorldData& world, const Economy& economy, const SiteData& data,
                      const SiteKit& kit, platform::GameObject* root, platform::GameObject* content,
                      const std::function<void(platform::Transform* stages)>& parts);

inline constexpr float kSiteWidth = 3.0f;                  // world units of a building's footprint (x)
inline constexpr float kSiteDepth = 2.8f;                  // world units of a building's footprint (z)
inline constexpr glm::vec2 kStorageFootprint{3.0f, 2.2f};  // a storage's shed (x, z), narrower than other buildings'

inline constexpr float kSiteZoneForward =
    -2.4f;  // world z of the zone from the site's origin (south, towards the camera)
inline constexpr float kSiteZoneRadius = 1.4f;

// `tiles` indexed by row * columns + column; `mines` in the order of world.mines.
// Returns each site's buildable in the order of world.sites; a storage's
// site (built with its storage) is left null.
std::vector<BuildableController*> BuildSites(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                             const std::vector<TileController*>& tiles,
                                             const std::vector<MineController*>& mines, platform::Transform* parent);

// Whether the site has a footprint that blocks walking (buildings do, bridge
// sites do not), and that footprint's half size along world x and z (turned
// with the site). Where a site and its zone stand: SiteCenter and
// SiteZoneCenter in WorldData.h.
bool SiteBlocks(const SiteData& site);
glm::vec2 SiteHalfExtent(const SiteData& site);
glm::vec2 SiteFootprint(const SiteData& site);  // the building's footprint (x, z) in its own frame

}  // namespace oreworks
