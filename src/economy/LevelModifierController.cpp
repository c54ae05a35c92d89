/*
 * Turns the player level into a modifier value: the manager's event marks the modifier dirty, and
 * Validate reads the level afresh and runs the shared curve.
 */
#include "economy/LevelModifierController.h"

#include "economy/IdleManager.h"

namespace IdleFramework {

void LevelModifierController::Awake() {
  ModifierController::Awake();
  IdleManager* manager = IdleManager::Instance();
  if (!manager) return;
  managerLink_.Connect(*manager, manager->onInvalidate, [this] { SetDirty(); });
}

void LevelModifierController::Validate() {
  const IdleManager* manager = IdleManager::Instance();
  const int level = manager ? manager->CurrentLevel() : 0;
  currentModifier_ = ValueAtLevel(increaseMethod, baseModifier, modifierIncrease, level, maxModifier, pow_);
  validated_ = true;
  // Comes last, so onInvalidate listeners read the new value.
  ModifierController::Validate();
}

}  // namespace IdleFramework
