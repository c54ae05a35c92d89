/*
 * Refreshes the capacity row's labels and clickability from its upgrade and modifier each frame,
 * and turns a click into a purchase.
 */
#include "ui/StorageCapacityUpgradeButton.h"

#include "ui/UpgradeLabels.h"

namespace oreworks {

void StorageCapacityUpgradeButton::Update() {
  UpgradeButton::Update();
  const IdleFramework::UpgradeController* u = upgrade.Get();
  const IdleFramework::UpgradeModifierController* m = modifier.Get();
  // With either one unset, the labels and clickability stay as they were last left.
  if (!u || !m) return;
  UpgradeLabels::SetPrice(lockedPriceLabel.Get(), unlockedPriceLabel.Get(), u->CurrentPrice());
  // Levels count from 0 but are shown from 1, so level 0 reads "Lv.1".
  UpgradeLabels::SetInteger(levelLabel.Get(), "Lv.", (long long)u->CurrentLevel() + 1, "");
  const bool percent = m->increaseMethod == IdleFramework::IncreaseMethod::Percent;
  const float step = percent ? (m->ModifierIncrease() - 1) * 100.f : m->ModifierIncrease();
  const char* suffix = percent ? "%)" : ")";
  // One modifier covers all three ores, so their values and increments always read the same.
  for (platform::Text* value : {ore1ValueLabel.Get(), ore2ValueLabel.Get(), ore3ValueLabel.Get()})
    UpgradeLabels::SetRounded(value, "", m->CurrentModifier(), "");
  for (platform::Text* increment : {ore1PercentLabel.Get(), ore2PercentLabel.Get(), ore3PercentLabel.Get()})
    UpgradeLabels::SetRounded(increment, "(+", step, suffix);
  FollowCanUpgrade(*u);
}

void StorageCapacityUpgradeButton::Execute() {
  UpgradeButton::Execute();
  Buy();
}

}  // namespace oreworks
