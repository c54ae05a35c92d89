/*
 * Keeps the shared list of enabled collectors in step with enabling and disabling, and turns the
 * entry of a tagged ore collider into one onCollectOre call.
 */
#include "mining/OreCollectorController.h"

#include <algorithm>

#include "mining/OreController.h"
#include "platform/physics.h"

namespace oreworks {

void OreCollectorController::OnEnable() {
  Component::OnEnable();
  enabled_.push_back(this);
}

void OreCollectorController::OnDisable() {
  Component::OnDisable();
  std::erase(enabled_, this);
}

void OreCollectorController::OnTriggerEnter(platform::Collider& other) {
  Component::OnTriggerEnter(other);
  if (!other.gameObject().CompareTag("Ore")) return;
  OreController* ore = other.gameObject().GetComponent<OreController>();
  if (!ore) return;
  // Set before the listeners run; the piece's own delayed check reads it.
  ore->noticed = true;
  onCollectOre.Invoke(*ore, transform());
}

}  // namespace oreworks
