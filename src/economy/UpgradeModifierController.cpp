/*
 * Validate copies the lock and level its upgrade last validated and runs the level curve on them;
 * the link made in Awake marks it dirty when the upgrade changes.
 */
#include "economy/UpgradeModifierController.h"

#include "economy/UpgradeController.h"

namespace IdleFramework {

void UpgradeModifierController::Awake() {
  ModifierController::Awake();
  if (UpgradeController* source = upgrade.Get())
    upgradeLink_.Connect(*source, source->onInvalidate, [this] { SetDirty(); });
}

void UpgradeModifierController::Validate() {
  const UpgradeController* source = upgrade.Get();
  unlocked_ = unlocksWithUpgrade ? source && source->Unlocked() : true;
  // Without an upgrade the default settings give 1 + 0.1 × 1 = 1.1.
  int atLevel = 1;
  if (source)
    atLevel = useRelativeLevel && source->InheritLevel() ? source->CurrentRelativeLevel() : source->CurrentLevel();
  currentModifier_ = ValueAtLevel(increaseMethod, baseModifier, modifierIncrease, atLevel, maxModifier, pow_);
  validated_ = true;
  ModifierController::Validate();
}

}  // namespace IdleFramework
