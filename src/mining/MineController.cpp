/*
 * Takes a rock formation from spawn through hits to exhaustion and back. Mine() is the hub: it
 * prepares the rocks, pays out ore, drops rocks and, at 0 hits, hands over to Respawn(false).
 * Update runs two separate clocks, respawnTimer for a mine with one hit left and exhaustedTime_
 * for the wait after exhaustion; a negative value stops either. Both lead back to Spawn, which
 * refills currentHits. The mine and rocks fields describe the live instance only, so Respawn
 * empties them before a new one is built.
 */
#include "mining/MineController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/ModifierController.h"
#include "mining/MiningController.h"
#include "mining/OreColliderController.h"
#include "mining/OreController.h"
#include "platform/mesh.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "world/TileFeatureController.h"

namespace oreworks {

namespace {
constexpr const char* kRockLayer = "Rock";

// The player's mining tool, or null when there is no bootstrap or player.
MiningController* PlayerMiningController() {
  GameManager* game = GameManager::Instance();
  PlayerController* player = game ? game->Player().Get() : nullptr;
  return player ? player->MiningController() : nullptr;
}

// Depth first, parents before children. The root itself is not tested, and the search goes on
// below a match, so nested rocks are listed one by one.
void CollectDescendantsOnLayer(platform::Transform& root, int layer,
                               platform::KeptVector<platform::Ref<platform::GameObject>>& out) {
  for (platform::Transform* child : root.children()) {
    if (child->gameObject().layer() == layer) out.emplace_back(&child->gameObject());
    CollectDescendantsOnLayer(*child, layer, out);
  }
}
}  // namespace

IdleFramework::CurrencyController* MineController::Currency() const { return currency.Get(); }

bool MineController::Unlocked() const {
  // A mine without a tile feature counts as locked.
  const TileFeatureController* f = feature.Get();
  return f && f->Unlocked();
}

void MineController::Awake() {
  InteractionController::Awake();
  // Must precede Spawn, which instantiates mineTemplate. With no template of that name,
  // mineTemplate keeps the value it had.
  if (const platform::Prefab* chosen = FindTemplate(OreTypeName(oreType))) mineTemplate = *chosen;
  feature = GetComponent<TileFeatureController>();
  Spawn(false);
}

const platform::Prefab* MineController::FindTemplate(std::string_view name) const {
  auto it = std::ranges::find_if(templates, [name](const platform::Prefab& p) { return p.name == name; });
  return it == templates.end() ? nullptr : &*it;
}

void MineController::Update() {
  InteractionController::Update();
  const float dt = time().deltaTime;
  // Hits restart this clock too, so it measures idle time; with two or more hits left it stands
  // still.
  if (respawnTimer >= 0 && currentHits == 1) {
    respawnTimer += dt;
    if (respawnTimer >= respawnTime) Respawn(true);
  }
  if (exhaustedTime_ >= 0) {
    exhaustedTime_ += dt;
    // With respawnTime 0 the first pass after exhaustion spawns the new mine.
    if (exhaustedTime_ >= respawnTime) {
      exhaustedTime_ = -1;
      Spawn(true);
    }
  }
}

void MineController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  respawnTimer = -1;
  if (MiningController* tool = PlayerMiningController()) tool->AddInteractable(*this);
}

void MineController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  if (currentHits > 0) respawnTimer = 0;
  if (MiningController* tool = PlayerMiningController()) tool->RemoveInteractable(*this);
}

void MineController::Spawn(bool animated) {
  currentHits = hits;
  platform::GameObject* parent = content.Get();
  platform::GameObject* instance = scene().Instantiate(mineTemplate, parent ? &parent->transform() : nullptr);
  mine = instance;
  if (!instance) return;
  instance->SetActive(true);
  if (!animated) return;
  platform::Transform& t = instance->transform();
  t.SetLocalScale(glm::vec3(0));
  platform::Tweens::Sequence()
      .Append(platform::Tweens::Scale(t, kSpawnOvershootScale, kSpawnGrowDuration))
      .Append(platform::Tweens::Scale(t, 1.f, kSpawnSettleDuration))
      .SetLink(instance);
}

void MineController::Mine(int hits, const IdleFramework::ModifierController* modifier, const CollectCallback& onCollect,
                          bool addXp) {
  if (currentHits <= 0) return;
  respawnTimer = 0;
  // The parameter hides the field, hence this->hits. The test has to come before the subtraction,
  // since a full count is what marks an instance as not yet hit.
  if (currentHits == this->hits) PrepareRocks();

  const glm::vec3 at = transform().position();
  scene().Instantiate(miningFX, at + glm::vec3(0, kFxHeight, 0), glm::quat(1, 0, 0, 0));
  if (addXp)
    if (IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance()) manager->AddXp(xpPerHit);

  // A negative damage (a broken modifier) would add hits: it does nothing.
  const int n = std::clamp(hits, 0, currentHits);
  currentHits = std::max(0, currentHits - n);

  float q = float(quantityPerHit);
  if (modifier) q = modifier->Apply(q);
  // In double: a huge modifier must neither overflow the count nor spawn
  // thousands of pieces. Beyond kMaxOrePiecesPerHit the pieces carry more
  // each, so the hit still credits all it earned.
  const double pieces = std::ceil(double(q) * double(n));
  // A NaN product fails this test and gives no ore. With ammountPerRock 1, a product of 2.5 rounds
  // up to 3 pieces of 1, while 100 becomes 30 pieces of about 3.33, which still add up to 100.
  if (pieces > 0) {
    const int count = pieces > kMaxOrePiecesPerHit ? kMaxOrePiecesPerHit : int(pieces);
    const double each = double(ammountPerRock) * pieces / double(count);
    // The cap keeps the narrowing to float in range when the product is huge.
    SpawnOre(count, float(std::min(each, double(std::numeric_limits<float>::max()))), onCollect);
  }

  // Rocks have to fall before the Respawn below, which clears the list. Listeners of onMine
  // already see the lowered currentHits.
  KnockOffRocks(n);
  onMine.Invoke();
  if (currentHits == 0) Respawn(false);
}

void MineController::SpawnOre(int count, float ammountEach, const CollectCallback& onCollect) {
  const glm::vec3 base = transform().position() + glm::vec3(0, kOreSpawnHeight, 0);
  for (int i = 0; i < count; ++i) {
    const glm::vec3 at = base + platform::Random::InsideUnitSphere();
    platform::GameObject* object = scene().Instantiate(oreTemplate, at, glm::quat(1, 0, 0, 0));
    OreController* ore = object ? object->GetComponent<OreController>() : nullptr;
    if (!ore) continue;
    ore->OreType(oreType);
    ore->currency = currency;
    ore->ammount = ammountEach;
    if (auto* body = object->GetComponent<platform::Rigidbody>())
      body->AddForce(glm::vec3(0, kOreImpulse, 0), platform::ForceMode::Impulse);
    if (onCollect) {
      // Set before the callback, so the receiver gets a piece already marked.
      ore->reserved = true;  // its hitter pulls it in itself
      onCollect(*ore);
    }
  }
}

void MineController::PrepareRocks() {
  rocks.clear();
  platform::GameObject* instance = mine.Get();
  const int rockLayer = platform::Layers::NameToLayer(kRockLayer);
  // Without a layer of that name the list stays empty: the mine can still be hit, but no rocks
  // fall.
  if (instance && rockLayer >= 0) CollectDescendantsOnLayer(instance->transform(), rockLayer, rocks);
  for (const platform::Ref<platform::GameObject>& ref : rocks) {
    platform::GameObject& piece = *ref.Get();
    // Kinematic holds the piece in place until KnockOffRocks releases it.
    piece.AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    const auto* renderer = piece.GetComponent<platform::MeshRenderer>();
    piece.AddComponent<platform::MeshCollider>(renderer ? renderer->mesh : nullptr);
  }
  // Highest first, ties in hierarchy order: an insertion sort, stable like
  // std::stable_sort but without its buffer (a pile has a few dozen pieces).
  for (size_t i = 1; i < rocks.size(); ++i) {
    const platform::Ref<platform::GameObject> piece = rocks[i];
    const float y = piece->transform().position().y;
    size_t j = i;
    for (; j > 0 && rocks[j - 1]->transform().position().y < y; --j) rocks[j] = rocks[j - 1];
    rocks[j] = piece;
  }
  // Only a fresh instance gets here, so hits > 0.
  const int count = int(rocks.size());
  // Rounded up so that no rock outlasts the last hit: 10 rocks over 3 hits give (10 + 2) / 3 = 4,
  // knocked off as 4, 4 and 2.
  rocksPerHit = (count + hits - 1) / hits;
}

void MineController::KnockOffRocks(int times) {
  for (int i = 0; i < times && !rocks.empty(); ++i) {
    // The list runs from the top down, so the front holds the highest rocks; the last share may be
    // smaller.
    const size_t take = std::min(size_t(rocksPerHit), rocks.size());
    for (size_t k = 0; k < take; ++k) {
      platform::GameObject* piece = rocks[k].Get();
      if (!piece) continue;
      if (auto* body = piece->GetComponent<platform::Rigidbody>()) body->SetIsKinematic(false);
      // The callbacks run up to 1.6 tween seconds later, when Respawn may have destroyed the piece
      // with its instance. They therefore hold a Ref and check it, and keep the scene rather than
      // this.
      platform::Ref<platform::GameObject> ref(piece);
      platform::Scene* owner = &scene();
      platform::Tweens::Scale(piece->transform(), 0.f, kRockShrinkDuration)
          .SetDelay(kRockShrinkDelay)
          .OnUpdate([ref, started = false]() mutable {
            // One test per piece, at the first update; a piece still moving then keeps its body
            // until OnComplete.
            if (started) return;
            started = true;
            if (platform::GameObject* p = ref.Get()) LeaveWorldIfLyingStill(*p);
          })
          .OnComplete([owner, ref] {
            platform::GameObject* p = ref.Get();
            if (!p) return;
            // Shrunk to nothing it can touch nothing: it leaves the physics
            // world now instead of falling on for the rest of its second.
            if (auto* collider = p->GetComponent<platform::MeshCollider>()) collider->SetEnabled(false);
            if (auto* body = p->GetComponent<platform::Rigidbody>()) body->SetEnabled(false);
            owner->Destroy(p, kRockDestroyDelay);
          });
    }
    rocks.erase(rocks.begin(), rocks.begin() + std::ptrdiff_t(take));
  }
}

// A fallen rock lying still when its shrink begins leaves the physics world
// then: it would only lie there, held by its contacts, until it is gone.
void MineController::LeaveWorldIfLyingStill(platform::GameObject& piece) {
  auto* body = piece.GetComponent<platform::Rigidbody>();
  if (!body || !body->inWorld()) return;
  // Both must be low: a rock spinning on the spot or sliding without turning stays in the
  // simulation.
  if (glm::length(body->velocity()) > kRestingSpeed || glm::length(body->angularVelocity()) > kRestingTurn) return;
  if (auto* collider = piece.GetComponent<platform::MeshCollider>()) collider->SetEnabled(false);
  body->SetEnabled(false);
}

void MineController::Respawn(bool immediate) {
  platform::GameObject* instance = mine.Get();
  // Without a live instance nothing changes, neither the clocks nor the interaction.
  if (!instance) return;
  respawnTimer = -1;
  if (immediate) {
    mine.Reset();
    rocks.clear();
    scene().DestroyImmediate(instance);
    Spawn(true);
  } else {
    // The blockers go at once, so the player can walk through the spot
    // while the rest of the instance waits out respawnTime.
    markers_.clear();
    instance->GetComponentsInChildren(markers_, true);
    blockers_.clear();
    // The instance itself may carry a marker; destroying it here would take the remaining rocks
    // along with the blockers.
    for (OreColliderController* marker : markers_)
      if (&marker->gameObject() != instance) blockers_.emplace_back(&marker->gameObject());
    // Refs rather than pointers, since a blocker nested in another is gone once its parent is.
    for (const platform::Ref<platform::GameObject>& blocker : blockers_)
      if (platform::GameObject* b = blocker.Get()) scene().DestroyImmediate(b);
    scene().Destroy(instance, respawnTime);
    mine.Reset();
    rocks.clear();
    exhaustedTime_ = 0;
  }
  // Comes last because OnInteractionEnd reads currentHits: at 0 it leaves respawnTimer at -1.
  EndInteraction();
}

}  // namespace oreworks
