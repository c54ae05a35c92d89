/*
 * Builds the construction sites where the player pays for a building, a gate, a bridge or a
 * station. BuildSites walks the world's entries, and BuildSite makes each root, has BuildSiteOn
 * add what all kinds share, then attaches the extras of the kind. What a site looks like comes in
 * through a callback that fills the stages between the opening dig and the final cleanup, so those
 * three are created in that order. One kit of smoke and animations serves all sites of a call.
 * Storage entries are left out here and keep an empty slot in the result.
 */
#include "content/SiteBuilder.h"

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "content/BridgeGate.h"
#include "content/Shapes.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "mining/HouseController.h"
#include "mining/MineController.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "world/BuildAnimator.h"
#include "world/BuildCanvasController.h"
#include "world/BuildCompleteAnimation.h"
#include "world/BuildController.h"
#include "world/BuildCurrencyItemController.h"
#include "world/BuildScaleAnimation.h"
#include "world/BuildableController.h"
#include "world/BuildableGateController.h"
#include "world/ConstructionZoneBeginAnimation.h"
#include "world/ConstructionZoneCleanupAnimation.h"
#include "world/ControllerProxyAnimation.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kDirt{0.55f, 0.40f, 0.26f, 1};
constexpr glm::vec4 kStake{0.78f, 0.62f, 0.38f, 1};
constexpr glm::vec4 kStone{0.70f, 0.68f, 0.64f, 1};
constexpr glm::vec4 kWall{0.96f, 0.90f, 0.78f, 1};
constexpr glm::vec4 kRoof{0.80f, 0.30f, 0.24f, 1};
constexpr glm::vec4 kWood{0.60f, 0.42f, 0.25f, 1};
constexpr glm::vec4 kDarkWood{0.42f, 0.28f, 0.17f, 1};
constexpr glm::vec4 kWindow{0.55f, 0.78f, 0.92f, 1};
constexpr glm::vec4 kFlag{0.25f, 0.55f, 0.90f, 1};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.22f, 1};
constexpr glm::vec4 kStationBrick{0.72f, 0.38f, 0.28f, 1};

using Kit = SiteKit;

// A recipe rather than an object: each call of the function makes a new puff under the given
// parent.
Prefab SmokePrefab() {
  return {"BuildSmoke", [](Scene& s, Transform* parent) {
            GameObject* fx = s.CreateGameObject("BuildSmoke", parent);
            auto* p = fx->AddComponent<ParticleSystem>();
            p->duration = 0.2f;
            p->looping = false;
            // With a rate of 0, all smoke comes from the single burst of 16 particles at time 0.
            p->rateOverTime = 0;
            p->bursts = {{0, 16}};
            p->shape = ParticleShape::Sphere;
            p->shapeRadius = 1.0f;
            p->startLifetime = {0.5f, 0.9f};
            p->startSpeed = {1.2f, 2.6f};
            p->startSize = {0.4f, 0.8f};
            // Slightly negative gravity lets the smoke drift upwards while the drag slows its
            // spread.
            p->gravityModifier = -0.03f;
            p->drag = 2.5f;
            p->startColor = {0.86f, 0.80f, 0.70f, 0.9f};
            p->sizeOverLifetimeEnd = 1.6f;
            p->colorOverLifetimeEnd = {1, 1, 1, 0};
            // The puff removes itself when it has finished, so whoever starts it need not keep
            // track of it.
            p->stopAction = ParticleStopAction::Destroy;
            return fx;
          }};
}

Transform* Part(Scene& s, const Kit& kit, const char* name, Transform* stages, const glm::vec3& base) {
  return SitePart(s, kit, name, stages, base);
}

// --- the parts of each kind, standing on the site's origin ------------------

void HouseParts(Scene& s, const Kit& kit, Transform* stages, uint32_t seed) {
  // Parts are made from the ground up, each with its base where the one below ends: the slab is
  // 0.3 high, so the walls start at 0.3, and their 1.6 bring the roof to 1.9. Changing one height
  // means moving the bases above it.
  Transform* base = Part(s, kit, "Foundation", stages, {0, 0, 0});
  Shape(s, "Slab", Meshes::Cube(), kStone, {0, 0.15f, 0}, {2.9f, 0.3f, 2.7f}, base);
  Transform* walls = Part(s, kit, "Walls", stages, {0, 0.3f, 0});
  // Odd seeds get the plain wall and roof colours, even ones darker shades, so sites built one
  // after the other differ.
  const glm::vec4 wall = seed % 2 ? kWall : Shade(kWall, 0.94f);
  Shape(s, "Walls", Meshes::Cube(), wall, {0, 0.8f, 0}, {2.5f, 1.6f, 2.3f}, walls);
  Shape(s, "Door", Meshes::Cube(), kDarkWood, {0.45f, 0.55f, -1.16f}, {0.55f, 1.1f, 0.06f}, walls);
  Shape(s, "Window", Meshes::Cube(), kWindow, {-0.55f, 0.95f, -1.16f}, {0.55f, 0.5f, 0.06f}, walls);
  Transform* roof = Part(s, kit, "Roof", stages, {0, 1.9f, 0});
  GameObject* top =
      Shape(s, "Roof", Meshes::Cone(4), seed % 2 ? kRoof : Shade(kRoof, 0.8f), {0, 0.65f, 0}, {3.9f, 1.3f, 3.7f}, roof);
  // Turns the pyramid by half a side, so its faces rather than its corners line up with the walls.
  top->transform().SetLocalEulerAngles({0, 45, 0});
  Transform* chimney = Part(s, kit, "Chimney", stages, {0.7f, 2.2f, 0.45f});
  Shape(s, "Chimney", Meshes::Cube(), kStone, {0, 0.4f, 0}, {0.35f, 0.8f, 0.35f}, chimney);
}

void GateParts(Scene& s, const Kit& kit, Transform* stages) {
  Transform* base = Part(s, kit, "Foundation", stages, {0, 0, 0});
  Shape(s, "Slab", Meshes::Cube(), kStone, {0, 0.15f, 0}, {2.9f, 0.3f, 2.5f}, base);
  Transform* towers = Part(s, kit, "Towers", stages, {0, 0.3f, 0});
  // The towers rise 2.2 from a base of 0.3, which is why the arch below starts at 2.5.
  for (float x : {-0.95f, 0.95f}) {
    Shape(s, "Tower", Meshes::Cube(), Shade(kStone, 0.92f), {x, 1.1f, 0}, {0.9f, 2.2f, 1.3f}, towers);
    Shape(s, "Window", Meshes::Cube(), kDarkWood, {x, 1.5f, -0.66f}, {0.3f, 0.45f, 0.04f}, towers);
  }
  Transform* arch = Part(s, kit, "Arch", stages, {0, 2.5f, 0});
  Shape(s, "Lintel", Meshes::Cube(), kWood, {0, 0.2f, 0}, {2.9f, 0.4f, 1.4f}, arch);
  // Spaced 0.8 apart from -1.2, the crenels stand at -1.2, -0.4, 0.4 and 1.2, even about the
  // middle.
  for (int i = 0; i < 4; ++i)
    Shape(s, "Crenel", Meshes::Cube(), kStone, {-1.2f + float(i) * 0.8f, 0.55f, 0}, {0.4f, 0.3f, 1.2f}, arch);
  // At x 0.95 the pole rises in the gap between the last two crenels, above the right-hand tower.
  Transform* flag = Part(s, kit, "Flag", stages, {0.95f, 3.1f, 0});
  Shape(s, "Pole", Meshes::Cylinder(6), kDarkWood, {0, 0.6f, 0}, {0.08f, 1.2f, 0.08f}, flag);
  Shape(s, "Cloth", Meshes::Cube(), kFlag, {0.3f, 1.0f, 0}, {0.55f, 0.35f, 0.04f}, flag);
}

// A station: a platform slab, a brick hall with a wide roof and a clock
// over the door, and a lamp at the platform's end.
void StationParts(Scene& s, const Kit& kit, Transform* stages) {
  Transform* base = Part(s, kit, "Platform", stages, {0, 0, 0});
  Shape(s, "Slab", Meshes::Cube(), kStone, {0, 0.15f, 0}, {3.0f, 0.3f, 2.8f}, base);
  // Marks the +z edge of the slab; the hall is shifted towards -z and has its door on that side.
  Shape(s, "Edge", Meshes::Cube(), kGold, {0, 0.31f, 1.32f}, {3.0f, 0.03f, 0.12f}, base);
  Transform* hall = Part(s, kit, "Hall", stages, {0, 0.3f, -0.2f});
  Shape(s, "Walls", Meshes::Cube(), kStationBrick, {0, 0.8f, 0}, {2.6f, 1.6f, 1.8f}, hall);
  Shape(s, "Door", Meshes::Cube(), kDarkWood, {0, 0.55f, -0.91f}, {0.6f, 1.1f, 0.06f}, hall);
  for (float x : {-0.85f, 0.85f})
    Shape(s, "Window", Meshes::Cube(), kWindow, {x, 0.95f, -0.91f}, {0.45f, 0.5f, 0.06f}, hall);
  Transform* roof = Part(s, kit, "Roof", stages, {0, 1.9f, 0});
  Shape(s, "Roof", Meshes::Cube(), kRoof, {0, 0.12f, 0}, {3.2f, 0.24f, 3.0f}, roof);
  Shape(s, "Ridge", Meshes::Cube(), Shade(kRoof, 0.8f), {0, 0.36f, -0.2f}, {2.8f, 0.24f, 1.6f}, roof);
  Transform* clock = Part(s, kit, "Clock", stages, {0, 2.6f, -1.0f});
  GameObject* face = Shape(s, "Face", Meshes::Cylinder(16), kWall, {0, 0.3f, 0}, {0.6f, 0.06f, 0.6f}, clock);
  // A cylinder stands along y; the quarter turn about x makes its round face look along z.
  face->transform().SetLocalEulerAngles({90, 0, 0});
  // The face is 0.06 thick, so its front is at -0.03; the hand's centre at -0.04 leaves it lying
  // right on that surface.
  Shape(s, "Hand", Meshes::Cube(), kDarkWood, {0, 0.4f, -0.04f}, {0.05f, 0.22f, 0.02f}, clock);
}

// Over the water: beams, the two halves of the deck and the rails, along x or z.
void BridgeParts(Scene& s, const Kit& kit, Transform* stages, const glm::vec3& at, bool alongX, float size) {
  // Turns bridge coordinates (along, across) into x and z, so one layout serves both directions.
  // For a = 1 and across = 0 the result is one unit further in x if the bridge runs along x,
  // otherwise one unit further in z.
  auto along = [&](float a, float across, float y) {
    return alongX ? glm::vec3(at.x + a, y, at.z + across) : glm::vec3(at.x + across, y, at.z + a);
  };
  // The same swap for sizes; it leaves out `at`, since a size has no position.
  auto extent = [&](float a, float y, float across) {
    return alongX ? glm::vec3(a, y, across) : glm::vec3(across, y, a);
  };
  // The base lies below ground level, so the beams end up under the deck, whose own base is at
  // -0.3.
  Transform* beams = Part(s, kit, "Beams", stages, along(0, 0, -0.5f));
  for (float side : {-1.f, 1.f})
    Shape(s, "Beam", Meshes::Cube(), kDarkWood,
          {alongX ? 0 : side * size * 0.3f, 0.2f, alongX ? side * size * 0.3f : 0}, extent(size, 0.3f, 0.35f), beams);
  for (int half = 0; half < 2; ++half) {
    // Each half is centred a quarter of the size from the middle and drops in as a part of its
    // own.
    const float a = (half ? 0.25f : -0.25f) * size;
    Transform* deck = Part(s, kit, half ? "Deck East" : "Deck West", stages, along(a, 0, -0.3f));
    for (int i = 0; i < 5; ++i) {
      // Five planks a tenth of the size apart: for size 4 they lie at -0.8, -0.4, 0, 0.4 and 0.8
      // around the half's centre. Each is 0.34 wide, which leaves gaps of 0.06, and the two halves
      // together cover the full 4.
      const float p = (float(i) - 2) * size * 0.1f;
      Shape(s, "Plank", Meshes::Cube(), i % 2 ? kWood : kDarkWood, {alongX ? p : 0, 0.2f, alongX ? 0 : p},
            extent(size * 0.1f - 0.06f, 0.2f, size * 0.7f), deck);
    }
  }
  Transform* rails = Part(s, kit, "Rails", stages, along(0, 0, 0));
  for (float side : {-1.f, 1.f})
    Shape(s, "Rail", Meshes::Cube(), kDarkWood,
          {alongX ? 0 : side * size * 0.36f, 0.55f, alongX ? side * size * 0.36f : 0}, extent(size, 0.12f, 0.12f),
          rails);
}

// --- the construction zone ----------------------------------------------------

// The pad with its stakes and dirt piles (returned) around `at`.
GameObject* BuildPad(Scene& s, Transform* build, const glm::vec3& at, glm::vec2 size, std::vector<GameObject*>& piles) {
  GameObject* pad = Child(s, "Construction", build, at);
  Shape(s, "Pad", Meshes::Cube(), kDirt, {0, 0.03f, 0}, {size.x, 0.06f, size.y}, &pad->transform());
  for (int i = 0; i < 4; ++i) {
    // The low bit of i picks the side in x and the next bit the side in z, so 0 to 3 visit the
    // four corners.
    const float x = (i % 2 ? 0.5f : -0.5f) * size.x, z = (i / 2 ? 0.5f : -0.5f) * size.y;
    Shape(s, "Stake", Meshes::Cube(), kStake, {x, 0.35f, z}, {0.12f, 0.7f, 0.12f}, &pad->transform());
  }
  const glm::vec3 spots[] = {{-0.6f, 0, 0.4f}, {0.55f, 0, 0.55f}, {0.1f, 0, -0.45f}};
  for (const glm::vec3& p : spots) {
    // The spots are laid out for a pad of 3 by 3 and stretched to the real size: on a pad 6 wide,
    // x 0.55 becomes 1.1.
    GameObject* pile = Child(s, "Dirt", &pad->transform(), p * glm::vec3(size.x / 3, 1, size.y / 3));
    Shape(s, "Heap", Meshes::IcoSphere(0), Shade(kDirt, 1.1f), {0, 0.15f, 0}, {0.9f, 0.55f, 0.9f}, &pile->transform());
    // The holder is handed out, not the heap, so a change to its scale keeps the heap's own
    // proportions.
    piles.push_back(pile);
  }
  return pad;
}

// The zone ring with its trigger sphere at `at`.
void BuildZone(Scene& s, const WorldData& world, BuildController* site, Transform* build, const glm::vec3& at) {
  // The trigger sphere, the disc and the shape controller all take kSiteZoneRadius; if one
  // differed, the ring on the ground would no longer show where paying starts.
  GameObject* zone = Child(s, "Zone", build, at);
  auto* sphere = zone->AddComponent<SphereCollider>(kSiteZoneRadius);
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->interactionType = InteractionType::Build;
  trigger->controller = site;
  GameObject* ring = Child(s, "Ring", &zone->transform());
  // Takes the colour of the world's price zones, but sets its own half transparency.
  Disc(s, "Disc", kSiteZoneRadius * 2, glm::vec4(glm::vec3(world.look.priceZone), 0.5f), &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = kSiteZoneRadius;
  shape->minScale = 0.85f;
  shape->ring = ring;
  shape->collider = sphere;
}

// --- the cost panel -------------------------------------------------------------

// Sized for a phone at arm's length: its letters at least 14 px at 540 wide.
constexpr float kPanelWidth = 330;  // canvas units
constexpr float kTitleHeight = 84;  // canvas units
constexpr float kItemHeight = 104;  // canvas units
constexpr float kPanelUnitsPerWorld = 82;
// The board stands low behind its site, so it hides neither the building
// nor the price of the tile behind it from the camera.
constexpr float kPanelHeight = 2.3f;   // world units of the board's centre
constexpr float kPanelForward = 0.3f;  // world units north (away from the camera)
constexpr float kPanelSide = 0;        // world units east

// A recipe for one cost row, which the panel keeps as its template. The row's height is the one
// BuildPanel reserves for each cost, so both must go on using kItemHeight.
Prefab CostItemPrefab() {
  return {"BuildCost", [](Scene& s, Transform* parent) {
            RectTransform& row = UiElement(s, "BuildCost", *parent, {kPanelWidth, kItemHeight});
            RectTransform& icon = UiElement(s, "Icon", row.transform(), {84, 84});
            icon.SetAnchoredPosition({-80, 0});
            auto* image = icon.gameObject().AddComponent<Image>();
            // The icon takes no pointer, like the label beside it.
            image->raycastTarget = false;
            RectTransform& amount = UiElement(s, "Amount", row.transform(), {200, kItemHeight});
            amount.SetAnchoredPosition({40, 0});
            auto* item = row.gameObject().AddComponent<BuildCurrencyItemController>();
            item->icon = image;
            item->label = UiText(amount, "", 70);
            return &row.gameObject();
          }};
}

void BuildPanel(Scene& s, const SiteData& data, Transform* build, const glm::vec3& at) {
  // One row per cost below the title: two costs give 84 + 208 = 292 canvas units, about 3.6 world
  // units. A site without costs has just its title.
  const float height = kTitleHeight + float(data.costs.size()) * kItemHeight;
  // Width and height are divided by the same factor, so the letters are not stretched.
  const glm::vec2 world{kPanelWidth / kPanelUnitsPerWorld, height / kPanelUnitsPerWorld};
  // Lies 0.12 behind the canvas and is 0.25 larger each way, which leaves a wooden frame around
  // the panel.
  GameObject* board = Shape(s, "Board", Meshes::Cube(), kDarkWood, at + glm::vec3(0, 0, 0.12f),
                            {world.x + 0.25f, world.y + 0.25f, 0.1f}, build);
  // The same tilt as the canvas gets below; with two different angles the canvas would cut through
  // the board.
  board->transform().SetLocalEulerAngles({35, 0, 0});
  // Stands on the ground and reaches up to the panel's centre: at.y tall, with its middle at half
  // of that.
  Shape(s, "Post", Meshes::Cube(), kDarkWood, {at.x, at.y * 0.5f, at.z + 0.3f}, {0.14f, at.y, 0.14f}, build);
  GameObject* canvasObject = s.CreateGameObject("Panel", build);
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  canvasObject->transform().SetLocalPosition(at);
  canvasObject->transform().SetLocalEulerAngles({35, 0, 0});
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  const glm::vec2 units{kPanelWidth, height};
  canvas->SetWorldSize(units, world);
  RectTransform& title = UiElement(s, "Title", canvasObject->transform(), {kPanelWidth, kTitleHeight});
  // Positions count from the canvas centre. For a height of 292 the title sits at 146 - 42 = 104
  // and covers 62 to 146.
  title.SetAnchoredPosition({0, height * 0.5f - kTitleHeight * 0.5f});
  Text* label = UiText(title, data.title, 66);
  label->color = kGold;
  RectTransform& items = UiElement(s, "Items", canvasObject->transform(), {kPanelWidth, height - kTitleHeight});
  // Half a title lower than the centre, so the list fills what the title leaves: with two costs,
  // from 62 down to -146.
  items.SetAnchoredPosition({0, -kTitleHeight * 0.5f});
  auto* stack = items.gameObject().AddComponent<VerticalLayoutGroup>();
  // With all four switches off, the layout only stacks the rows; each keeps the size its prefab
  // gave it.
  stack->m_ChildControlWidth = false;
  stack->m_ChildControlHeight = false;
  stack->m_ChildForceExpandWidth = false;
  stack->m_ChildForceExpandHeight = false;
  auto* panel = canvasObject->AddComponent<BuildCanvasController>();
  panel->itemsContainer = &items.gameObject();
  panel->itemTemplate = CostItemPrefab();
}

// --- the gate: a fence around its mine until the gatehouse stands --------------

GameObject* BuildFence(Scene& s, const WorldData& world, MineController& mine, TileController* tile) {
  // A sibling of the mine, not its child, because the gate shows one while the other is hidden.
  // The mine's world position is used as a local one, which fits as long as their shared parent
  // stands at the origin.
  GameObject* fence = Child(s, "Fence", mine.transform().parent(), mine.transform().position());
  auto* feature = fence->AddComponent<TileFeatureController>();
  feature->tile = tile;
  GameObject* content = Child(s, "Content", &fence->transform());
  // The tile feature holds the content and the gate controller holds the fence itself, so each has
  // its own object to switch.
  feature->content = content;
  const int posts = 10;
  const float radius = 1.25f;
  for (int i = 0; i < posts; ++i) {
    const float a = float(i) / float(posts) * 6.2831853f;
    // Sine for x and cosine for z start the circle at +z, in step with the yaw below. Post 5 of 10
    // has an angle of pi and stands at z -1.25, turned by 180 degrees, right where the sign hangs.
    const glm::vec3 p{std::sin(a) * radius, 0.45f, std::cos(a) * radius};
    GameObject* post =
        Shape(s, "Post", Meshes::Cube(), i % 2 ? kWood : kDarkWood, p, {0.16f, 0.9f, 0.16f}, &content->transform());
    post->transform().SetLocalEulerAngles({0, a * 57.29578f, 0});
  }
  // A thin cylinder with as many sides as there are posts, so its shape follows the ring of posts.
  Shape(s, "Rail", Meshes::Cylinder(posts), kWood, {0, 0.62f, 0}, {radius * 2, 0.06f, radius * 2},
        &content->transform());
  GameObject* sign =
      Shape(s, "Sign", Meshes::Cube(), kGold, {0, 1.25f, -radius}, {0.9f, 0.45f, 0.06f}, &content->transform());
  sign->GetComponent<MeshRenderer>()->material.emission = 0.2f;
  (void)world;
  return fence;
}

// Where a bridge site's parts stand from the site's origin, and whether the bridge runs along x.
struct BridgeSpan {
  glm::vec3 at{0, 0, 0};
  bool alongX = true;
};
// Other kinds get a zero offset and alongX true, so BuildSiteOn can use the result without asking
// for the kind each time.
BridgeSpan SpanOf(const WorldData& world, const SiteData& data) {
  if (data.kind != SiteKind::Bridge) return {};
  const glm::vec2 centre = SiteCenter(world, data);
  // The first value leads from the site's centre to the bridge tile. The bridge runs along x if
  // both tiles share a row: tile (3, 2) with bridge (4, 2) does, with bridge (3, 3) it runs along
  // z.
  return {world.TileCenter(data.bridge) - glm::vec3(centre.x, 0, centre.y), data.bridge.y == data.tile.y};
}

// Makes one complete site and hands its buildable back through `built`. The root carries the
// controllers and stays outside what the tile feature holds, which is only the content below it.
void BuildSite(Scene& s, const WorldData& world, const Economy& economy, const SiteData& data,
               const std::vector<TileController*>& tiles, const std::vector<MineController*>& mines, const Kit& kit,
               uint32_t seed, Transform* parent, BuildableController*& built) {
  // Gives null for a tile off the map, so callers that use the result directly must check it.
  auto tileAt = [&](TileCoord c) { return world.HasTile(c) ? tiles[size_t(c.y * world.columns + c.x)] : nullptr; };
  const glm::vec2 centre = SiteCenter(world, data);
  GameObject* root = Child(s, "Site " + (data.title.empty() ? std::string(SiteKindName(data.kind)) : data.title),
                           parent, {centre.x, 0, centre.y});
  // The id comes from the world data and not from the loop, so adding or moving entries does not
  // renumber the others.
  root->AddComponent<SavedEntityImplementation>(data.id);
  GameObject* content = Child(s, "Content", &root->transform());
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tileAt(data.tile);
  feature->content = content;

  const BridgeSpan span = SpanOf(world, data);
  // The lambda captures by reference, which works because BuildSiteOn calls it before returning
  // and does not keep it.
  const BuiltSite site = BuildSiteOn(s, world, economy, data, kit, root, content, [&](Transform* stages) {
    switch (data.kind) {
      case SiteKind::House:
      case SiteKind::Building:
      case SiteKind::Storage:
        HouseParts(s, kit, stages, seed);
        break;
      case SiteKind::Gate:
        GateParts(s, kit, stages);
        break;
      case SiteKind::Bridge:
        BridgeParts(s, kit, stages, span.at, span.alongX, world.tileSize);
        break;
      case SiteKind::Station:
        StationParts(s, kit, stages);
        break;
    }
  });
  built = site.buildable;

  if (data.kind == SiteKind::Bridge) {
    // The deck belongs to the bridge's own tile, not to the tile the site stands on. If that tile
    // is missing, or lacks a Content child or a BridgeGate, that link is skipped and the site is
    // still built.
    TileController* deckTile = tileAt(data.bridge);
    auto* effect = root->AddComponent<BridgeBuildCompleteAnimation>();
    if (deckTile) {
      if (platform::Transform* deck = deckTile->transform().Find("Content")) effect->target = &deck->gameObject();
      if (auto* gate = deckTile->GetComponent<BridgeGate>()) gate->buildable = site.buildable;
    }
  }
  // A house without a currency remains a mere building and gets no HouseController.
  if (data.kind == SiteKind::House && !data.currency.empty()) {
    auto* house = root->AddComponent<HouseController>();
    house->currency = economy.Currency(data.currency);
    house->building = site.ready;  // counted once it stands
  }
  // A negative or too large index means that the gate opens no mine; it is then built like any
  // other site, without a fence.
  if (data.kind == SiteKind::Gate && data.opensMine >= 0 && size_t(data.opensMine) < mines.size()) {
    MineController* mine = mines[size_t(data.opensMine)];
    auto* gate = root->AddComponent<BuildableGateController>();
    gate->controller = site.buildable;
    // The fence belongs to the mine's tile, not the gatehouse's, so it follows the tile that the
    // mine stands on.
    gate->lockedState = BuildFence(s, world, *mine, tileAt(world.mines[size_t(data.opensMine)].tile));
    gate->unlockedState = &mine->gameObject();  // hidden by the gate's Awake, after the mine's own
  }
}

}  // namespace

// The two animations are shared objects: each part points at the same drop, so a duration set here
// holds for all parts of all sites made with this kit.
SiteKit MakeSiteKit() {
  Kit kit{SmokePrefab(), std::make_shared<BuildScaleAnimation>(), std::make_shared<ControllerProxyAnimation>()};
  kit.drop->duration = 0.7f;
  kit.drop->exitTime = 1.0f;
  kit.drop->smokeParticles = kit.smoke;
  return kit;
}

// Makes an empty object at `base` and returns its transform for the caller to hang shapes on. The
// animator sits on this object, so all shapes of a part move together.
Transform* SitePart(Scene& s, const SiteKit& kit, const char* name, Transform* stages, const glm::vec3& base) {
  GameObject* part = Child(s, name, stages, base);
  part->AddComponent<BuildAnimator>()->animation = kit.drop;
  return &part->transform();
}

// Adds what all kinds share to a root and content made by the caller, and calls `parts` exactly
// once, while the stages are being put together. It reads the kind only to treat bridges
// differently and to choose the tag and footprint.
BuiltSite BuildSiteOn(Scene& s, const WorldData& world, const Economy& economy, const SiteData& data,
                      const SiteKit& kit, GameObject* root, GameObject* content,
                      const std::function<void(Transform* stages)>& parts) {
  root->SetTag(SiteTag(data.kind));
  auto* site = root->AddComponent<BuildController>();
  site->interactionType = InteractionType::Build;
  site->minSpend = data.minSpend;
  site->maxSpend = data.maxSpend;
  site->buildCompleteXp = data.xp;
  site->maxTimeout = world.siteMaxTimeout;
  site->minTimeout = world.siteMinTimeout;
  site->timeoutSmoothing = world.siteTimeoutSmoothing;
  // Keeps the order of the world data; the panel counts the same list for its height.
  for (const auto& [id, amount] : data.costs) site->costs.push_back({economy.Currency(id), amount});

  // Build holds what is needed only during construction, such as the pad, zone and panel; Ready
  // holds what belongs to the finished site. The buildable gets both.
  GameObject* build = Child(s, "Build", &content->transform());
  GameObject* ready = Child(s, "Ready", &content->transform());
  auto* buildable = root->AddComponent<BuildableController>();
  buildable->buildController = site;
  buildable->build = build;
  buildable->ready = ready;

  const bool bridge = data.kind == SiteKind::Bridge;
  const BridgeSpan span = SpanOf(world, data);
  // The box is 2 high and centred at y 1, so it reaches from the ground to above a player's head.
  // It hangs on the content rather than on Build, so it stays solid in both states. A bridge gets
  // none, as it has to be crossed.
  if (!bridge) {
    GameObject* blocker = Child(s, "Blocker", &content->transform(), {0, 1, 0});
    const glm::vec2 footprint = SiteFootprint(data);
    blocker->AddComponent<BoxCollider>(glm::vec3(footprint.x, 2, footprint.y));
  }

  std::vector<GameObject*> piles;
  const glm::vec2 padSize =
      bridge ? glm::vec2(world.tileSize * 0.8f, world.tileSize * 0.5f) : SiteFootprint(data) + 0.2f;
  // A bridge's pad lies on the bridge tile, 0.35 lower, and swaps its sides when the bridge runs
  // along z: on a tile of size 4, 3.2 by 2 becomes 2 by 3.2. Other pads are 0.2 larger than the
  // footprint.
  GameObject* pad = BuildPad(s, &build->transform(), bridge ? span.at + glm::vec3(0, -0.35f, 0) : span.at,
                             span.alongX ? padSize : glm::vec2(padSize.y, padSize.x), piles);
  // The parts of most sites hang on the content and remain as the building itself. A bridge's
  // parts hang under Build and go with it, since the deck that stays belongs to the bridge tile.
  GameObject* stages = Child(s, "Stages", bridge ? &build->transform() : &content->transform());
  auto* first = stages->AddComponent<BuildAnimator>();
  // The proxy animation is paired with the dig on the same object; the cleanup below uses the same
  // pairing.
  first->animation = kit.proxy;
  auto* dig = stages->AddComponent<ConstructionZoneBeginAnimation>();
  for (GameObject* pile : piles) dig->dirt.push_back(pile);
  // The controller knows only this first animator, the start of the building sequence.
  site->animator = first;
  // Called after the dig and before the cleanup is created, so the parts are the children in
  // between, in the order the callback makes them.
  parts(&stages->transform());
  GameObject* cleanup = Child(s, "Cleanup", &stages->transform());
  cleanup->AddComponent<BuildAnimator>()->animation = kit.proxy;
  // Gets the whole pad with its stakes, while the dig got just the dirt piles.
  cleanup->AddComponent<ConstructionZoneCleanupAnimation>()->constructionZone = pad;

  // The zone and the panel in the site's own frame (a storage's site is turned with it).
  const glm::vec2 zone = bridge ? glm::vec2(0, 0) : glm::vec2(0, kSiteZoneForward);
  BuildZone(s, world, site, &build->transform(), {zone.x, 0, zone.y});
  // A bridge's panel floats 2.4 above the bridge tile, since its site has no building to stand
  // behind.
  BuildPanel(s, data, &build->transform(),
             bridge ? span.at + glm::vec3(0, 2.4f, 0) : glm::vec3(kPanelSide, kPanelHeight, kPanelForward));
  if (!bridge) {
    // The building pops (its content: what stands on the root, workers included, keeps its size).
    auto* pop = content->AddComponent<BuildingBuildCompleteAnimation>();
    pop->controller = site;
  }
  return {site, buildable, ready};
}

// The same condition decides in BuildSiteOn whether a site gets its blocker box; change both
// together.
bool SiteBlocks(const SiteData& site) { return site.kind != SiteKind::Bridge; }

// Sizes both the blocker and the pad, before any turning by the site's yaw.
glm::vec2 SiteFootprint(const SiteData& site) {
  return site.kind == SiteKind::Storage ? kStorageFootprint : glm::vec2(kSiteWidth, kSiteDepth);
}

glm::vec2 SiteHalfExtent(const SiteData& site) {
  // Turns two neighbouring corners and takes the larger reach per axis; the opposite corners
  // mirror them and add nothing. Half sizes of 1.5 and 1 become 1 and 1.5 at 90 degrees, and about
  // 1.77 each at 45.
  const glm::vec2 half = SiteFootprint(site) * 0.5f;
  const glm::vec2 a = glm::abs(TurnedXZ({half.x, half.y}, site.yaw)),
                  b = glm::abs(TurnedXZ({half.x, -half.y}, site.yaw));
  return glm::max(a, b);
}

std::vector<BuildableController*> BuildSites(Scene& scene, const WorldData& world, const Economy& economy,
                                             const std::vector<TileController*>& tiles,
                                             const std::vector<MineController*>& mines, Transform* parent) {
  const Kit kit = MakeSiteKit();
  // One slot per world site, so an index into world.sites is valid here too. Storage slots stay
  // null, and callers must expect that.
  std::vector<BuildableController*> built(world.sites.size(), nullptr);
  uint32_t seed = 0;
  for (size_t i = 0; i < world.sites.size(); ++i)
    if (world.sites[i].kind != SiteKind::Storage)
      BuildSite(scene, world, economy, world.sites[i], tiles, mines, kit, seed++, parent, built[i]);
  return built;
}

}  // namespace oreworks
