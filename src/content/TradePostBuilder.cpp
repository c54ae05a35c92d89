#include "content/TradePostBuilder.h"

#include <string>

#include "content/Shapes.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "platform/physics.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kPlank{0.66f, 0.46f, 0.28f, 1};
constexpr glm::vec4 kDarkWood{0.45f, 0.30f, 0.18f, 1};
constexpr glm::vec4 kAwningA{0.92f, 0.30f, 0.25f, 1};
constexpr glm::vec4 kAwningB{0.98f, 0.95f, 0.88f, 1};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.22f, 1};

// The stall stands on the post's origin, facing south (-Z, towards the camera).
void BuildStall(Scene& s, Transform* at) {
  Shape(s, "Floor", Meshes::Cube(), kDarkWood, {0, 0.1f, 0}, {3.4f, 0.2f, 2.2f}, at);
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 ? 1.5f : -1.5f, z = i / 2 ? 0.9f : -0.9f;
    Shape(s, "Post", Meshes::Cube(), kPlank, {x, 1.3f, z}, {0.16f, 2.4f, 0.16f}, at);
  }
  Shape(s, "Counter", Meshes::Cube(), kPlank, {0, 0.65f, -0.75f}, {3.2f, 1.0f, 0.5f}, at);
  Shape(s, "CounterTop", Meshes::Cube(), kDarkWood, {0, 1.18f, -0.75f}, {3.4f, 0.08f, 0.7f}, at);
  for (int i = 0; i < 5; ++i) {
    GameObject* stripe = Shape(s, "Awning", Meshes::Cube(), i % 2 ? kAwningB : kAwningA,
                               {-1.44f + float(i) * 0.72f, 2.65f, 0}, {0.72f, 0.12f, 2.6f}, at);
    stripe->transform().SetLocalEulerAngles({-12, 0, 0});
  }
  for (int i = 0; i < 3; ++i)
    Shape(s, "Coins", Meshes::Cylinder(10), kGold, {0.7f + 0.25f * float(i), 1.26f + 0.06f * float(i), -0.72f},
          {0.32f, 0.07f, 0.32f}, at);
  Shape(s, "Crate", Meshes::Cube(), kDarkWood, {-0.9f, 1.45f, -0.7f}, {0.55f, 0.45f, 0.45f}, at);
  GameObject* blocker = Child(s, "Blocker", at, {0, 1, 0});
  blocker->AddComponent<BoxCollider>(glm::vec3(3.4f, 2, 2.2f));
}

}  // namespace

void BuildTradePost(Scene& scene, const WorldData& world, const Economy& economy, const TradePostData& post,
                    TileController* tile, Transform* parent) {
  const glm::vec3 at = world.TileCenter(post.tile) + glm::vec3(post.offset.x, 0, post.offset.y);
  GameObject* root = Child(scene, "Trade " + std::to_string(post.tile.x) + "," + std::to_string(post.tile.y), parent, at);
  GameObject* content = Child(scene, "Content", &root->transform());
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tile;
  feature->content = content;
  BuildStall(scene, &content->transform());

  GameObject* zone = Child(scene, "Zone", &content->transform(), {0, 0, kTradeZoneForward});
  auto* sphere = zone->AddComponent<SphereCollider>(kTradeZoneRadius);
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->interactionType = InteractionType::Trade;
  GameObject* ring = Child(scene, "Ring", &zone->transform());
  Disc(scene, "Disc", kTradeZoneRadius * 2, {kGold.r, kGold.g, kGold.b, 0.4f}, &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = kTradeZoneRadius;
  shape->minScale = 0.9f;
  shape->ring = ring;
  shape->collider = sphere;
  (void)economy;
}

}  // namespace oreworks
