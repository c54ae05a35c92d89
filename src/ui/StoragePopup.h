#pragma once
// StoragePopup: the popup of a storage building, with three worker slots and
// the capacity row. The storage sets Storage and shows it while the player
// stands at the building, and hides it when the player leaves.
//
// Each frame, and whenever Storage changes to a different storage, while a
// storage is set (otherwise no button is touched):
// | button                 | upgrade, modifier                  | Locked                               |
// |------------------------|------------------------------------|--------------------------------------|
// | worker1UpgradeButton   | worker1Upgrade, worker1Modifier    | worker 1 level 0                     |
// | worker2UpgradeButton   | worker2Upgrade, worker2Modifier    | worker 1 locked, or worker 2 level 0 |
// | worker3UpgradeButton   | worker3Upgrade, worker3Modifier    | worker 2 locked, or worker 3 level 0 |
// | capacityUpgradeButton  | capacityUpgrade, capacityModifier  | false                                |
// (hired 1, not 2, level 2 on 3 reads unlocked, locked, locked). The locked
// look is only a look: which slot can be bought is decided by the upgrades
// themselves (each worker's upgrade is unlocked by the previous one's first
// level, see the storage builder).
#include "platform/object.h"
#include "ui/PopupController.h"

namespace oreworks {

class StorageController;
class StorageCapacityUpgradeButton;
class WorkerUpgradeButton;

class StoragePopup : public PopupController<StoragePopup> {
 public:
  // --- configuration (scene) ---
  platform::Ref<WorkerUpgradeButton> worker1UpgradeButton, worker2UpgradeButton, worker3UpgradeButton;
  platform::Ref<StorageCapacityUpgradeButton> capacityUpgradeButton;

  StorageController* Storage() const;
  void Storage(StorageController* value);  // a different storage is stored and applied at once

  void Update() override;  // applies the storage (table above)

 private:
  void Apply();
  platform::Ref<StorageController> storage;
};

}  // namespace oreworks
