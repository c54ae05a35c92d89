#include "content/TileBuilder.h"

#include <string>

#include "content/BridgeGate.h"
#include "content/Shapes.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "persistence/SaveImplementation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "ui/ScreenSizedLabel.h"
#include "world/BridgeController.h"
#include "world/TileCollisionController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"
#include "world/TileUnlockInteractionTrigger.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr float kWallHeight = 3;        // world units; taller than the character
constexpr float kWallThickness = 0.3f;  // world units, centred on the edge
constexpr float kSandDepth = 1.6f;      // world units of the sand base below the grass
constexpr float kGrassInset = 0.35f;    // world units of sand showing between grass tops
constexpr float kGrassHeight = 0.25f;

void BuildGround(Scene& scene, const WorldData& world, TileCoord c, Transform* content) {
  const float s = world.tileSize;
  GameObject* ground = Child(scene, "Ground", content);
  ground->SetLayer(Layers::Define("Tile"));
  ground->AddComponent<BoxCollider>(glm::vec3(s, 1, s), glm::vec3(0, -0.5f, 0));
  Shape(scene, "Sand", Meshes::Cube(), world.look.sand, {0, -0.05f - kSandDepth * 0.5f, 0}, {s, kSandDepth, s},
        content);
  const glm::vec4 grass = (c.x + c.y) % 2 ? world.look.grassAlt : world.look.grass;
  Shape(scene, "Grass", Meshes::Cube(), grass, {0, -kGrassHeight * 0.5f, 0},
        {s - kGrassInset, kGrassHeight, s - kGrassInset}, content);
}

constexpr glm::vec4 kPlank{0.62f, 0.44f, 0.27f, 1};
constexpr glm::vec4 kPlankDark{0.50f, 0.35f, 0.21f, 1};

// A wooden deck across the tile (east-west or north-south, along `alongX`),
// with the "Tile"-layer ground the ore pieces land on.
void BuildDeck(Scene& scene, const WorldData& world, bool alongX, Transform* content) {
  const float s = world.tileSize;
  GameObject* ground = Child(scene, "Ground", content);
  ground->SetLayer(Layers::Define("Tile"));
  ground->AddComponent<BoxCollider>(glm::vec3(s, 1, s), glm::vec3(0, -0.5f, 0));
  const int planks = 10;
  for (int i = 0; i < planks; ++i) {
    const float at = (float(i) + 0.5f) / float(planks) * s - s * 0.5f;
    const glm::vec3 p = alongX ? glm::vec3(at, -0.1f, 0) : glm::vec3(0, -0.1f, at);
    const glm::vec3 size = alongX ? glm::vec3(s / float(planks) - 0.06f, 0.2f, s * 0.7f)
                                  : glm::vec3(s * 0.7f, 0.2f, s / float(planks) - 0.06f);
    Shape(scene, "Plank", Meshes::Cube(), i % 2 ? kPlank : kPlankDark, p, size, content);
  }
  for (float side : {-1.f, 1.f}) {
    const glm::vec3 rail = alongX ? glm::vec3(0, 0.55f, side * s * 0.36f) : glm::vec3(side * s * 0.36f, 0.55f, 0);
    Shape(scene, "Rail", Meshes::Cube(), kPlankDark, rail,
          alongX ? glm::vec3(s, 0.12f, 0.12f) : glm::vec3(0.12f, 0.12f, s), content);
  }
}

// Stubs sticking out of the water while the bridge is not laid yet.
GameObject* BuildBridgeHint(Scene& scene, const WorldData& world, Transform* tile) {
  GameObject* hint = Child(scene, "Hint", tile);
  const float q = world.tileSize * 0.3f;
  for (glm::vec2 p : {glm::vec2(-q, -q), glm::vec2(q, -q), glm::vec2(-q, q), glm::vec2(q, q)})
    Shape(scene, "Post", Meshes::Cylinder(6), kPlankDark, {p.x, -0.6f, p.y}, {0.3f, 1.0f, 0.3f}, &hint->transform());
  return hint;
}

void BuildWalls(Scene& scene, const WorldData& world, Transform* tile, TileCollisionController& walls) {
  const float h = world.tileSize * 0.5f;
  const char* names[] = {"Wall N", "Wall E", "Wall S", "Wall W"};
  const glm::vec3 at[] = {
      {0, kWallHeight * 0.5f, h}, {h, kWallHeight * 0.5f, 0}, {0, kWallHeight * 0.5f, -h}, {-h, kWallHeight * 0.5f, 0}};
  for (size_t d = 0; d < kDirectionCount; ++d) {
    const bool alongX = d % 2 == 0;
    const glm::vec3 size = alongX ? glm::vec3(world.tileSize + kWallThickness, kWallHeight, kWallThickness)
                                  : glm::vec3(kWallThickness, kWallHeight, world.tileSize + kWallThickness);
    GameObject* wall = Child(scene, names[d], tile, at[d]);
    walls.colliders[d] = wall->AddComponent<BoxCollider>(size);
  }
}

constexpr float kPriceHeight = 2.4f;  // world units of a price above the sea
constexpr float kTokenOffset = 1.5f;  // world units (at the label's scale) of its token left of the price

// A small 3D token beside the price (under the label, so it scales and
// slides with it): a gold coin for money, an ore lump otherwise.
void BuildPriceToken(Scene& scene, const WorldData& world, const std::string& currency, Transform* price) {
  glm::vec4 color{1.0f, 0.80f, 0.22f, 1};
  for (const OreData& o : world.ores)
    if (o.currency == currency) color = o.oreColor;
  GameObject* token =
      currency == "money"
          ? Shape(scene, "Token", Meshes::Cylinder(16), color, {-kTokenOffset, 0, 0}, {0.7f, 0.12f, 0.7f}, price)
          : Shape(scene, "Token", Meshes::IcoSphere(1), color, {-kTokenOffset, 0, 0}, {0.6f, 0.6f, 0.6f}, price);
  token->transform().SetLocalEulerAngles({-60, 0, 0});
  token->GetComponent<MeshRenderer>()->material.emission = 0.25f;
}

void BuildUnlockZone(Scene& scene, const WorldData& world, const Economy& economy, const TileKindData& kind,
                     GameObject* content, Transform* tile) {
  GameObject* zone = Child(scene, "Unlock", tile);
  auto* unlock = zone->AddComponent<TileUnlockInteractionTrigger>();
  unlock->interactionType = InteractionType::Unlock;
  unlock->minSpend = kind.minSpend;
  unlock->maxSpend = kind.maxSpend;
  unlock->cost = kind.price;
  unlock->currency = economy.Currency(kind.currency);
  unlock->unlockXp = kind.xp;
  unlock->maxTimeout = world.tileMaxTimeout;
  unlock->minTimeout = world.tileMinTimeout;
  unlock->timeoutSmoothing = world.tileTimeoutSmoothing;
  unlock->tileContainer = content;
  // A tile bought is stored at once rather than at the next auto-save, so a
  // crash right after paying does not take the tile back.
  unlock->onUnlock.AddListener([] {
    if (GameManager* game = GameManager::Instance())
      if (auto* save = game->SaveImplementation()) save->SaveData();
  });

  // The zone's volume lives with the price: a tile out of reach has none in
  // the physics world, and the bought tile's goes with its price.
  GameObject* price = Child(scene, "Price", &zone->transform());
  unlock->costContainer = price;
  const float radius = UnlockZoneRadius(world);
  auto* sphere = price->AddComponent<SphereCollider>(radius);
  sphere->SetIsTrigger(true);
  auto* trigger = price->AddComponent<InteractionTrigger>();
  trigger->interactionType = InteractionType::Unlock;
  trigger->controller = unlock;
  // A short stay before paying starts, so walking along the shore past a
  // tile's zone pays nothing into it.
  trigger->timeout = world.tileTriggerTimeout;
  // The ring is the zone that pays: a gold band from just inside the tile's
  // edge out over the grass as far as the zone reaches (at full size while
  // the player stands in it, a little smaller otherwise, still over the edge).
  GameObject* ring = Child(scene, "Ring", &price->transform());
  Disc(scene, "Disc", radius * 2, glm::vec4(glm::vec3(world.look.priceZone), 0.55f), &ring->transform());
  Disc(scene, "Inner", world.tileSize - 0.6f, glm::vec4(glm::vec3(world.look.sand), 0.35f), &ring->transform(), 0.04f);
  auto* shape = price->AddComponent<TriggerShapeController>();
  shape->radius = radius;
  shape->minScale = 0.92f;
  shape->maxScale = 1.0f;
  shape->ring = ring;
  shape->collider = sphere;

  // High enough to stand clear of the signs in front of it; one size on
  // screen and inside it wherever its tile is.
  GameObject* label = Child(scene, "Label", &price->transform(), {0.35f, kPriceHeight, 0});
  auto* text = label->AddComponent<WorldText>();
  text->fontSize = 1.1f;
  text->faceCamera = true;
  text->color = {1, 1, 1, 1};
  unlock->costLabel = text;
  label->AddComponent<ScreenSizedLabel>()->extentLeft = kTokenOffset + 0.4f;
  BuildPriceToken(scene, world, kind.currency, &label->transform());
}

TileController* BuildTile(Scene& scene, const WorldData& world, const Economy& economy, TileCoord c,
                          Transform* parent) {
  const TileKindData& kind = world.KindAt(c);
  GameObject* root =
      Child(scene, "Tile " + std::to_string(c.x) + "," + std::to_string(c.y), parent, world.TileCenter(c));
  auto* tile = root->AddComponent<TileController>();
  tile->unlocked = kind.unlocked;
  root->AddComponent<SavedEntityImplementation>(world.TileId(c));
  auto* walls = root->AddComponent<TileCollisionController>();
  walls->tile = tile;

  GameObject* content = Child(scene, "Content", &root->transform());
  if (kind.bridge) {
    const bool alongX = world.HasTile(c + TileCoord{1, 0}) || world.HasTile(c + TileCoord{-1, 0});
    BuildDeck(scene, world, alongX, &content->transform());
    root->AddComponent<BridgeController>();
    auto* feature = root->AddComponent<TileFeatureController>();
    feature->tile = tile;
    feature->content = content;
    feature->hint = BuildBridgeHint(scene, world, &root->transform());
  } else {
    BuildGround(scene, world, c, &content->transform());
  }
  // Under the content: a locked tile's walls stay out of the physics world until it is bought.
  BuildWalls(scene, world, &content->transform(), *walls);
  if (!kind.unlocked && !kind.bridge) BuildUnlockZone(scene, world, economy, kind, content, &root->transform());
  return tile;
}

}  // namespace

std::vector<TileController*> BuildTiles(Scene& scene, const WorldData& world, const Economy& economy,
                                        Transform* parent) {
  std::vector<TileController*> tiles(size_t(world.columns * world.rows), nullptr);
  auto at = [&](TileCoord c) -> TileController* {
    return world.HasTile(c) ? tiles[size_t(c.y * world.columns + c.x)] : nullptr;
  };
  for (int r = 0; r < world.rows; ++r)
    for (int col = 0; col < world.columns; ++col)
      if (world.HasTile({col, r}))
        tiles[size_t(r * world.columns + col)] = BuildTile(scene, world, economy, {col, r}, parent);

  // Row 0 is the north (+Z): the northern neighbour is one row up.
  const TileCoord step[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // N, E, S, W
  for (int r = 0; r < world.rows; ++r)
    for (int col = 0; col < world.columns; ++col)
      if (TileController* t = at({col, r}))
        for (size_t d = 0; d < kDirectionCount; ++d) t->neighbors[d] = at(TileCoord{col, r} + step[d]);
  for (const BridgeData& b : world.bridges) {
    auto* gate = at(b.tile)->gameObject().AddComponent<BridgeGate>();
    gate->opener = at(b.openedBy);
    gate->bridge = at(b.tile);
  }
  return tiles;
}

}  // namespace oreworks
