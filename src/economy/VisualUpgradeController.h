#pragma once
// VisualUpgradeController: shows its objects by an upgrade's CurrentLevel
// (validated effective level) and re-evaluates on the upgrade's onUpgrade
// while enabled. onUpgrade fires right after a purchase, before the next
// validation refreshes CurrentLevel, so that re-evaluation still sees the
// previous level; before the first frame an unvalidated upgrade reads 0.
#include "economy/EventLink.h"
#include "economy/UpgradeController.h"
#include "economy/VisualController.h"

namespace IdleFramework {

class VisualUpgradeController : public VisualController {
 public:
  platform::Ref<UpgradeController> upgrade;  // the upgrade followed (scene); change it through Upgrade(...)

  UpgradeController* Upgrade() const { return upgrade.Get(); }
  // Moves the listener from the old upgrade to the new one; the same upgrade
  // changes nothing. While disabled it only stores the new upgrade.
  void Upgrade(UpgradeController* value);

  int CurrentLevel() const override;  // the upgrade's CurrentLevel; 0 without one
  void UpdateState() override;        // nothing without an upgrade
  void OnEnable() override;           // listens to onUpgrade when an upgrade is set
  void OnDisable() override;          // stops listening

 private:
  void Listen();

  EventLink<UpgradeController&> upgradeLink_;
};

}  // namespace IdleFramework
