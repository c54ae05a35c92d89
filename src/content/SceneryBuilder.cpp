/*
 * Sets up what lies around the playing field: cameras, light and fog, water with distant islets,
 * and decorations on tiles. The four public builders are separate from each other, but BuildCamera
 * needs the player to exist and stand in place, and BuildDecorations needs the finished tile list.
 * Both the islets and the decorations draw their trees with the same helper. Everything is
 * composed from simple coloured shapes, and what should appear later is handed to a controller
 * rather than switched here.
 */
#include "content/SceneryBuilder.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "content/HudBuilder.h"
#include "content/Shapes.h"
#include "economy/VisualLevelController.h"
#include "platform/camera.h"
#include "platform/light.h"
#include "player/VirtualHorizontalCamera.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kTrunk{0.50f, 0.34f, 0.20f, 1};
constexpr glm::vec4 kLeaves{0.24f, 0.56f, 0.26f, 1};
constexpr glm::vec4 kPine{0.16f, 0.45f, 0.28f, 1};
constexpr glm::vec4 kStone{0.62f, 0.62f, 0.64f, 1};

// Builds around `at`, whose y 0 is the foot of the trunk. Pines stack two cones; other trees use
// two overlapping spheres, the upper one lighter and off centre.
void BuildTree(Scene& s, Transform* at, bool pine) {
  Shape(s, "Trunk", Meshes::Cylinder(7), kTrunk, {0, 0.5f, 0}, {0.32f, 1.0f, 0.32f}, at);
  if (pine) {
    Shape(s, "Crown", Meshes::Cone(7), kPine, {0, 1.0f, 0}, {1.5f, 1.5f, 1.5f}, at);
    Shape(s, "Top", Meshes::Cone(7), Shade(kPine, 1.12f), {0, 1.8f, 0}, {1.1f, 1.2f, 1.1f}, at);
    return;
  }
  Shape(s, "Crown", Meshes::IcoSphere(1), kLeaves, {0, 1.55f, 0}, {1.5f, 1.35f, 1.5f}, at);
  Shape(s, "Crown2", Meshes::IcoSphere(1), Shade(kLeaves, 1.1f), {0.35f, 2.0f, 0.2f}, {0.9f, 0.8f, 0.9f}, at);
}

constexpr glm::vec4 kPlank{0.66f, 0.48f, 0.28f, 1};
constexpr glm::vec4 kIron{0.35f, 0.36f, 0.40f, 1};
constexpr glm::vec4 kCloth{0.92f, 0.30f, 0.22f, 1};
constexpr glm::vec4 kCanvas{0.93f, 0.88f, 0.74f, 1};
constexpr glm::vec4 kGlow{1.0f, 0.90f, 0.55f, 1};

// The props a growing mine town gathers: crates, lamps, flags, ore carts, tents.
bool BuildProp(Scene& s, const DecorationData& d, Transform* at) {
  // Returns true once a kind is recognised. An unknown kind creates nothing and returns false,
  // which lets BuildDecoration go on with the plants and stones.
  if (d.kind == "crate") {
    Shape(s, "Crate", Meshes::Cube(), kPlank, {0, 0.35f, 0}, {0.7f, 0.7f, 0.7f}, at);
    Shape(s, "Crate2", Meshes::Cube(), Shade(kPlank, 0.85f), {0.55f, 0.25f, 0.3f}, {0.5f, 0.5f, 0.5f}, at);
  } else if (d.kind == "lamp") {
    Shape(s, "Pole", Meshes::Cylinder(6), kIron, {0, 1.1f, 0}, {0.12f, 2.2f, 0.12f}, at);
    Shape(s, "Light", Meshes::IcoSphere(1), kGlow, {0, 2.3f, 0}, {0.35f, 0.35f, 0.35f}, at)
        ->GetComponent<MeshRenderer>()
        ->material.emission = 0.9f;
  } else if (d.kind == "flag") {
    Shape(s, "Pole", Meshes::Cylinder(6), kIron, {0, 1.4f, 0}, {0.08f, 2.8f, 0.08f}, at);
    Shape(s, "Cloth", Meshes::Cube(), kCloth, {0.4f, 2.45f, 0}, {0.75f, 0.45f, 0.04f}, at);
  } else if (d.kind == "cart") {
    Shape(s, "Tub", Meshes::Cube(), kIron, {0, 0.55f, 0}, {0.9f, 0.5f, 1.3f}, at);
    Shape(s, "Load", Meshes::IcoSphere(0), Shade(kIron, 0.6f), {0, 0.85f, 0}, {0.8f, 0.35f, 1.1f}, at);
    for (float z : {-0.4f, 0.4f})
      Shape(s, "Wheel", Meshes::Cylinder(10), Shade(kIron, 0.5f), {0.48f, 0.25f, z}, {0.35f, 0.08f, 0.35f}, at)
          ->transform()
          .SetLocalEulerAngles({0, 0, 90});
  } else if (d.kind == "tent") {
    // A four-sided cone is a pyramid; a turn of 45 degrees swaps its edges and faces as seen from
    // -z, where the door stands.
    Shape(s, "Tent", Meshes::Cone(4), kCanvas, {0, 0.7f, 0}, {1.8f, 1.4f, 1.8f}, at)
        ->transform()
        .SetLocalEulerAngles({0, 45, 0});
    Shape(s, "Door", Meshes::Cube(), Shade(kCanvas, 0.6f), {0, 0.35f, -0.62f}, {0.4f, 0.7f, 0.04f}, at);
  } else {
    return false;
  }
  return true;
}

// Tries the props first, then trees, bush and stone. Whatever is left, including a misspelt kind,
// becomes a patch of flowers, so a new kind needs its own branch above that fallback.
void BuildDecoration(Scene& s, const DecorationData& d, Transform* at) {
  if (BuildProp(s, d, at)) return;
  if (d.kind == "tree" || d.kind == "pine") return BuildTree(s, at, d.kind == "pine");
  if (d.kind == "bush") {
    Shape(s, "Bush", Meshes::IcoSphere(1), Shade(kLeaves, 1.05f), {0, 0.35f, 0}, {0.9f, 0.65f, 0.9f}, at);
    Shape(s, "Bush2", Meshes::IcoSphere(1), kLeaves, {0.45f, 0.28f, 0.2f}, {0.6f, 0.5f, 0.6f}, at);
    return;
  }
  if (d.kind == "stone") {
    Shape(s, "Stone", Meshes::Rock(99, 0.3f), kStone, {0, 0.2f, 0}, {0.8f, 0.5f, 0.7f}, at);
    return;
  }
  const glm::vec4 petals[] = {{1, 0.9f, 0.3f, 1}, {1, 0.5f, 0.6f, 1}, {0.95f, 0.95f, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    // Six flowers in three columns and two rows: i = 4 is column 1, row 1, at x 0 and z 0.2. The
    // colour follows the column, so both rows repeat the same three colours.
    const glm::vec3 p{float(i % 3) * 0.35f - 0.35f, 0.08f, float(i / 3) * 0.4f - 0.2f};
    Shape(s, "Flower", Meshes::IcoSphere(0), petals[i % 3], p, {0.16f, 0.16f, 0.16f}, at);
  }
}

}  // namespace

// Two objects share the work: the main camera renders and carries the brain, while the virtual
// camera holds the follow and look settings. The player's position is read here once for the
// start, so the player must be placed before this call.
Camera* BuildCamera(Scene& scene, const WorldData& world, GameObject* player) {
  GameObject* main = scene.CreateGameObject("Main Camera");
  main->SetTag("MainCamera");
  auto* camera = main->AddComponent<Camera>();
  camera->backgroundColor = world.look.sky;
  camera->farClipPlane = 300;
  main->AddComponent<CameraBrain>()->defaultBlend = 1;
  // Both cameras begin at this point, already at the follow offset, so the first frame needs no
  // glide towards the player.
  const glm::vec3 start = player->transform().position() + world.camera.offset;
  main->transform().SetPosition(start);
  main->transform().LookAt(player->transform().position() + world.camera.lookOffset);

  GameObject* follow = scene.CreateGameObject("Player Camera");
  follow->transform().SetPosition(start);
  auto* virtualCamera = follow->AddComponent<VirtualCamera>();
  virtualCamera->follow = player;
  virtualCamera->followOffset = world.camera.offset;
  // Following and looking use the same damping value, so the view turns at the pace at which it
  // moves.
  virtualCamera->followDamping = world.camera.damping;
  virtualCamera->lookAt = player;
  virtualCamera->lookAtOffset = world.camera.lookOffset;
  virtualCamera->lookAtDamping = world.camera.damping;
  // Equal to the real camera's far plane set above; change the two together.
  virtualCamera->lens.farClipPlane = 300;
  auto* horizontal = follow->AddComponent<VirtualHorizontalCamera>();
  horizontal->virtualCamera = virtualCamera;
  horizontal->camera = camera;
  horizontal->m_fieldOfView = world.camera.horizontalFieldOfView;
  horizontal->shorterSide = world.camera.fitShorterSide;
  // A ratio rather than a size, so it holds at whatever resolution the screen has.
  horizontal->topBandShare = hud::kLandscapeBandDepth / hud::kReferenceWidth;
  horizontal->maxVerticalFieldOfView = world.camera.maxVerticalFieldOfView;
  return camera;
}

void BuildSky(Scene& scene, const WorldData& world) {
  RenderSettings& look = RenderSettings::Of(scene);
  look.skyColor = world.look.sky;
  look.ambientColor = world.look.ambient;
  // The far sea fades into the sky well before the horizon, so a tall
  // screen's top shows no hard edge between the two.
  look.fogStart = 40;
  // Ends well short of the cameras' far plane of 300, so distant water has faded into the sky
  // colour before it is clipped.
  look.fogEnd = 130;
  look.shadowDistance = 45;
  GameObject* sunObject = scene.CreateGameObject("Sun");
  auto* sun = sunObject->AddComponent<DirectionalLight>();
  sun->color = world.look.sunColor;
  sun->intensity = world.look.sunIntensity;
  sun->shadowStrength = 0.6f;
  sunObject->transform().SetRotation(Euler(world.look.sunEuler));
}

// Stacks three planes 0.01 apart: deep water lowest, the faint band above it, the bright shallows
// on top. The gaps decide which colour wins where they overlap; at equal heights the planes would
// flicker.
void BuildSea(Scene& scene, const WorldData& world) {
  GameObject* sea = scene.CreateGameObject("Sea");
  sea->SetLayer(Layers::NameToLayer("Water"));
  GameObject* water =
      Shape(scene, "Water", Meshes::Plane(), world.look.water, {0, kSeaLevel, 0}, {600, 1, 600}, &sea->transform());
  water->GetComponent<MeshRenderer>()->material.castShadows = false;
  // Lighter shallows around the map, a little above the deep water.
  const float w = float(world.columns) * world.tileSize + world.tileSize * 1.5f;
  // The extra 1.5 tiles are shared by both sides, 0.75 each. Ten rows of size 4 give a depth of
  // 46.
  const float d = float(world.rows) * world.tileSize + world.tileSize * 1.5f;
  const glm::vec4 shallow = glm::mix(world.look.water, world.look.sand, 0.3f);
  GameObject* shelf =
      Shape(scene, "Shallows", Meshes::Plane(), shallow, {0, kSeaLevel + 0.02f, 0}, {w, 1, d}, &sea->transform());
  shelf->GetComponent<MeshRenderer>()->material.castShadows = false;
  // A wider, fainter band beyond them, so the shelf fades into the deep
  // water in two steps rather than ending in one hard line.
  const float band = world.tileSize * 2;
  // Two tiles wider in total, so one tile shows on each side beyond the shallows, with about half
  // their share of sand colour.
  GameObject* outer = Shape(scene, "Shelf", Meshes::Plane(), glm::mix(world.look.water, world.look.sand, 0.14f),
                            {0, kSeaLevel + 0.01f, 0}, {w + band, 1, d + band}, &sea->transform());
  outer->GetComponent<MeshRenderer>()->material.castShadows = false;

  // Distant islets all around, so the sea a tall screen shows above the
  // island is not empty: sand, a grass top and a tree or two, fogged by the distance.
  const glm::vec3 centre = (world.TileCenter({0, 0}) + world.TileCenter({world.columns - 1, world.rows - 1})) * 0.5f;
  // Half the longer side of the shallows. Adding it makes an islet's distance count from about the
  // map's edge: with a longer side of 46, distance 22 puts it 45 from the centre.
  const float reach = std::max(w, d) * 0.5f;
  struct Islet {
    float degrees, distance, size;
    int trees;
  };
  const Islet islets[] = {{80, 22, 7, 2}, {105, 34, 5, 1}, {60, 40, 9, 3},  {130, 26, 6, 1},
                          {25, 30, 5, 1}, {155, 38, 8, 2}, {-20, 28, 6, 1}, {200, 32, 7, 2}};
  GameObject* far = Child(scene, "Islets", &sea->transform());
  for (const Islet& i : islets) {
    // Angles run from +x towards +z, so 80 and 105 lie almost straight along +z, while -20 and 200
    // lie a little behind the map's sides.
    const float a = glm::radians(i.degrees);
    const glm::vec3 at = centre + glm::vec3(std::cos(a), 0, std::sin(a)) * (reach + i.distance);
    // Takes only x and z from the computed spot; the height is the sea's, whatever the height of
    // the tile centres.
    GameObject* islet = Child(scene, "Islet", &far->transform(), {at.x, kSeaLevel, at.z});
    Shape(scene, "Sand", Meshes::Cylinder(12), world.look.sand, {0, 0.1f, 0}, {i.size, 0.5f, i.size * 0.7f},
          &islet->transform());
    Shape(scene, "Grass", Meshes::Cylinder(12), world.look.grass, {0, 0.4f, 0}, {i.size * 0.7f, 0.4f, i.size * 0.45f},
          &islet->transform());
    for (int t = 0; t < i.trees; ++t) {
      // Centres the row on the islet: three trees stand at x -1.4, 0 and 1.4, and a single one at
      // 0.
      GameObject* tree =
          Child(scene, "Tree", &islet->transform(), {(float(t) - 0.5f * float(i.trees - 1)) * 1.4f, 0.55f, 0});
      // Even indices are pines, so an islet with one tree has a pine.
      BuildTree(scene, &tree->transform(), t % 2 == 0);
    }
  }
}

void BuildDecorations(Scene& scene, const WorldData& world, const std::vector<TileController*>& tiles) {
  GameObject* root = scene.CreateGameObject("Decorations");
  for (const DecorationData& d : world.decorations) {
    const glm::vec3 at = world.TileCenter(d.tile) + glm::vec3(d.offset.x, 0, d.offset.y);
    GameObject* holder = Child(scene, d.kind, &root->transform(), at);
    GameObject* content = Child(scene, "Content", &holder->transform());
    content->transform().SetLocalScale(glm::vec3(d.scale));
    // The yaw is computed from the tile, so a decoration looks the same in each run without
    // storing an angle: tile (2, 3) gives 74 + 273 = 347 degrees.
    content->transform().SetLocalEulerAngles({0, float((d.tile.x * 37 + d.tile.y * 91) % 360), 0});
    if (d.minLevel > 1) {  // a prop of a later level: its look waits for the player (levels count from 0 inside)
      // The level controller gets an object inside the content, which the tile feature already
      // holds. With both on the same object, a bought tile could show a prop before its level.
      GameObject* look = Child(scene, "Look", &content->transform());
      BuildDecoration(scene, d, &look->transform());
      auto* visual = holder->AddComponent<IdleFramework::VisualLevelController>();
      // A level of 3 in the world data becomes 2 here.
      visual->minLevel = d.minLevel - 1;
      visual->sceneObjects.push_back(look);
    } else {
      BuildDecoration(scene, d, &content->transform());
    }
    auto* feature = holder->AddComponent<TileFeatureController>();
    // Row by row, so the decoration's tile must lie on the map.
    feature->tile = tiles[size_t(d.tile.y * world.columns + d.tile.x)];
    feature->content = content;
  }
}

}  // namespace oreworks
