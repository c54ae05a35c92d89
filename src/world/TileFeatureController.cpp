#include "world/TileFeatureController.h"

#include "platform/tween.h"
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
  if (tilesSeen == TileController::Version()) return TileController::SleepUntilTilesChange(*this);
  platform::GameObject* shown = content.Get();
  if (!shown) return;
  if (!tile && tiles.empty()) return;
  tilesSeen = TileController::Version();
  bool u = true;
  if (tile) u = Usable(tile.Get());
  for (const platform::Ref<TileController>& entry : tiles) u = Usable(entry.Get()) && u;
  // Shown during play (its tile just bought): it rises out of the sea with
  // the tile's ground, the same way, rather than standing over the water
  // while the ground comes up.
  const bool rises = riseWithTile && evaluated_ && u && !unlocked;
  if (!evaluated_) {
    restPosition_ = shown->transform().localPosition();
    restScale_ = shown->transform().localScale().x;
  }
  evaluated_ = true;
  SetActiveIfDifferent(*shown, u);
  if (platform::GameObject* h = hint.Get()) SetActiveIfDifferent(*h, !u);
  unlocked = u;
  if (rises) {
    platform::Transform& t = shown->transform();
    t.SetLocalPosition(restPosition_ - glm::vec3(0, kRiseDepth, 0));
    t.SetLocalScale(glm::vec3(0));
    platform::Tweens::Scale(t, restScale_, kRiseDuration).SetEase(platform::Ease::OutQuad);
    platform::Tweens::LocalMoveY(t, restPosition_.y, kRiseDuration).SetEase(platform::Ease::OutQuad);
  }  // Evaluated: nothing more to do before the next change of the tiles (or
  // LookAgain). Without content or tiles it keeps looking, as they may come.
  if (tilesSeen == TileController::Version()) TileController::SleepUntilTilesChange(*this);
}

void TileFeatureController::LookAgain() {
  tilesSeen = 0;
  Wake();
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
