#pragma once
// Builds what surrounds the play: the sky and sun, the sea, the camera that
// follows the player, and the decorations (trees, bushes, stones, flowers)
// that stand on tiles and appear with them.
//
//   Main Camera     tag "MainCamera": Camera, CameraBrain
//   Player Camera   VirtualCamera following the player, VirtualHorizontalCamera
//                   (keeps the world's width on every aspect ratio)
//   Sun             DirectionalLight with shadows
//   Sea             a wide water plane below the tiles, with a shallow rim around the map
//   Decorations     each a TileFeatureController on its tile (shown once the tile is bought)
#include <vector>

#include "content/WorldData.h"
#include "platform/scene.h"

namespace platform {
class Camera;
}

namespace oreworks {

class TileController;

// The world y of the sea surface.
inline constexpr float kSeaLevel = -0.7f;

platform::Camera* BuildCamera(platform::Scene& scene, const WorldData& world, platform::GameObject* player);
void BuildSky(platform::Scene& scene, const WorldData& world);
void BuildSea(platform::Scene& scene, const WorldData& world);
void BuildDecorations(platform::Scene& scene, const WorldData& world, const std::vector<TileController*>& tiles);

}  // namespace oreworks
