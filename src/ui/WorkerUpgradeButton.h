#pragma once
// WorkerUpgradeButton: one worker slot of the storage popup; hires the worker
// (its first level) and speeds it up (the levels after). The popup hands it
// the storage's upgrade and modifier and sets its locked look; a purchase
// leaves the popup open.
//
// Each frame, while both upgrade and modifier are set (otherwise the labels
// keep their last text), with P = FormatCoins(CurrentPrice), L = CurrentLevel,
// M = CurrentModifier, I = ModifierIncrease and round = halves to even:
// | label                                 | text                        |
// |---------------------------------------|-----------------------------|
// | lockedPriceLabel, unlockedPriceLabel  | P                           |
// | levelLabel                            | "Lv." L (no + 1: 0 = not hired) |
// | valueLabel                            | round(M × 100) "%"          |
// | percentLabel                          | "(+" round((I − 1) × 100) "%)" |
// and the button is interactable exactly while CanUpgrade().
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/UpgradeButton.h"

namespace oreworks {

class WorkerUpgradeButton : public UpgradeButton {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Text> lockedPriceLabel;    // price in the locked look
  platform::Ref<platform::Text> unlockedPriceLabel;  // price in the unlocked look
  platform::Ref<platform::Text> levelLabel;
  platform::Ref<platform::Text> valueLabel;
  platform::Ref<platform::Text> percentLabel;

  void Update() override;   // the labels and clickability above
  void Execute() override;  // one level when CanUpgrade(); otherwise nothing
};

}  // namespace oreworks
