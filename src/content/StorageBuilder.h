#pragma once
// Builds the storage buildings, their workers, upgrades and houses.
//
//   Storage <id>     (turned by the storage's yaw) SavedEntityImplementation (authored id), StorageController,
//                    StorageEntity, TileFeatureController (the tile under it)
//     Upgrades       Worker 1..3 and Capacity: UpgradeController + UpgradeModifierController
//     Building       the feature's content, everything a player meets (hidden while the
//                    tile is locked): the shed (its blocker collider), the sign with the
//                    three "held/capacity" labels, and the zone in front (south at yaw 0)
//                    (InteractionTrigger + sphere + ring)
//     Workers        Worker 1..3 at their drop-off points, inactive until hired:
//                    NavMeshAgent, WorkerController; Model (the miner's model recoloured,
//                    WorkerAnimationEvents)
//   House c,r        SavedEntityImplementation, HouseController, TileFeatureController;
//                    Content: the house and its blocker
// The storage's controller and record stay on the root, which is always
// active, so it receives its saved record at load; a construction site that
// keeps the building hidden until built switches "Building" (and the houses'
// "Content") only.
//
// Upgrades: worker N + 1's upgrade hangs below worker N's and unlocks at its
// level 1, so the slots are bought in order whatever the popup shows; its
// price follows its own curve from its own base price (the difference to the
// previous worker's is the base upgrade's step).
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/navigation.h"
#include "platform/scene.h"

namespace oreworks {

class MineController;
class StorageController;
class TileController;

inline constexpr float kStorageZoneRadius = 1.6f;    // world units
inline constexpr float kStorageZoneForward = -2.6f;  // world z of the zone from the building (south)
inline constexpr glm::vec2 kShedSize{3.0f, 2.2f};    // the shed's footprint (x, z), blocks the player
inline constexpr glm::vec2 kHouseSize{1.9f, 1.9f};   // a house's footprint (x, z)

// `mines` in the order of world.mines; `tileAt` gives the tile of a coordinate.
StorageController* BuildStorage(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                const StorageData& data, const std::vector<TileController*>& tiles,
                                const std::vector<MineController*>& mines, platform::Transform* parent);

// The footprints the storages and houses cut from the navigation mesh.
void AddStorageObstacles(const WorldData& world, std::vector<platform::NavObstacleBox>& out);

}  // namespace oreworks
