/*
 * Builds a mine and the prefabs it spawns from. BuildMine places the objects on their tile and
 * connects the tile feature, the mine controller and the trigger zone. The rock pile, the ore
 * pieces and the mining effect come from prefabs, whose functions hold their own copies of the ore
 * data they need. Rocks, ore pieces, blockers and zones each have a layer, and SetUpMineCollisions
 * switches off the pairs that must not touch.
 */
#include "content/MineBuilder.h"

#include <cmath>
#include <string>

#include "content/LostInSea.h"
#include "content/Shapes.h"
#include "economy/CurrencyController.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "mining/MineController.h"
#include "mining/OreColliderController.h"
#include "mining/OreController.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr float kOreVisualSize = 0.38f;  // world units across an ore piece

// Where piece i of n sits in the pile: a ring on the ground, a smaller ring
// above it, one on top. Returns local position and uniform scale.
void PilePlace(int i, int n, glm::vec3& at, float& scale) {
  // With n = 10 this gives 5 on the ground, 4 in the middle and 1 on top. With n = 1 the ground
  // takes the only rock and the top stays empty; with n = 2 the middle stays empty.
  const int ground = std::max(1, (n * 11) / 20);
  const int middle = std::max(0, n - ground - 1);
  const float pi2 = 6.2831853f;
  if (i < ground) {
    const float a = pi2 * float(i) / float(ground);
    at = {std::cos(a) * 0.85f, 0.38f, std::sin(a) * 0.85f};
    scale = 1.0f + 0.12f * float(i % 3);
  } else if (i < ground + middle) {
    // The half step turns the ring against the start of the ground ring: four middle rocks sit at
    // 45, 135, 225 and 315 degrees.
    const float a = pi2 * (float(i - ground) + 0.5f) / float(std::max(1, middle));
    at = {std::cos(a) * 0.42f, 0.95f, std::sin(a) * 0.42f};
    scale = 0.8f;
  } else {
    at = {0.05f, 1.5f, -0.05f};
    scale = 0.62f;
  }
}

void AddVeins(Scene& scene, const OreData& ore, int seed, Transform* rock) {
  const glm::vec3 spots[] = {{0.32f, 0.18f, -0.2f}, {-0.25f, 0.28f, 0.26f}, {0.05f, 0.36f, 0.3f}};
  // Even seeds give one vein, odd ones two. Seed 3 uses spots 0 and 1. The seed must not be
  // negative, as it also picks the index into spots.
  const int count = 1 + seed % 2;
  for (int v = 0; v < count; ++v) {
    GameObject* vein =
        Shape(scene, "Vein", Meshes::IcoSphere(0), ore.oreColor, spots[(seed + v) % 3], {0.34f, 0.3f, 0.34f}, rock);
    vein->GetComponent<MeshRenderer>()->material.emission = ore.type == OreType::Coal ? 0.f : 0.18f;
  }
}

Prefab MiningFxPrefab(const OreData& ore) {
  return {"MiningFX", [ore](Scene& s, Transform* parent) {
            GameObject* fx = s.CreateGameObject("MiningFX", parent);
            auto* p = fx->AddComponent<ParticleSystem>();
            p->duration = 0.3f;
            p->looping = false;
            p->rateOverTime = 0;
            // With a rate of 0 this burst is the only source of particles, and stopAction removes
            // the object once the effect has ended.
            p->bursts = {{0, 10}};
            p->shape = ParticleShape::Sphere;
            p->shapeRadius = 0.6f;
            p->startLifetime = {0.35f, 0.6f};
            p->startSpeed = {2, 4};
            p->startSize = {0.15f, 0.3f};
            p->gravityModifier = 0.6f;
            p->startColor = glm::mix(ore.rockColor, glm::vec4(0.9f, 0.88f, 0.8f, 1), 0.5f);
            p->colorOverLifetimeEnd = {1, 1, 1, 0};
            p->stopAction = ParticleStopAction::Destroy;
            return fx;
          }};
}

}  // namespace

int RockLayer() { return Layers::Define("Rock"); }
int OreLayer() { return Layers::Define("Ore"); }
int BlockerLayer() { return Layers::Define("Blocker"); }
int MineZoneLayer() { return Layers::Define("MineZone"); }

void SetUpMineCollisions(Scene& scene) {
  Physics::IgnoreLayerCollision(scene, OreLayer(), RockLayer());
  Physics::IgnoreLayerCollision(scene, OreLayer(), BlockerLayer());
  // The blocker stands in the middle of the pile and overlaps rocks there; contact between the two
  // would push the rocks away.
  Physics::IgnoreLayerCollision(scene, RockLayer(), BlockerLayer());
  // Pieces land on the ground only: a knocked-off rock drops through the
  // pile and the ore pieces of one hit through each other. That keeps the
  // solver to a few ground contacts per hit instead of a heap of convex pairs.
  Physics::IgnoreLayerCollision(scene, RockLayer(), RockLayer());
  Physics::IgnoreLayerCollision(scene, OreLayer(), OreLayer());
  // A mine's zone hears the player only: the rocks falling through it and
  // the pieces flying out of it cost it no contact tests.
  Physics::IgnoreLayerCollision(scene, MineZoneLayer(), RockLayer());
  Physics::IgnoreLayerCollision(scene, MineZoneLayer(), OreLayer());
}

Prefab OrePiecePrefab(const WorldData& world) {
  std::vector<std::pair<std::string, glm::vec4>> looks;
  // Names and colours are copied out so that the prefab does not depend on world, which may be
  // gone when a piece is spawned.
  for (const OreData& o : world.ores) looks.emplace_back(std::string(OreTypeName(o.type)), o.oreColor);
  return {"Ore", [looks](Scene& s, Transform* parent) {
            GameObject* root = s.CreateGameObject("Ore", parent);
            root->SetTag("Ore");
            root->SetLayer(OreLayer());
            root->AddComponent<Rigidbody>()->SetMass(1);
            root->AddComponent<SphereCollider>(0.3f);  // the collect collider: the first collider on the root
            root->AddComponent<OreController>();
            root->AddComponent<LostInSea>();
            GameObject* solid = s.CreateGameObject("Solid", &root->transform());
            solid->SetLayer(OreLayer());
            // The radius of 0.19 is half the drawn size, so this sphere fits the visible piece,
            // while the collect sphere on the root reaches out to 0.3.
            solid->AddComponent<SphereCollider>(kOreVisualSize * 0.5f);
            for (const auto& [name, color] : looks) {
              GameObject* v =
                  Shape(s, name, Meshes::IcoSphere(0), color, {0, 0, 0}, glm::vec3(kOreVisualSize), &root->transform());
              v->GetComponent<MeshRenderer>()->material.emission = 0.2f;
              v->SetActive(name == "Coal");
            }
            return root;
          }};
}

Prefab MineInstancePrefab(const OreData& ore) {
  const std::string name(OreTypeName(ore.type));
  return {name, [ore, name](Scene& s, Transform* parent) {
            GameObject* root = s.CreateGameObject(name + "Mine", parent);
            const int n = ore.rockPieces;
            for (int i = 0; i < n; ++i) {
              glm::vec3 at;
              float scale = 1;
              PilePlace(i, n, at, scale);
              // The integer division comes first: a type value of 2000 with i = 3 gives 2 * 5 + 3
              // = 13. The % 16 below wraps larger seeds.
              const uint32_t seed = uint32_t(int(ore.type) / 1000 * 5 + i);
              const glm::vec4 color = Shade(ore.rockColor, 0.92f + 0.05f * float(i % 4));
              GameObject* rock = Shape(s, "Rock" + std::to_string(i), RockMesh(seed % 16), color, at,
                                       glm::vec3(scale, scale * 0.85f, scale), &root->transform());
              rock->SetLayer(RockLayer());
              // Steps of 53 degrees keep neighbours from facing the same way; rock 7 wraps from
              // 371 to 11.
              rock->transform().SetLocalEulerAngles({0, float(i * 53 % 360), 0});
              AddVeins(s, ore, i, &rock->transform());
            }
            // Raised by half the capsule's height of 3, so that it stands on the ground instead of
            // sinking halfway into it.
            GameObject* blocker = Child(s, "Blocker", &root->transform(), {0, 1.5f, 0});
            blocker->SetLayer(BlockerLayer());
            blocker->AddComponent<CapsuleCollider>(kMineBlockRadius, 3.f);
            blocker->AddComponent<OreColliderController>();
            return root;
          }};
}

MineController* BuildMine(Scene& scene, const WorldData& world, const Economy& economy, const MineData& data,
                          TileController* tile, Transform* parent) {
  const OreData& ore = world.Ore(data.ore);
  // The offset lies in the ground plane, so its y goes to world z.
  const glm::vec3 at = world.TileCenter(data.tile) + glm::vec3(data.offset.x, 0, data.offset.y);
  GameObject* root = Child(scene,
                           "Mine " + std::string(OreTypeName(data.ore)) + " " + std::to_string(data.tile.x) + "," +
                               std::to_string(data.tile.y),
                           parent, at);
  GameObject* content = Child(scene, "Content", &root->transform());
  GameObject* rocks = Child(scene, "Rocks", &content->transform());

  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tile;
  feature->content = content;

  auto* mine = root->AddComponent<MineController>();
  mine->interactionType = InteractionType::Mine;
  // Assigns only the MineSettings part of the controller from the ore's data; the fields outside
  // it keep their values.
  static_cast<MineSettings&>(*mine) = ore.mine;
  mine->currency = economy.Currency(ore.currency);
  mine->oreType = data.ore;
  // The controller gets Rocks, not Content, so the trigger zone beside the rocks is not part of
  // what it is given.
  mine->content = rocks;
  // Each ore gets a template, in the order of world.ores, not just this mine's own; oreType above
  // names the one that belongs here.
  for (const OreData& o : world.ores) mine->templates.push_back(MineInstancePrefab(o));
  mine->oreTemplate = OrePiecePrefab(world);
  mine->miningFX = MiningFxPrefab(ore);

  GameObject* zone = Child(scene, "Zone", &content->transform());
  zone->SetLayer(MineZoneLayer());
  auto* sphere = zone->AddComponent<SphereCollider>(kMineZoneRadius);
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->interactionType = InteractionType::Mine;
  trigger->controller = mine;
  GameObject* ring = Child(scene, "Ring", &zone->transform());
  // Disc takes a width, hence twice the radius: at scale 1 the drawn ring ends where the trigger
  // sphere does. The collider, the disc and the shape's radius share kMineZoneRadius and must
  // change together.
  Disc(scene, "Disc", kMineZoneRadius * 2, {1, 1, 1, 0.22f}, &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = kMineZoneRadius;
  shape->minScale = 0.9f;
  shape->maxScale = 1.0f;
  shape->ring = ring;
  shape->collider = sphere;
  return mine;
}

}  // namespace oreworks
