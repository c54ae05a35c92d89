#pragma once
// Builds the storage buildings, their workers, upgrades and houses.
//
//   Storage <id>     (turned by the storage's yaw) SavedEntityImplementation (authored id), StorageController,
//                    StorageEntity, TileFeatureController (the tile under it); a storage built at a site
//                    also carries that site (BuildController, BuildableController, tag "Building"),
//                    whose record is the storage's
//     Upgrades       Worker 1..3 and Capacity: UpgradeController + UpgradeModifierController
//     Content        the feature's content, everything a player meets (hidden while the tile is
//                    locked): the shed and the sign with the three "held/capacity" labels, and
//       Ready        the zone in front (south at yaw 0) (InteractionTrigger + sphere + ring)
//                    At a site the shed and sign are its stages (floor, walls, roof, sign
//                    dropping in, under Stages), Build holds the pad, the site's zone and the
//                    cost panel, and Ready (with the storage's zone) shows once it stands.
//     Workers        Worker 1..3 at their drop-off points, inactive until hired:
//                    NavMeshAgent, WorkerController; Model (the miner's model recoloured,
//                    WorkerAnimationEvents)
//   House c,r        SavedEntityImplementation, HouseController, TileFeatureController;
//                    Content: the house and its blocker
// The storage's controller and record stay on the root, which is always
// active, so it receives its saved record at load.
//
// Upgrades: worker N + 1's upgrade hangs below worker N's and unlocks at its
// level 1, so the slots are bought in order whatever the popup shows; its
// price follows its own curve from its own base price (the difference to the
// previous worker's is the base upgrade's step).
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/SiteBuilder.h"
#include "content/WorldData.h"
#include "platform/navigation.h"
#include "platform/scene.h"

namespace oreworks {

class BuildableController;
class MineController;
class StorageController;
class TileController;

// Where the storage's zone sits, from the storage's root.
inline constexpr const char* kStorageZonePath = "Content/Ready/Zone";

inline constexpr float kStorageZoneRadius = 1.6f;          // world units
inline constexpr float kStorageZoneForward = -2.6f;        // world z of the zone from the building (south)
inline constexpr glm::vec2 kShedSize = kStorageFootprint;  // the shed's footprint (x, z), blocks the player
inline constexpr glm::vec2 kHouseSize{1.9f, 1.9f};         // a house's footprint (x, z)

// `mines` in the order of world.mines, `tiles` indexed by row * columns +
// column. A storage built at a site sets `*built` (when given) to its buildable.
StorageController* BuildStorage(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                const StorageData& data, const std::vector<TileController*>& tiles,
                                const std::vector<MineController*>& mines, platform::Transform* parent,
                                BuildableController** built = nullptr);

// The footprints the storages and houses cut from the navigation mesh.
void AddStorageObstacles(const WorldData& world, std::vector<platform::NavObstacleBox>& out);

}  // namespace oreworks
