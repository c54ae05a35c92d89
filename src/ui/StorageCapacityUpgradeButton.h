#pragma once
// StorageCapacityUpgradeButton: the capacity row of the storage popup; raises
// how much of each ore the storage holds. The popup hands it the storage's
// upgrade and modifier (and always shows it unlocked); a purchase leaves the
// popup open.
//
// Each frame, while both upgrade and modifier are set, with P, L, M, I and
// round as for the worker button:
// | label                                   | text                               |
// |-----------------------------------------|------------------------------------|
// | lockedPriceLabel, unlockedPriceLabel    | P                                  |
// | levelLabel                              | "Lv." L + 1                        |
// | ore1/2/3ValueLabel                      | round(M) (the capacity of each ore)|
// | ore1/2/3PercentLabel, Value curve       | "(+" round(I) ")": the step added  |
// | ore1/2/3PercentLabel, Percent curve     | "(+" round((I − 1) × 100) "%)"     |
// The increment shows what one more level adds on the modifier's own curve
// (a step of +10 reads "(+10)", a factor of 1.2 "(+20%)"), rather than I × 100
// per cent whatever the curve, which misreported both.
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/UpgradeButton.h"

namespace oreworks {

class StorageCapacityUpgradeButton : public UpgradeButton {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Text> lockedPriceLabel;
  platform::Ref<platform::Text> unlockedPriceLabel;
  platform::Ref<platform::Text> levelLabel;
  platform::Ref<platform::Text> ore1ValueLabel, ore1PercentLabel;
  platform::Ref<platform::Text> ore2ValueLabel, ore2PercentLabel;
  platform::Ref<platform::Text> ore3ValueLabel, ore3PercentLabel;

  void Update() override;   // the labels and clickability above
  void Execute() override;  // one level when CanUpgrade(); otherwise nothing
};

}  // namespace oreworks
