/*
 * Puts a storage into the scene with its upgrades, shed, sign, interaction zone, three workers and
 * houses. BuildStorage makes the upgrades first, then the StorageController that refers to them,
 * then the building, and last the workers, which need both the controller and the upgrades'
 * modifiers. The building is either split over the stages of a construction site or placed whole
 * under Content, and Group lets the same BuildShed and BuildSign serve both. AddStorageObstacles
 * works from the world data alone, without the scene, so a changed footprint or house position has
 * to be carried over there too.
 */
#include "content/StorageBuilder.h"

#include <string>

#include "content/EconomyBuilder.h"
#include "content/PlayerBuilder.h"
#include "content/Shapes.h"
#include "content/SiteBuilder.h"
#include "economy/CurrencyController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "mining/HouseController.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "mining/StorageEntity.h"
#include "mining/WorkerAnimationEvents.h"
#include "mining/WorkerController.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "world/BuildableController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;
using IdleFramework::UpgradeController;
using IdleFramework::UpgradeModifierController;

namespace {

constexpr glm::vec4 kWall{0.78f, 0.58f, 0.36f, 1};
constexpr glm::vec4 kBeam{0.45f, 0.30f, 0.18f, 1};
constexpr glm::vec4 kRoof{0.30f, 0.48f, 0.70f, 1};
constexpr glm::vec4 kHouseWall{0.95f, 0.90f, 0.80f, 1};
constexpr glm::vec4 kHouseRoof{0.80f, 0.30f, 0.22f, 1};
constexpr glm::vec4 kZone{0.55f, 0.85f, 1.0f, 0.4f};
constexpr float kSignHeight = 4.1f;  // world units of the sign above the ground

// The three workers of every storage, told apart from the player (red shirt,
// blue overalls, yellow helmet) and from each other.
const MinerLook kWorkerLooks[3] = {
    {{0.25f, 0.62f, 0.30f, 1}, {0.42f, 0.32f, 0.22f, 1}, {0.95f, 0.55f, 0.15f, 1}},
    {{0.95f, 0.75f, 0.20f, 1}, {0.30f, 0.30f, 0.36f, 1}, {0.90f, 0.90f, 0.92f, 1}},
    {{0.55f, 0.35f, 0.75f, 1}, {0.22f, 0.45f, 0.42f, 1}, {0.95f, 0.40f, 0.35f, 1}},
};

// The offset is two-dimensional: its y runs along world z. The building, its workers' drop-off
// points and its navigation obstacle all start from this point, so they move together.
glm::vec3 StoragePosition(const WorldData& world, const StorageData& data) {
  return world.TileCenter(data.tile) + glm::vec3(data.offset.x, 0, data.offset.y);
}

// Where one part of the building goes: its object and that object's place
// from the storage's origin (a stage's pivot, or the origin itself).
struct Group {
  Transform* at;
  glm::vec3 base{0, 0, 0};
  GameObject* Put(Scene& s, const char* name, std::shared_ptr<const platform::Mesh> mesh, const glm::vec4& color,
                  const glm::vec3& position, const glm::vec3& size) const {
    // Callers give positions from the storage's origin, and taking off the base turns them into
    // positions from the pivot. The walls' centre at y 1.1 with a base of 0.2 lands at 0.9, and as
    // they are 1.8 high their bottom sits exactly on the pivot. With a zero base the position
    // passes through unchanged.
    return Shape(s, name, std::move(mesh), color, position - base, size, at);
  }
};

// A wooden shed with crates, facing south, in three groups: the floor with
// the crates, the walls with the door and posts, the roof.
void BuildShed(Scene& s, const Group& floor, const Group& walls, const Group& roof) {
  // The shed size is a pair of x and z, so its y is the depth. South, the front, is -z.
  const float w = kShedSize.x, d = kShedSize.y;
  // Spans y 0 to 0.2, so the walls start at 0.2, which is also the pivot height of the walls'
  // stage in BuildStorage.
  floor.Put(s, "Floor", Meshes::Cube(), kBeam, {0, 0.1f, 0}, {w + 0.2f, 0.2f, d + 0.2f});
  floor.Put(s, "Crate", Meshes::Cube(), kBeam, {-w * 0.5f - 0.35f, 0.4f, -0.3f}, {0.6f, 0.6f, 0.6f});
  floor.Put(s, "Crate", Meshes::Cube(), Shade(kWall, 0.9f), {-w * 0.5f - 0.3f, 0.95f, -0.25f}, {0.45f, 0.45f, 0.45f});
  // Shortened by 0.3 and moved back by 0.15, so the back face stays at d / 2 while the front face
  // retreats to -d / 2 + 0.3. That leaves a strip of floor in front for the posts.
  walls.Put(s, "Walls", Meshes::Cube(), kWall, {0, 1.1f, 0.15f}, {w, 1.8f, d - 0.3f});
  walls.Put(s, "Door", Meshes::Cube(), kBeam, {0, 0.85f, -d * 0.5f + 0.12f}, {1.0f, 1.3f, 0.06f});
  for (float side : {-1.f, 1.f}) {
    walls.Put(s, "Post", Meshes::Cube(), kBeam, {side * (w * 0.5f - 0.05f), 1.1f, -d * 0.5f + 0.1f},
              {0.16f, 2.0f, 0.16f});
    // Each half tilts its outer end down by 24 degrees, forming a ridge along z. Tilted, a half
    // covers about 0.55 w around its centre at 0.26 w, so the two just overlap at the ridge and
    // reach slightly past the walls.
    GameObject* half =
        roof.Put(s, "Roof", Meshes::Cube(), kRoof, {side * w * 0.26f, 2.25f, 0.1f}, {w * 0.6f, 0.14f, d + 0.2f});
    half->transform().SetLocalEulerAngles({0, 0, side * -24.f});
  }
}

// The sign above the door: one row per ore, a token in the ore's colour and "held/capacity".
void BuildSign(Scene& s, const WorldData& world, StorageController& storage, const Group& at) {
  // The base is subtracted here by hand because Child knows nothing of the group. On a site the
  // sign ends up 0.85 above its stage's pivot; without one it sits at the full 4.1. Either way the
  // height above the ground is the same.
  GameObject* sign = Child(s, "Sign", at.at, glm::vec3(0, kSignHeight, -0.2f) - at.base);
  // Letters at least 14 px at 540 wide (a phone at arm's length).
  Shape(s, "Board", Meshes::Cube(), kBeam, {0, 0, 0.1f}, {3.4f, 2.3f, 0.1f}, &sign->transform());
  // Pairs each ore with the address of the storage's label reference, so the loop can store the
  // text it creates in the right field. The order here is also the order of the rows from top to
  // bottom.
  const std::pair<OreType, Ref<WorldText>*> rows[] = {{OreType::Copper, &storage.currencyLabel1},
                                                      {OreType::Coal, &storage.currencyLabel2},
                                                      {OreType::Iron, &storage.currencyLabel3}};
  for (size_t i = 0; i < 3; ++i) {
    // Rows at 0.7, 0 and -0.7 around the sign's centre, which fits the board's height of 2.3.
    const float y = 0.7f - float(i) * 0.7f;
    GameObject* token = Shape(s, "Token", Meshes::IcoSphere(1), world.Ore(rows[i].first).oreColor, {-1.2f, y, -0.15f},
                              glm::vec3(0.5f), &sign->transform());
    token->GetComponent<MeshRenderer>()->material.emission = 0.25f;
    // Nearer the viewer than both the board and the token, since smaller z is further south.
    GameObject* label = Child(s, "Label", &sign->transform(), {0.2f, y, -0.25f});
    auto* text = label->AddComponent<WorldText>();
    text->fontSize = 0.72f;
    text->faceCamera = true;
    text->color = {1, 1, 1, 1};
    text->SetText("0/0");
    *rows[i].second = text;
  }
}

// The trigger, the drawn disc and the shape controller share one radius, so the area that reacts
// matches the one shown. The disc takes a diameter, hence the doubling. Whatever hides `at` hides
// the zone with it.
void BuildZone(Scene& s, StorageController& storage, Transform* at) {
  GameObject* zone = Child(s, "Zone", at, {0, 0, kStorageZoneForward});
  auto* sphere = zone->AddComponent<SphereCollider>(kStorageZoneRadius);
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->controller = &storage;
  GameObject* ring = Child(s, "Ring", &zone->transform());
  Disc(s, "Disc", kStorageZoneRadius * 2, kZone, &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = kStorageZoneRadius;
  shape->minScale = 0.9f;
  shape->ring = ring;
  shape->collider = sphere;
}

// The prefab is a function that builds a fresh effect under the given parent. With no steady rate
// and no looping, all particles come from the single burst of 40, and the stop action removes the
// object afterwards, so used effects do not pile up under the storage.
Prefab StorageUpgradeFxPrefab() {
  return {"StorageUpgradeFX", [](Scene& s, Transform* parent) {
            GameObject* fx = s.CreateGameObject("StorageUpgradeFX", parent);
            fx->transform().SetLocalPosition({0, 2.6f, 0});
            auto* p = fx->AddComponent<ParticleSystem>();
            p->duration = 0.6f;
            p->looping = false;
            p->rateOverTime = 0;
            p->bursts = {{0, 40}};
            p->shape = ParticleShape::Sphere;
            p->shapeRadius = 1.2f;
            p->startLifetime = {0.6f, 1.0f};
            p->startSpeed = {2, 4.5f};
            p->startSize = {0.14f, 0.28f};
            p->gravityModifier = 0.4f;
            p->startColor = {0.55f, 0.9f, 1.0f, 1};
            p->colorOverLifetimeEnd = {1, 1, 1, 0};
            p->stopAction = ParticleStopAction::Destroy;
            return fx;
          }};
}

// `index` picks the entry in the storage's worker data as well as the look. The storage's
// controller must exist already, as the worker keeps a pointer to it.
WorkerController* BuildWorker(Scene& s, const WorldData& world, const StorageData& data, size_t index,
                              const BuiltUpgrade& upgrade, StorageController& storage,
                              const std::vector<MineController*>& mines, Transform* parent) {
  const WorkerData& w = data.workers[index];
  const glm::vec3 at = StoragePosition(world, data) + glm::vec3(w.dropOff.x, 0, w.dropOff.y);
  GameObject* root = s.CreateGameObject("Worker " + std::to_string(index + 1), parent);
  // Set in world space: the parent hangs below the storage's turned root, and the drop-off offset
  // is meant along the world's axes. A local position would swing it round with the storage's yaw.
  root->transform().SetPosition(at);
  // Hidden before any component is added, so a worker that has not been hired does not appear or
  // walk about.
  root->SetActive(false);
  auto* agent = root->AddComponent<NavMeshAgent>();
  // The same value goes to the controller's walkSpeed below, so both start out equal.
  agent->speed = w.walkSpeed;
  agent->acceleration = 14;
  agent->radius = 0.35f;
  agent->height = 2;
  GameObject* model = BuildMinerModel(s, world, kWorkerLooks[index % 3], &root->transform(), nullptr);
  model->AddComponent<WorkerAnimationEvents>();
  auto* worker = root->AddComponent<WorkerController>();
  worker->storage = &storage;
  worker->speedModifier = upgrade.modifier;
  worker->maxAmmount = w.maxAmmount;
  worker->damage = w.damage;
  worker->walkSpeed = w.walkSpeed;
  worker->animator = model->GetComponent<Animator>();
  // Each tile listed for a worker must hold a mine: the result is used as an index without a
  // check, and `mines` has to be in the order of the world's mines.
  for (TileCoord c : w.mines) worker->mines.emplace_back(mines[size_t(world.MineOnTile(c))]);
  return worker;
}

void BuildHouse(Scene& s, const WorldData& world, const Economy& economy, const HouseData& data, TileController* tile,
                Transform* parent) {
  // Houses are placed from their own tile and offset, independent of the storage's position and
  // yaw. AddStorageObstacles repeats this sum.
  const glm::vec3 at = world.TileCenter(data.tile) + glm::vec3(data.offset.x, 0, data.offset.y);
  GameObject* root = Child(s, "House " + std::to_string(data.tile.x) + "," + std::to_string(data.tile.y), parent, at);
  root->AddComponent<SavedEntityImplementation>(data.savedEntityId);
  GameObject* content = Child(s, "Content", &root->transform());
  // Ties the content to the house's own tile, which may differ from the storage's tile.
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tile;
  feature->content = content;
  Transform* c = &content->transform();
  const float w = kHouseSize.x, d = kHouseSize.y;
  Shape(s, "Walls", Meshes::Cube(), kHouseWall, {0, 0.75f, 0}, {w, 1.5f, d}, c);
  Shape(s, "Door", Meshes::Cube(), kBeam, {0, 0.55f, -d * 0.5f - 0.01f}, {0.5f, 0.9f, 0.04f}, c);
  Shape(s, "Window", Meshes::Cube(), {0.55f, 0.80f, 0.95f, 1}, {w * 0.5f + 0.01f, 0.9f, 0}, {0.04f, 0.45f, 0.5f}, c);
  GameObject* roof = Shape(s, "Roof", Meshes::Cone(4), kHouseRoof, {0, 1.95f, 0}, {w * 1.45f, 0.9f, d * 1.45f}, c);
  roof->transform().SetLocalEulerAngles({0, 45, 0});
  Shape(s, "Chimney", Meshes::Cube(), Shade(kHouseRoof, 0.8f), {w * 0.25f, 2.1f, d * 0.2f}, {0.25f, 0.6f, 0.25f}, c);
  // Lies below the content, so it comes and goes with the visible house. Centred at 1 and 2 high,
  // it stands on the ground.
  Child(s, "Blocker", c, {0, 1, 0})->AddComponent<BoxCollider>(glm::vec3(w, 2, d));
  auto* house = root->AddComponent<HouseController>();
  house->currency = economy.Currency(data.currency);
  // These houses have no construction site and so no Ready object; the content itself tells the
  // controller whether the house stands.
  house->building = content;
}

}  // namespace

// `tiles` is indexed by row and column, `mines` by the world's order. `built` may be null, and it
// is written only for a storage with a site, so the caller should set its pointer beforehand.
StorageController* BuildStorage(Scene& s, const WorldData& world, const Economy& economy, const StorageData& data,
                                const std::vector<TileController*>& tiles, const std::vector<MineController*>& mines,
                                Transform* parent, BuildableController** built) {
  // Row by row: with 5 columns, tile x 2, y 3 is entry 17. There is no bounds check.
  auto tileAt = [&](TileCoord c) { return tiles[size_t(c.y * world.columns + c.x)]; };
  GameObject* root = Child(s, "Storage " + data.id, parent, StoragePosition(world, data));
  root->transform().SetLocalEulerAngles({0, data.yaw, 0});
  root->AddComponent<SavedEntityImplementation>(data.savedEntityId);
  // Kept beside the content rather than below it, so hiding the building leaves the upgrades
  // active.
  GameObject* upgrades = Child(s, "Upgrades", &root->transform());
  GameObject* content = Child(s, "Content", &root->transform());
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tileAt(data.tile);
  feature->content = content;

  // The upgrades first: a purchase is validated before the storage's update
  // of the same frame, so a hired worker shows at the storage's next update.
  BuiltUpgrade workers[3];
  // Has to run upwards, since each worker links to the upgrade made in the previous round. The
  // first has no predecessor and keeps its plain setup.
  for (size_t i = 0; i < 3; ++i) {
    workers[i] =
        BuildUpgrade(s, data.workers[i].upgrade, data.id + "_worker" + std::to_string(i + 1), &upgrades->transform());
    if (i == 0) continue;
    // Bought in order: below the previous worker, unlocked by its first level.
    UpgradeController* u = workers[i].upgrade;
    u->baseUpgrade = workers[i - 1].upgrade;
    u->unlocksAtBaseUpgradeLevel = 1;
    u->baseUpgradeIncreaseMethod = IdleFramework::IncreaseMethod::Value;
    // The step from the previous worker's base price to this one's: prices of 100 and 250 give
    // 150.
    u->baseUpgradeIncrease = data.workers[i].upgrade.basePrice - data.workers[i - 1].upgrade.basePrice;
  }
  const BuiltUpgrade capacity = BuildUpgrade(s, data.capacity, data.id + "_capacity", &upgrades->transform());
  auto* entity = root->AddComponent<StorageEntity>();
  entity->id = data.id;
  entity->prefix = data.id;
  auto* storage = root->AddComponent<StorageController>();
  storage->upgradeFxTemplate = StorageUpgradeFxPrefab();
  storage->worker1Upgrade = workers[0].upgrade;
  storage->worker2Upgrade = workers[1].upgrade;
  storage->worker3Upgrade = workers[2].upgrade;
  storage->worker1Modifier = workers[0].modifier;
  storage->worker2Modifier = workers[1].modifier;
  storage->worker3Modifier = workers[2].modifier;
  storage->capacityUpgrade = capacity.upgrade;
  storage->capacityModifier = capacity.modifier;

  // A negative index means no construction site; otherwise it points into world.sites.
  if (data.site >= 0) {
    // Put up at a site: floor, walls, roof and sign drop in one after another;
    // the zone shows once it stands.
    const SiteKit kit = MakeSiteKit();
    // The lambda captures locals by reference, which holds because the parts are added while
    // BuildSiteOn runs, between the dig and the cleanup. The storage's controller must exist by
    // then, for the sign stores its labels in it.
    const BuiltSite site =
        BuildSiteOn(s, world, economy, world.sites[size_t(data.site)], kit, root, content, [&](Transform* stages) {
          // Pivots measured from the storage's origin. Each is passed twice below, to SitePart to
          // place the stage and to Group to take it off again; if the two differed, the part would
          // be shifted.
          const glm::vec3 walls{0, 0.2f, 0}, roof{0, 2.1f, 0}, sign{0, kSignHeight - 0.85f, -0.2f};
          // One after another, in the order they drop in.
          const Group floorPart{SitePart(s, kit, "Floor", stages, {0, 0, 0})};
          const Group wallsPart{SitePart(s, kit, "Walls", stages, walls), walls};
          const Group roofPart{SitePart(s, kit, "Roof", stages, roof), roof};
          const Group signPart{SitePart(s, kit, "Sign", stages, sign), sign};
          BuildShed(s, floorPart, wallsPart, roofPart);
          BuildSign(s, world, *storage, signPart);
        });
    storage->site = site.buildable;
    BuildZone(s, *storage, &site.ready->transform());
    if (built) *built = site.buildable;
  } else {
    // One group with a zero base for all parts: they hang directly on the content at their full
    // coordinates.
    const Group whole{&content->transform()};
    BuildShed(s, whole, whole, whole);
    BuildSign(s, world, *storage, whole);
    // A site brings its own blocker; without one the shed needs it added here.
    Child(s, "Blocker", &content->transform(), {0, 1, 0})
        ->AddComponent<BoxCollider>(glm::vec3(kShedSize.x, 2, kShedSize.y));
    // Adds the Ready level a site would have, so the zone is found under the same path,
    // Content/Ready/Zone, in both cases.
    BuildZone(s, *storage, &Child(s, "Ready", &content->transform())->transform());
  }

  // Below the root and not the content, so the workers are not tied to the building being shown.
  GameObject* team = Child(s, "Workers", &root->transform());
  storage->worker1 = BuildWorker(s, world, data, 0, workers[0], *storage, mines, &team->transform());
  storage->worker2 = BuildWorker(s, world, data, 1, workers[1], *storage, mines, &team->transform());
  storage->worker3 = BuildWorker(s, world, data, 2, workers[2], *storage, mines, &team->transform());

  // Houses go under the storage's parent, so the storage's yaw does not turn them.
  for (const HouseData& h : data.houses) BuildHouse(s, world, economy, h, tileAt(h.tile), parent);
  return storage;
}

// Appends to `out` without clearing it, and includes every storage and house in the data, whether
// or not it is shown yet.
void AddStorageObstacles(const WorldData& world, std::vector<NavObstacleBox>& out) {
  for (const StorageData& st : world.storages) {
    const glm::vec3 at = StoragePosition(world, st);
    // Sizes are half extents, so the box reaches from the ground to y 2. The extra 0.4 widens it
    // on both x sides, and a shed 3 wide would get 1.9 instead of 1.5. The yaw turns the box with
    // the shed; houses stand unturned and pass none.
    out.push_back({at + glm::vec3(0, 1, 0), {kShedSize.x * 0.5f + 0.4f, 1, kShedSize.y * 0.5f}, st.yaw});
    for (const HouseData& h : st.houses)
      out.push_back({world.TileCenter(h.tile) + glm::vec3(h.offset.x, 1, h.offset.y),
                     {kHouseSize.x * 0.5f, 1, kHouseSize.y * 0.5f}});
  }
}

}  // namespace oreworks
