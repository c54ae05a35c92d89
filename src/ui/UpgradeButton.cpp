/*
 * Keeps no locked flag of its own: both Locked overloads look up the component at each call.
 */
#include "ui/UpgradeButton.h"

#include "ui/UnlockableButtonBehaviour.h"

namespace oreworks {

bool UpgradeButton::Locked() const {
  const UnlockableButtonBehaviour* look = GetComponent<UnlockableButtonBehaviour>();
  return look && look->Locked();
}

void UpgradeButton::Locked(bool value) {
  if (UnlockableButtonBehaviour* look = GetComponent<UnlockableButtonBehaviour>()) look->Locked(value);
}

void UpgradeButton::FollowCanUpgrade(const IdleFramework::UpgradeController& u) {
  if (platform::Button* b = button.Get()) b->interactable = u.CanUpgrade();
}

bool UpgradeButton::Buy() {
  IdleFramework::UpgradeController* u = upgrade.Get();
  // Asked again here because interactable only holds the answer from the last FollowCanUpgrade,
  // which may be outdated by now.
  if (!u || !u->CanUpgrade()) return false;
  u->Upgrade();
  return true;
}

}  // namespace oreworks
