#pragma once
// Builds the wonder at the far end of the map, its hint zone, and the camera
// zones of the world file.
//
//   Wonder             SavedEntityImplementation (authored id), TileFeatureController (its tile)
//     Content          WonderUnlockController; the pedestal's blocker
//       Locked         the covered statue in its scaffold and the requirement panel
//                      (BuildCurrencyItemController: what is still missing)
//       Unlocked       the golden statue with its torch
//     Hint Zone        TriggerWonderHintController, InteractionTrigger + sphere + ring
//       Hint           the floating banner (grows in, WonderHintUnlockAnimation)
//     Wonder Camera    VirtualCamera aimed at the wonder, priority above the player's 10
//   Camera Zone n      TileFeatureController; Content: TriggerCameraController with a box
//                      trigger and its VirtualCamera that follows the player from higher up
// Every zone camera keeps the world's width on every aspect ratio (VirtualHorizontalCamera).
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace platform {
class Camera;
}

namespace oreworks {

class TileController;

inline constexpr glm::vec2 kWonderSize{3.0f, 3.0f};  // the pedestal's footprint (x, z), blocks the player

void BuildWonder(platform::Scene& scene, const WorldData& world, const Economy& economy,
                 const std::vector<TileController*>& tiles, platform::Camera* camera, platform::Transform* parent);
void BuildCameraZones(platform::Scene& scene, const WorldData& world, const std::vector<TileController*>& tiles,
                      platform::GameObject* player, platform::Camera* camera, platform::Transform* parent);

}  // namespace oreworks
