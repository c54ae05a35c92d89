#pragma once
// PlayerUpgradeButton: a button of the level-up popup that buys one level of
// a player upgrade (walking speed, mining speed, mining prowess) with money.
// A purchase also hides the level-up popup, which completes the level-up.
//
// Each frame, while both `upgrade` and `modifier` are set (otherwise the
// labels keep their last text), with P = FormatCoins(CurrentPrice),
// L = CurrentLevel (0-based), M = CurrentModifier, I = ModifierIncrease,
// B = BaseModifier and round = halves to even:
// | valueType | priceLabel | levelLabel    | valueLabel         | percentLabel          |
// |-----------|------------|---------------|--------------------|-----------------------|
// | Percent   | P          | "Lv." L + 1   | round(M × 100) "%" | "(+" round(I × 100) "%)" |
// | Value     | P          | "Lv." L + 1   | round(M)           | "(+" round(I × B) ")"    |
// and the button is interactable exactly while the upgrade's CanUpgrade()
// (enough money, below the maximum level, unlocked in its hierarchy).
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "ui/UpgradeButton.h"

namespace oreworks {

class PlayerUpgradeButton : public UpgradeButton {
 public:
  enum class ValueType {
    Value = 0,    // the effect as a plain number (ore per hit)
    Percent = 1,  // the effect as a percentage of the base (speeds)
  };

  // --- configuration (scene) ---
  // (upgrade and modifier: UpgradeButton)
  ValueType valueType = ValueType::Percent;    // how the effect is shown
  platform::Ref<platform::Text> priceLabel;    // price
  platform::Ref<platform::Text> levelLabel;    // level
  platform::Ref<platform::Text> valueLabel;    // current effect
  platform::Ref<platform::Text> percentLabel;  // increment per level

  void Update() override;  // labels and clickability (see above)
  // When CanUpgrade() and the level-up popup is not hiding: Upgrade(), then
  // Hide() of the level-up popup. Otherwise nothing, also for a click that
  // arrives while not clickable.
  void Execute() override;
};

}  // namespace oreworks
