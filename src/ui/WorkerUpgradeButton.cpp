/*
 * Polls the upgrade and its modifier every frame and rewrites the labels from them, so a purchase
 * made in Execute needs no refresh of its own.
 */
#include "ui/WorkerUpgradeButton.h"

#include "ui/UpgradeLabels.h"

namespace oreworks {

void WorkerUpgradeButton::Update() {
  UpgradeButton::Update();
  const IdleFramework::UpgradeController* u = upgrade.Get();
  const IdleFramework::UpgradeModifierController* m = modifier.Get();
  if (!u || !m) return;
  UpgradeLabels::SetPrice(lockedPriceLabel.Get(), unlockedPriceLabel.Get(), u->CurrentPrice());
  UpgradeLabels::SetInteger(levelLabel.Get(), "Lv.", u->CurrentLevel(), "");
  UpgradeLabels::SetRounded(valueLabel.Get(), "", m->CurrentModifier() * 100.f, "%");
  // ModifierIncrease is a factor, so 1 is taken off first: 1.25 shows as (+25%).
  UpgradeLabels::SetRounded(percentLabel.Get(), "(+", (m->ModifierIncrease() - 1) * 100.f, "%)");
  FollowCanUpgrade(*u);
}

void WorkerUpgradeButton::Execute() {
  UpgradeButton::Execute();
  Buy();
}

}  // namespace oreworks
