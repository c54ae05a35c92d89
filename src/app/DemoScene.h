#pragma once
// A small scene that exercises everything the renderer draws, shown by the
// window until the game's world exists: a grid of tiles and a few shapes
// under the sun (shadows, a transparent block, a spinning emissive cube),
// smoke particles, a world label, and a HUD with a button, its label and a
// fill bar. Each tap on the button fills the bar a step and is kept in the
// preference store ("demo_taps"); quitting records "demo_quit_frame".
//
// The constants below are what the screenshot test looks for.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene.h"

namespace oreworks::app {

namespace demo {
inline constexpr glm::vec4 kSkyColor{0.56f, 0.78f, 0.93f, 1};
inline constexpr glm::vec3 kAmbientColor{0.42f, 0.45f, 0.52f};
inline constexpr glm::vec3 kSunColor{1.0f, 0.95f, 0.85f};
inline constexpr float kSunIntensity = 0.75f;
inline constexpr glm::vec3 kSunEuler{55, -35, 0};                // degrees: the sun's rotation
inline constexpr glm::vec4 kTileColorA{0.42f, 0.70f, 0.33f, 1};  // tiles alternate A and B
inline constexpr glm::vec4 kTileColorB{0.36f, 0.62f, 0.29f, 1};
inline constexpr int kTileColumns = 5;
inline constexpr int kTileRows = 7;
inline constexpr float kTileSpacing = 2;  // world units between tile centres
inline constexpr float kTileTop = 0;      // world y of the tiles' top faces
inline constexpr glm::vec4 kButtonColor{0.98f, 0.62f, 0.16f, 1};
inline constexpr const char* kButtonName = "DemoButton";
inline constexpr const char* kFreeTileName = "Tile 1,1";  // a tile nothing stands on or shades
}  // namespace demo

// Builds the demo scene into `scene` as one build (Awake/Start run).
void BuildDemoScene(platform::Scene& scene);

}  // namespace oreworks::app
