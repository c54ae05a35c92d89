/*
 * Copies the current storage's upgrades and modifiers onto the popup's buttons. Setting a
 * different storage does this at once, and Update repeats it each frame, so level changes reach
 * the locked looks without any notification.
 */
#include "ui/StoragePopup.h"

#include "economy/UpgradeController.h"
#include "mining/StorageController.h"
#include "ui/StorageCapacityUpgradeButton.h"
#include "ui/WorkerUpgradeButton.h"

namespace oreworks {

StorageController* StoragePopup::Storage() const { return storage.Get(); }

void StoragePopup::Storage(StorageController* value) {
  if (storage.Get() == value) return;
  storage = value;
  Apply();
}

void StoragePopup::Update() {
  PopupController::Update();
  Apply();
}

void StoragePopup::Apply() {
  const StorageController* s = storage.Get();
  // Without a storage the buttons keep whatever they were last given.
  if (!s) return;
  struct Slot {
    WorkerUpgradeButton* button;
    // These refer to the storage's own members rather than copies, so a Slot must not outlive this
    // call.
    const platform::Ref<IdleFramework::UpgradeController>& upgrade;
    const platform::Ref<IdleFramework::UpgradeModifierController>& modifier;
  };
  const Slot slots[] = {{worker1UpgradeButton.Get(), s->worker1Upgrade, s->worker1Modifier},
                        {worker2UpgradeButton.Get(), s->worker2Upgrade, s->worker2Modifier},
                        {worker3UpgradeButton.Get(), s->worker3Upgrade, s->worker3Modifier}};
  bool previousLocked = false;
  for (const Slot& slot : slots) {
    const IdleFramework::UpgradeController* u = slot.upgrade.Get();
    // A missing upgrade counts as locked, and one locked slot locks every slot after it.
    const bool locked = previousLocked || !u || u->CurrentLevel() == 0;
    if (slot.button) {
      slot.button->upgrade = slot.upgrade;
      slot.button->modifier = slot.modifier;
      slot.button->Locked(locked);
    }
    // Carried on even when the slot has no button, so an unset button does not break the chain.
    previousLocked = locked;
  }
  if (StorageCapacityUpgradeButton* capacity = capacityUpgradeButton.Get()) {
    capacity->upgrade = s->capacityUpgrade;
    capacity->modifier = s->capacityModifier;
    capacity->Locked(false);
  }
}

}  // namespace oreworks
