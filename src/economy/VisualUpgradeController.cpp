/*
 * Feeds an upgrade's level into the inherited range test and repeats it after purchases. The link
 * has to match both the chosen upgrade and the enabled state, so the setter, OnEnable and
 * OnDisable each adjust it.
 */
#include "economy/VisualUpgradeController.h"

namespace IdleFramework {

void VisualUpgradeController::Upgrade(UpgradeController* value) {
  if (upgrade.Get() == value) return;
  // Needed for a null value too: Listen returns early then and would leave the old link in place.
  upgradeLink_.Disconnect();
  upgrade = value;
  if (isActiveAndEnabled()) Listen();
}

int VisualUpgradeController::CurrentLevel() const {
  const UpgradeController* source = upgrade.Get();
  return source ? source->CurrentLevel() : 0;
}

void VisualUpgradeController::UpdateState() {
  // Leaves the objects as they are, where the base test would take a missing upgrade for level 0.
  if (!upgrade) return;
  VisualController::UpdateState();
}

void VisualUpgradeController::OnEnable() {
  VisualController::OnEnable();
  Listen();
}

void VisualUpgradeController::OnDisable() {
  VisualController::OnDisable();
  upgradeLink_.Disconnect();
}

void VisualUpgradeController::Listen() {
  UpgradeController* source = upgrade.Get();
  if (!source) return;
  upgradeLink_.Connect(*source, source->onUpgrade, [this](UpgradeController&) { UpdateState(); });
}

}  // namespace IdleFramework
