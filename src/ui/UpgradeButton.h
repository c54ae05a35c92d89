#pragma once
// UpgradeButton: what the three upgrade buttons (player, worker, storage
// capacity) share: the upgrade they buy, the modifier whose effect they show,
// the locked look passed through to the UnlockableButtonBehaviour on the same
// object, clickability that follows CanUpgrade() and a purchase that buys
// one level only while CanUpgrade() (a click that still arrives while the
// button is not clickable changes nothing).
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/ButtonAction.h"

namespace oreworks {

class UpgradeButton : public ButtonAction {
 public:
  // --- configuration (scene, or the storage popup) ---
  platform::Ref<IdleFramework::UpgradeController> upgrade;           // the upgrade bought
  platform::Ref<IdleFramework::UpgradeModifierController> modifier;  // its modifier whose effect is shown

  // The locked look of the UnlockableButtonBehaviour on this object (false
  // and ignored without one); the same value does nothing.
  bool Locked() const;
  void Locked(bool value);

 protected:
  // The button's interactable state <- the upgrade's CanUpgrade().
  void FollowCanUpgrade(const IdleFramework::UpgradeController& u);
  // Upgrade() when CanUpgrade(); true when a level was bought.
  bool Buy();
};

}  // namespace oreworks
