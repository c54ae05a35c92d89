/*
 * Feeds the player level into the inherited range test and repeats that test on level-up, holding
 * the link only between OnEnable and OnDisable.
 */
#include "economy/VisualLevelController.h"

#include "economy/IdleManager.h"

namespace IdleFramework {

int VisualLevelController::CurrentLevel() const {
  const IdleManager* manager = IdleManager::Instance();
  return manager ? manager->CurrentLevel() : 0;
}

void VisualLevelController::OnEnable() {
  VisualController::OnEnable();
  IdleManager* manager = IdleManager::Instance();
  // No link is made in this case, and only another OnEnable tries again.
  if (!manager) return;
  levelUpLink_.Connect(*manager, manager->onLevelUp, [this] { UpdateState(); });
}

void VisualLevelController::OnDisable() {
  VisualController::OnDisable();
  levelUpLink_.Disconnect();
}

}  // namespace IdleFramework
