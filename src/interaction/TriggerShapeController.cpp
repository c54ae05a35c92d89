#include "interaction/TriggerShapeController.h"

#include "platform/tween.h"

namespace oreworks {

namespace {
bool IsPlayer(const platform::Collider& other) { return other.gameObject().CompareTag("Player"); }
}  // namespace

void TriggerShapeController::Awake() {
  Component::Awake();
  UpdateShape(true);
}

void TriggerShapeController::Update() {
  Component::Update();
  UpdateShape(false);
  Sleep();  // until the player comes or goes
}

void TriggerShapeController::OnTriggerEnter(platform::Collider& other) {
  Component::OnTriggerEnter(other);
  if (!IsPlayer(other)) return;
  inside = true;
  Wake();
}

void TriggerShapeController::OnTriggerExit(platform::Collider& other) {
  Component::OnTriggerExit(other);
  if (!IsPlayer(other)) return;
  inside = false;
  Wake();
}

void TriggerShapeController::UpdateShape(bool immediate) {
  if (inside == _inside) return;
  _inside = inside;
  platform::GameObject* ringObject = ring.Get();
  if (!ringObject) return;
  platform::Transform& t = ringObject->transform();
  const float scale = inside ? maxScale : minScale;
  // The new scale replaces a running tween, so leaving mid-grow shrinks from
  // wherever the ring got to.
  scaleTween_.Kill();
  if (immediate) {
    t.SetLocalScale(glm::vec3(scale));
    return;
  }
  scaleTween_ = platform::Tweens::Scale(t, scale, kScaleDuration);
}

}  // namespace oreworks
