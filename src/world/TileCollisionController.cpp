/*
 * Switches the walls of a tile according to whether the neighbour on each side is unlocked. Update
 * compares the tile version with the last one it saw, runs UpdateColliders on a difference and
 * then sleeps until the next change. ToggleCollider reaches the same decision through a physics
 * probe and is not part of that cycle.
 */
#include "world/TileCollisionController.h"

#include <span>

#include "world/TileController.h"

namespace oreworks {

namespace {
constexpr const char* kTileLayer = "Tile";

void SetActiveIfDifferent(platform::GameObject& object, bool active) {
  if (object.activeSelf() != active) object.SetActive(active);
}
}  // namespace

platform::LayerMask TileCollisionController::LayerMask() {
  if (layerMask.value == 0) layerMask = platform::LayerMask::Layer(platform::Layers::Define(kTileLayer));
  return layerMask;
}

void TileCollisionController::Update() {
  Component::Update();
  if (tilesSeen != TileController::Version()) {
    // Recorded before the walls are switched, so a tile change during that work leaves the counts
    // unequal, skips the sleep below and is handled at the next update.
    tilesSeen = TileController::Version();
    UpdateColliders();
  }
  // Nothing more to do before the next change of the tiles.
  if (tilesSeen == TileController::Version()) TileController::SleepUntilTilesChange(*this);
}

void TileCollisionController::UpdateColliders() {
  const TileController* guarded = tile.Get();
  if (!guarded) return;
  for (Direction side : directions) {
    platform::Collider* wall = colliders[IndexOf(side)].Get();
    if (!wall) continue;
    const TileController* neighbor = guarded->Neighbors()[IndexOf(side)].Get();
    const bool blocked = !neighbor || !neighbor->Unlocked();
    SetActiveIfDifferent(wall->gameObject(), blocked);
  }
}

TileController* TileCollisionController::ToggleCollider(platform::Collider* collider, platform::LayerMask mask,
                                                        const glm::vec3& direction,
                                                        std::array<platform::Collider*, 1>& out) {
  if (!collider) return nullptr;
  const glm::vec3 probe = transform().position() + direction * OVERLAP_DISTANCE;
  const int hits = platform::Physics::OverlapSphere(scene(), probe, OVERLAP_RADIUS, std::span(out), mask);
  // The buffer is read only after a reported hit, since it may still hold a pointer from an
  // earlier probe.
  TileController* found = hits > 0 ? out[0]->GetComponentInParent<TileController>(true) : nullptr;
  const bool blocked = !found || !found->Unlocked();
  SetActiveIfDifferent(collider->gameObject(), blocked);
  return found;
}

}  // namespace oreworks
