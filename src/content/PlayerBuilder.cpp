/*
 * Assembles the player: a root object with the character capsule and the gameplay components, a
 * model made of simple shapes, and a trigger sphere that gathers ore. The model is built first
 * because the components on the root need its animator and backpack objects. Tuning values come
 * from the world data, while upgrades and their modifiers come from the economy. Ore found by the
 * collector reaches the player component through a listener. The layer rules are set by a separate
 * function and decide what the capsule and the sphere react to.
 */
#include "content/PlayerBuilder.h"

#include "content/LocomotionBlend.h"
#include "content/MineBuilder.h"
#include "content/PlayerAnimations.h"
#include "content/Shapes.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "mining/MiningController.h"
#include "mining/OreCollectorController.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "player/BackpackController.h"
#include "player/CharacterMovement.h"
#include "player/PlayerAnimationEvents.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kSkin{0.96f, 0.76f, 0.60f, 1};
constexpr glm::vec4 kBoots{0.36f, 0.24f, 0.16f, 1};
constexpr glm::vec4 kWood{0.55f, 0.36f, 0.20f, 1};
constexpr glm::vec4 kSteel{0.62f, 0.65f, 0.70f, 1};
constexpr glm::vec4 kCanvas{0.52f, 0.44f, 0.30f, 1};

// The named object is the hip joint, and leg and boot hang below it, so turning it in a clip
// swings the whole leg from the top. The boot's centre ends up at 0.82 - 0.76 = 0.06 above the
// model's origin.
void BuildLeg(Scene& s, const char* name, float x, const MinerLook& look, Transform* model) {
  GameObject* hip = Child(s, name, model, {x, 0.82f, 0});
  Shape(s, "Leg", Meshes::Cube(), look.overalls, {0, -0.38f, 0}, {0.22f, 0.78f, 0.25f}, &hip->transform());
  Shape(s, "Boot", Meshes::Cube(), kBoots, {0, -0.76f, 0.05f}, {0.26f, 0.14f, 0.36f}, &hip->transform());
}

Transform* BuildArm(Scene& s, const char* name, float x, const MinerLook& look, Transform* torso) {
  GameObject* shoulder = Child(s, name, torso, {x, 0.27f, 0});
  // The same outward tilt as the first idle key of each arm (4 on the left, -4 on the right), so
  // the arms do not jump when the idle clip takes over.
  shoulder->transform().SetLocalEulerAngles({0, 0, x < 0 ? 4.f : -4.f});
  Shape(s, "Sleeve", Meshes::Cube(), look.shirt, {0, -0.28f, 0}, {0.17f, 0.6f, 0.19f}, &shoulder->transform());
  Shape(s, "Hand", Meshes::IcoSphere(1), kSkin, {0, -0.62f, 0}, {0.17f, 0.17f, 0.17f}, &shoulder->transform());
  return &shoulder->transform();
}

// Held in the right hand, continuing the arm: handle along the arm, the head across its end.
void BuildPickaxe(Scene& s, Transform* arm) {
  // Parented to the arm rather than to the hand's shape, whose scale would distort it. The origin
  // at -0.62 is the height of the hand's centre.
  GameObject* pick = Child(s, "Pickaxe", arm, {0, -0.62f, 0.02f});
  Shape(s, "Handle", Meshes::Cylinder(8), kWood, {0, -0.38f, 0}, {0.07f, 0.85f, 0.07f}, &pick->transform());
  Shape(s, "Head", Meshes::Cube(), kSteel, {0, -0.8f, 0.1f}, {0.09f, 0.1f, 0.62f}, &pick->transform());
  // The turn lays the cone along +Z, the direction in which the head is long, so its point
  // continues the head's front end.
  Shape(s, "Tip", Meshes::Cone(6), kSteel, {0, -0.8f, 0.47f}, {0.09f, 0.16f, 0.09f}, &pick->transform())
      ->transform()
      .SetLocalEulerAngles({90, 0, 0});
}

}  // namespace

// The names "LegL", "LegR", "Torso", "ArmL" and "ArmR" and their nesting are the paths the
// animation tracks look up; renaming or moving one leaves its track without a limb. The backpack
// pointer is an optional output and may be null.
GameObject* BuildMinerModel(Scene& s, const WorldData& world, const MinerLook& look, Transform* root,
                            GameObject** backpack) {
  GameObject* model = Child(s, "Model", root);
  BuildLeg(s, "LegL", -0.14f, look, &model->transform());
  BuildLeg(s, "LegR", 0.14f, look, &model->transform());
  // The height must equal the resting height in the walk clip, since that track sets the torso's
  // local position outright. With another value here the body would shift as walking starts.
  GameObject* torso = Child(s, "Torso", &model->transform(), {0, 1.15f, 0});
  Transform* t = &torso->transform();
  Shape(s, "Body", Meshes::Cube(), look.overalls, {0, 0, 0}, {0.58f, 0.66f, 0.36f}, t);
  Shape(s, "Shirt", Meshes::Cube(), look.shirt, {0, 0.22f, 0.01f}, {0.6f, 0.24f, 0.37f}, t);
  Shape(s, "Belt", Meshes::Cube(), kBoots, {0, -0.2f, 0}, {0.6f, 0.07f, 0.38f}, t);
  Shape(s, "Head", Meshes::IcoSphere(1), kSkin, {0, 0.6f, 0}, {0.46f, 0.46f, 0.46f}, t);
  Shape(s, "Nose", Meshes::IcoSphere(0), Shade(kSkin, 0.92f), {0, 0.58f, 0.23f}, {0.1f, 0.1f, 0.1f}, t);
  Shape(s, "Helmet", Meshes::Cylinder(12), look.helmet, {0, 0.8f, 0}, {0.52f, 0.2f, 0.52f}, t);
  Shape(s, "Brim", Meshes::Cylinder(12), Shade(look.helmet, 0.9f), {0, 0.71f, 0.04f}, {0.62f, 0.04f, 0.62f}, t);
  GameObject* lamp =
      Shape(s, "Lamp", Meshes::Cylinder(8), {1, 1, 0.85f, 1}, {0, 0.8f, 0.26f}, {0.13f, 0.06f, 0.13f}, t);
  // Turns the cylinder's axis from up to forward, so that its round face looks out from the
  // helmet.
  lamp->transform().SetLocalEulerAngles({90, 0, 0});
  lamp->GetComponent<MeshRenderer>()->material.emission = 0.9f;
  GameObject* pack = Shape(s, "Backpack", Meshes::Cube(), kCanvas, {0, 0.02f, -0.3f}, {0.46f, 0.5f, 0.22f}, t);
  Transform* armR = BuildArm(s, "ArmR", 0.38f, look, t);
  BuildArm(s, "ArmL", -0.38f, look, t);
  BuildPickaxe(s, armR);

  auto* animator = model->AddComponent<Animator>();
  animator->controller = MinerAnimatorController(world.player.mineSwingSeconds);
  model->AddComponent<LocomotionBlend>();
  if (backpack) *backpack = pack;
  return model;
}

namespace {

// A one-shot effect: the rate is zero, so the particles all come from the single burst of 36 at
// time 0. It does not loop, and the stop action destroys the object, so whoever spawns it need not
// remove it.
Prefab UpgradeFxPrefab() {
  return {"UpgradeFX", [](Scene& s, Transform* parent) {
            GameObject* fx = s.CreateGameObject("UpgradeFX", parent);
            fx->transform().SetLocalPosition({0, 0.2f, 0});
            auto* p = fx->AddComponent<ParticleSystem>();
            p->duration = 0.6f;
            p->looping = false;
            p->rateOverTime = 0;
            p->bursts = {{0, 36}};
            p->shape = ParticleShape::Cone;
            p->shapeRadius = 0.7f;
            p->coneAngle = 20;
            p->startLifetime = {0.7f, 1.1f};
            p->startSpeed = {2.5f, 5};
            p->startSize = {0.12f, 0.25f};
            p->startColor = {1, 0.86f, 0.3f, 1};
            p->colorOverLifetimeEnd = {1, 1, 1, 0};
            p->sizeOverLifetimeEnd = 0.3f;
            p->stopAction = ParticleStopAction::Destroy;
            return fx;
          }};
}

}  // namespace

int PlayerLayer() { return Layers::Define("Player"); }
int CollectorLayer() { return Layers::Define("Collector"); }

// The player passes through loose ore and rock pieces; the mine's blocker is what keeps the player
// out of the pile. The collector ignores the Player layer because it sits inside the player's own
// capsule and would otherwise keep touching it. Its pair with the ore layer is not ignored here,
// as that contact is how pieces are found.
void SetUpPlayerCollisions(Scene& scene) {
  Physics::IgnoreLayerCollision(scene, PlayerLayer(), Layers::Define("Tile"));
  Physics::IgnoreLayerCollision(scene, PlayerLayer(), OreLayer());
  Physics::IgnoreLayerCollision(scene, PlayerLayer(), RockLayer());
  Physics::IgnoreLayerCollision(scene, CollectorLayer(), RockLayer());
  Physics::IgnoreLayerCollision(scene, CollectorLayer(), PlayerLayer());
}

PlayerController* BuildPlayer(Scene& scene, const WorldData& world, const Economy& economy) {
  const PlayerData& data = world.player;
  // The offset is a ground-plane pair, so its y goes to world z.
  const glm::vec3 at = world.TileCenter(data.tile) + glm::vec3(data.offset.x, 0, data.offset.y);
  GameObject* root = scene.CreateGameObject("Player");
  root->SetTag("Player");
  root->SetLayer(PlayerLayer());
  root->transform().SetPosition(at);
  // The capsule's centre is raised by half its height, which puts its foot at the object's origin,
  // level with the model's origin.
  root->AddComponent<CharacterController>(kPlayerRadius, kPlayerHeight, glm::vec3(0, kPlayerHeight * 0.5f, 0));

  GameObject* pack = nullptr;
  // Fills in pack, which the backpack component needs two lines further on, and adds the Animator
  // that is fetched from the model below.
  GameObject* model = BuildMinerModel(scene, world, MinerLook{}, &root->transform(), &pack);
  model->AddComponent<PlayerAnimationEvents>();
  model->AddComponent<BackpackController>()->backpack = pack;

  auto* mining = root->AddComponent<MiningController>();
  mining->damage = data.damage;
  // The player component below is given the same modifier, so mining damage and the upgrade logic
  // work from one source. Replace it in both places or in neither.
  mining->miningProwessModifier = economy.miningProwessModifier;
  auto* joystick = root->AddComponent<TouchJoystick>();
  joystick->radius = data.joystickRadius;
  joystick->smoothing = data.joystickSmoothing;
  auto* movement = root->AddComponent<CharacterMovement>();
  // The movement and the player component both start from the same base speed; changing one alone
  // would make them disagree.
  movement->m_WalkSpeed = data.walkSpeed;
  movement->character = model;

  auto* player = root->AddComponent<PlayerController>();
  player->walkSpeed = data.walkSpeed;
  player->walkingSpeedUpgrade = economy.walkingSpeed;
  player->miningSpeedUpgrade = economy.miningSpeed;
  player->miningProwessUpgrade = economy.miningProwess;
  player->walkingSpeedModifier = economy.walkingSpeedModifier;
  player->miningSpeedModifier = economy.miningSpeedModifier;
  player->miningProwessModifier = economy.miningProwessModifier;
  player->animator = model->GetComponent<Animator>();
  player->character = model;
  player->upgradeFxTemplate = UpgradeFxPrefab();

  GameObject* collectorObject = Child(scene, "Collector", &root->transform(), {0, 1, 0});
  collectorObject->SetLayer(CollectorLayer());
  auto* sphere = collectorObject->AddComponent<SphereCollider>(data.collectorRadius);
  // As a trigger, the sphere detects pieces without pushing them away or holding the player back.
  sphere->SetIsTrigger(true);
  auto* collector = collectorObject->AddComponent<OreCollectorController>();
  // The listener holds a Ref and checks it on each call, so a piece collected after the player
  // component is gone is ignored instead of reaching a dangling pointer.
  collector->onCollectOre.AddListener([target = Ref<PlayerController>(player)](OreController& ore, Transform& to) {
    if (PlayerController* p = target.Get()) p->CollectOre(ore, to);
  });
  return player;
}

}  // namespace oreworks
