/*
 * Assembles the wonder and the camera zones as trees of scene objects and wires their controllers
 * together; the behaviour itself runs in those controllers. BuildWonder makes the covered and the
 * unveiled statue side by side under one content object and hands both to the unlock controller,
 * then adds a hint zone that gets a banner and a camera. BuildCameraZones repeats a smaller
 * pattern per zone: a trigger box, its controller and a camera that follows the player. In both,
 * the camera object starts inactive and is passed to the zone's controller.
 */
#include "content/WonderBuilder.h"

#include <cctype>
#include <string>

#include "content/Shapes.h"
#include "economy/CurrencyController.h"
#include "economy/Extensions.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "player/VirtualHorizontalCamera.h"
#include "world/BuildCurrencyItemController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"
#include "world/TriggerCameraController.h"
#include "world/TriggerWonderHintController.h"
#include "world/WonderHintUnlockAnimation.h"
#include "world/WonderUnlockController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kMarble{0.90f, 0.88f, 0.84f, 1};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.22f, 1};
constexpr glm::vec4 kTarp{0.55f, 0.60f, 0.66f, 1};
constexpr glm::vec4 kScaffold{0.62f, 0.44f, 0.27f, 1};
constexpr glm::vec4 kFlame{1.0f, 0.55f, 0.15f, 1};

// Finds the tile's controller in a row-major list: with 10 columns, tile (3, 2) is entry 2 * 10 +
// 3 = 23. The list therefore needs an entry for every map cell, empty ones included. A space in
// the map or a coordinate outside it gives null.
TileController* TileOf(const WorldData& world, const std::vector<TileController*>& tiles, TileCoord c) {
  return world.HasTile(c) ? tiles[size_t(c.y * world.columns + c.x)] : nullptr;
}

// The wider lens every zone camera keeps across aspect ratios.
void KeepWidth(VirtualCamera* vc, Camera* camera, float fieldOfView) {
  // Without a scene camera there is nothing to fit the width to, so the component is left out.
  if (!camera) return;
  auto* horizontal = vc->gameObject().AddComponent<VirtualHorizontalCamera>();
  horizontal->virtualCamera = vc;
  horizontal->camera = camera;
  horizontal->m_fieldOfView = fieldOfView;
}

// Positions are the centres of the blocks, stacked without gaps: the step spans heights 0 to 0.4,
// the base 0.4 to 1.6 and the cornice 1.6 to 1.8. Changing one height means moving the blocks
// above it, and the statue and scaffold too.
void BuildPedestal(Scene& s, Transform* at) {
  Shape(s, "Step", Meshes::Cube(), Shade(kMarble, 0.9f), {0, 0.2f, 0}, {kWonderSize.x, 0.4f, kWonderSize.y}, at);
  Shape(s, "Base", Meshes::Cube(), kMarble, {0, 1.0f, 0}, {2.2f, 1.2f, 2.2f}, at);
  Shape(s, "Cornice", Meshes::Cube(), Shade(kMarble, 1.05f), {0, 1.7f, 0}, {2.5f, 0.2f, 2.5f}, at);
}

void BuildStatue(Scene& s, Transform* at) {
  Shape(s, "Robe", Meshes::Cone(10), kGold, {0, 1.8f, 0}, {1.5f, 2.6f, 1.5f}, at);
  Shape(s, "Body", Meshes::Cylinder(10), kGold, {0, 3.1f, 0}, {0.7f, 1.2f, 0.6f}, at);
  Shape(s, "Head", Meshes::IcoSphere(1), kGold, {0, 4.0f, 0}, {0.6f, 0.6f, 0.6f}, at);
  // Five rays tilted by 25 degrees and fanned out around the head at yaws of -70, -35, 0, 35 and
  // 70 degrees.
  for (int i = 0; i < 5; ++i) {
    GameObject* ray = Shape(s, "Crown", Meshes::Cone(4), kGold, {0, 4.35f, 0}, {0.12f, 0.5f, 0.12f}, at);
    ray->transform().SetLocalEulerAngles({-25, float(i - 2) * 35.f, 0});
  }
  Shape(s, "Arm", Meshes::Cylinder(8), kGold, {0.45f, 4.1f, 0}, {0.22f, 1.3f, 0.22f}, at);
  GameObject* flame = Shape(s, "Flame", Meshes::IcoSphere(1), kFlame, {0.45f, 4.95f, 0}, {0.42f, 0.6f, 0.42f}, at);
  flame->GetComponent<MeshRenderer>()->material.emission = 0.9f;
  Shape(s, "Tablet", Meshes::Cube(), Shade(kGold, 0.85f), {-0.4f, 3.1f, -0.3f}, {0.35f, 0.55f, 0.12f}, at);
}

void BuildScaffold(Scene& s, Transform* at) {
  Shape(s, "Tarp", Meshes::Cone(8), kTarp, {0, 2.9f, 0}, {1.9f, 3.0f, 1.9f}, at);
  // Four poles, one per combination of the two x and two z values, with their lower ends sunk into
  // the cornice.
  for (float x : {-1.05f, 1.05f})
    for (float z : {-1.05f, 1.05f}) Shape(s, "Pole", Meshes::Cube(), kScaffold, {x, 3.0f, z}, {0.12f, 2.6f, 0.12f}, at);
  for (float y : {2.2f, 3.6f}) {
    Shape(s, "Plank", Meshes::Cube(), kScaffold, {0, y, -1.05f}, {2.3f, 0.1f, 0.3f}, at);
    Shape(s, "Plank", Meshes::Cube(), kScaffold, {0, y, 1.05f}, {2.3f, 0.1f, 0.3f}, at);
  }
}

// The requirement panel: "WONDER" over the currency icon and what is still missing.
BuildCurrencyItemController* BuildPanel(Scene& s, Transform* at) {
  constexpr glm::vec2 units{380, 170};
  // Canvas units per world unit: the 380 x 170 panel comes out about 3.3 x 1.48 world units big.
  // Raising this shrinks the whole panel but keeps its layout.
  constexpr float perWorld = 115;
  GameObject* canvasObject = s.CreateGameObject("Panel", at);
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  canvasObject->transform().SetLocalPosition({0, 6.3f, 0});
  canvasObject->transform().SetLocalEulerAngles({35, 0, 0});
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->SetWorldSize(units, units / perWorld);
  RectTransform& title = UiElement(s, "Title", canvasObject->transform(), {units.x, 64});
  title.SetAnchoredPosition({0, 50});
  UiText(title, "WONDER", 46)->color = kGold;
  RectTransform& row = UiElement(s, "Cost", canvasObject->transform(), {units.x, 96});
  row.SetAnchoredPosition({0, -30});
  RectTransform& icon = UiElement(s, "Icon", row.transform(), {72, 72});
  icon.SetAnchoredPosition({-90, 0});
  auto* image = icon.gameObject().AddComponent<Image>();
  // The icon is display only, so it must not catch the pointer.
  image->raycastTarget = false;
  RectTransform& amount = UiElement(s, "Amount", row.transform(), {220, 96});
  amount.SetAnchoredPosition({40, 0});
  auto* item = row.gameObject().AddComponent<BuildCurrencyItemController>();
  item->icon = image;
  item->label = UiText(amount, "", 58);
  return item;
}

}  // namespace

void BuildWonder(Scene& s, const WorldData& world, const Economy& economy, const std::vector<TileController*>& tiles,
                 Camera* camera, Transform* parent) {
  const WonderData& data = world.wonder;
  // A world without a wonder is valid; nothing is created for it.
  if (!data.present) return;
  const glm::vec2 xz = world.TileXZ(data.tile) + data.offset;
  GameObject* root = Child(s, "Wonder", parent, {xz.x, 0, xz.y});
  root->AddComponent<SavedEntityImplementation>(data.savedEntityId);
  GameObject* content = Child(s, "Content", &root->transform());
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = TileOf(world, tiles, data.tile);
  feature->content = content;

  // The box is 2 high and centred at height 1, so it stands on the ground and covers the
  // pedestal's full footprint.
  GameObject* blocker = Child(s, "Blocker", &content->transform(), {0, 1, 0});
  blocker->AddComponent<BoxCollider>(glm::vec3(kWonderSize.x, 2, kWonderSize.y));
  BuildPedestal(s, &content->transform());
  // Both states are built up front under separate parents, so that each can be shown or hidden as
  // a whole through its one object.
  GameObject* locked = Child(s, "Locked", &content->transform());
  BuildScaffold(s, &locked->transform());
  GameObject* unlocked = Child(s, "Unlocked", &content->transform());
  BuildStatue(s, &unlocked->transform());
  unlocked->AddComponent<WonderHintUnlockAnimation>();  // the statue pops up when it is revealed

  auto* wonder = content->AddComponent<WonderUnlockController>();
  wonder->ammount = {economy.Currency(data.currency), data.ammount};
  wonder->lockedState = locked;
  wonder->unlockedState = unlocked;
  // The panel hangs under the locked state, so it disappears together with the scaffold when that
  // object is switched off.
  wonder->currency = BuildPanel(s, &locked->transform());

  // The hint zone on the way in, its banner over the wonder and the camera that shows both.
  GameObject* zone = Child(s, "Hint Zone", &content->transform(), {data.hintOffset.x, 0, data.hintOffset.y});
  auto* sphere = zone->AddComponent<SphereCollider>(data.hintRadius);
  sphere->SetIsTrigger(true);
  auto* hintZone = zone->AddComponent<TriggerWonderHintController>();
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->controller = hintZone;
  GameObject* ring = Child(s, "Ring", &zone->transform());
  // Disc is given a diameter here, hence twice the radius; the drawn ring then matches the sphere
  // that triggers the hint.
  Disc(s, "Disc", data.hintRadius * 2, glm::vec4(glm::vec3(kGold), 0.35f), &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = data.hintRadius;
  shape->minScale = 0.85f;
  shape->ring = ring;
  shape->collider = sphere;

  GameObject* hint = Child(s, "Hint", &content->transform(), {0, 7.6f, 0});
  auto* label = Child(s, "Text", &hint->transform())->AddComponent<WorldText>();
  label->fontSize = 1.0f;
  label->faceCamera = true;
  label->color = kGold;
  // The currency's display title, or its id if the list has no such currency.
  const std::string title = [&] {
    for (const CurrencyData& c : world.currencies)
      if (c.id == data.currency) return c.title;
    return data.currency;
  }();
  std::string shout = title;
  // toupper is undefined for negative values, which a plain char can hold for bytes above 127; the
  // cast to unsigned char avoids that.
  for (char& c : shout) c = char(std::toupper(static_cast<unsigned char>(c)));
  label->SetText("HOLD " + IdleFramework::FormatCoins(data.ammount) + " " + shout + " TO UNVEIL IT");
  label->maxWidth = 9;
  hintZone->hint = hint;
  hintZone->delay = data.hintDelay;

  GameObject* view = Child(s, "Wonder Camera", &root->transform(), data.cameraOffset);
  auto* vc = view->AddComponent<VirtualCamera>();
  vc->priority = data.cameraPriority;
  // The root sits on the ground, so the offset lifts the aim 3.5 units, to about the middle of the
  // statue.
  vc->lookAt = root;
  vc->lookAtOffset = {0, 3.5f, 0};
  vc->lens.farClipPlane = 300;
  KeepWidth(vc, camera, world.camera.horizontalFieldOfView);
  view->SetActive(false);  // until the hint zone shows it (its own Awake waits for the tile)
  hintZone->virtualCamera = vc;
}

// Builds one independent zone per entry of the world data, named by its index. The trigger sits on
// the content object, which the tile feature controls, while the camera hangs beside it on the
// root.
void BuildCameraZones(Scene& s, const WorldData& world, const std::vector<TileController*>& tiles, GameObject* player,
                      Camera* camera, Transform* parent) {
  for (size_t i = 0; i < world.cameraZones.size(); ++i) {
    const CameraZoneData& data = world.cameraZones[i];
    const glm::vec2 xz = world.TileXZ(data.tile) + data.offset;
    GameObject* root = Child(s, "Camera Zone " + std::to_string(i), parent, {xz.x, 0, xz.y});
    GameObject* content = Child(s, "Content", &root->transform());
    auto* feature = root->AddComponent<TileFeatureController>();
    feature->tile = TileOf(world, tiles, data.tile);
    feature->content = content;
    // Centred 2 units up and 4 high, so the box reaches from the ground to height 4 over the
    // zone's x and z size.
    auto* box = content->AddComponent<BoxCollider>(glm::vec3(data.size.x, 4, data.size.y), glm::vec3(0, 2, 0));
    box->SetIsTrigger(true);
    auto* zone = content->AddComponent<TriggerCameraController>();
    auto* trigger = content->AddComponent<InteractionTrigger>();
    trigger->controller = zone;

    GameObject* view = Child(s, "Zone Camera", &root->transform());
    auto* vc = view->AddComponent<VirtualCamera>();
    vc->priority = data.priority;
    vc->follow = player;
    // Following and aiming both target the player and share one damping, so the zone camera trails
    // with the same softness as the world's camera settings ask for.
    vc->followOffset = data.cameraOffset;
    vc->followDamping = world.camera.damping;
    vc->lookAt = player;
    vc->lookAtOffset = data.lookOffset;
    vc->lookAtDamping = world.camera.damping;
    vc->lens.farClipPlane = 300;
    KeepWidth(vc, camera, world.camera.horizontalFieldOfView);
    view->SetActive(false);  // until the player walks in
    zone->virtualCamera = vc;
  }
}

}  // namespace oreworks
