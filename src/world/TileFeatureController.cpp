#include "world/TileFeatureController.h"

#include "world/TileController.h"

namespace oreworks {

namespace {
constexpr const char* kTileLayer = "Tile";
constexpr const char* kContentName = "Content";

bool Usable(const TileController* tile) { return tile && tile->Unlocked() && tile->gameObject().activeInHierarchy(); }

void SetActiveIfDifferent(platform::GameObject& object, bool active) {
  if (object.activeSelf() != active) object.SetActive(active);
}
}  // namespace

platform::LayerMask TileFeatureController::LayerMask() {
  if (layerMask.value == 0) layerMask = platform::LayerMask::Layer(platform::Layers::Define(kTileLayer));
  return layerMask;
}

void TileFeatureController::Update() {
  Component::Update();
  if (tilesSeen == TileController::Version()) return;
  platform::GameObject* shown = content.Get();
  if (!shown) return;
  if (!tile && tiles.empty()) return;
  tilesSeen = TileController::Version();
  bool u = true;
  if (tile) u = Usable(tile.Get());
  for (const platform::Ref<TileController>& entry : tiles) u = Usable(entry.Get()) && u;
  SetActiveIfDifferent(*shown, u);
  if (platform::GameObject* h = hint.Get()) SetActiveIfDifferent(*h, !u);
  unlocked = u;
}

void TileFeatureController::AuthorFromWorld() {
  if (!content)
    if (platform::Transform* child = transform().Find(kContentName)) content = &child->gameObject();
  if (!autoDetect || !content) return;
  const glm::vec3 origin = content->transform().position() + glm::vec3(0, kProbeHeight, 0);
  platform::RaycastHit hit;
  if (!platform::Physics::Raycast(scene(), origin, glm::vec3(0, -1, 0), kProbeDistance, hit, LayerMask())) return;
  if (TileController* below = hit.collider->GetComponent<TileController>()) tile = below;
}

}  // namespace oreworks
