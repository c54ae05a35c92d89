#include "mining/OreController.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <vector>

#include "mining/OreCollectorController.h"

namespace oreworks {

void OreController::Awake() {
  Component::Awake();
  collectCollider = GetComponent<platform::Collider>();
  platform::Collider* own = collectCollider.Get();
  if (!own) return;
  own->SetEnabled(false);
  StartCoroutine(EnableCollectColliderLater());
}

platform::Routine OreController::EnableCollectColliderLater() {
  co_await platform::WaitForSeconds{collectDelay};
  // Switched on inside a collector's volume, it enters that volume now.
  if (platform::Collider* own = collectCollider.Get()) own->SetEnabled(true);
  // A piece that landed out of every collector's reach is not left lying:
  // once the physics had a step to report the enters, a piece no collector
  // noticed and no worker pulls itself is reported to the nearest collector.
  co_await platform::WaitForSeconds{time().fixedDeltaTime * 2};
  if (collected || reserved || noticed) co_return;
  const platform::Collider* own = collectCollider.Get();
  if (!own || !own->gameObject().CompareTag("Ore")) co_return;  // not a piece collectors take
  if (OreCollectorController* nearest = NearestCollector()) nearest->onCollectOre.Invoke(*this, nearest->transform());
}

OreCollectorController* OreController::NearestCollector() {
  OreCollectorController* nearest = nullptr;
  float best = 0;
  const glm::vec3 at = transform().position();
  for (OreCollectorController* c : OreCollectorController::Enabled()) {
    if (&c->scene() != &scene() || !c->isActiveAndEnabled()) continue;
    const float d = glm::distance(c->transform().position(), at);
    if (!nearest || d < best) {
      nearest = c;
      best = d;
    }
  }
  return nearest;
}

void OreController::OreType(oreworks::OreType type) {
  if (type == oreType) return;
  oreType = type;
  ShowVisual();
}

void OreController::ShowVisual() {
  const platform::Transform& root = transform();
  for (platform::Transform* child : root.children()) child->gameObject().SetActive(false);
  if (platform::Transform* visual = root.Find(OreTypeName(oreType))) visual->gameObject().SetActive(true);
}

platform::Tween OreController::Collect(platform::Transform& target) {
  if (collected) return {};
  collected = true;
  platform::Transform* piece = &transform();
  platform::Ref<platform::GameObject> destination(&target.gameObject());
  return platform::Tweens::Float(0.f, 1.f, kCollectDuration,
                                 [piece, destination](float t) {
                                   // The tween dies with the piece, so `piece` is alive here.
                                   platform::GameObject* to = destination.Get();
                                   if (!to) return;
                                   const float f = std::clamp(t, 0.f, 1.f);
                                   piece->SetPosition(glm::mix(piece->position(), to->transform().position(), f));
                                 })
      .SetEase(platform::Ease::InQuad)
      .SetLink(&gameObject());
}

}  // namespace oreworks
