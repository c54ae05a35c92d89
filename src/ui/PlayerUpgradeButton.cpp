#include "ui/PlayerUpgradeButton.h"

#include "economy/Extensions.h"
#include "ui/LevelUpPopup.h"
#include "ui/UpgradeLabels.h"

namespace oreworks {

void PlayerUpgradeButton::Update() {
  UpgradeButton::Update();
  const IdleFramework::UpgradeController* u = upgrade.Get();
  const IdleFramework::UpgradeModifierController* m = modifier.Get();
  if (!u || !m) return;
  if (platform::Text* price = priceLabel.Get()) price->SetText(IdleFramework::FormatCoins(u->CurrentPrice()));
  UpgradeLabels::SetInteger(levelLabel.Get(), "Lv.", (long long)u->CurrentLevel() + 1, "");
  if (valueType == ValueType::Percent) {
    UpgradeLabels::SetRounded(valueLabel.Get(), "", m->CurrentModifier() * 100.f, "%");
    UpgradeLabels::SetRounded(percentLabel.Get(), "(+", m->ModifierIncrease() * 100.f, "%)");
  } else {
    UpgradeLabels::SetRounded(valueLabel.Get(), "", m->CurrentModifier(), "");
    UpgradeLabels::SetRounded(percentLabel.Get(), "(+", m->ModifierIncrease() * m->BaseModifier(), ")");
  }
  FollowCanUpgrade(*u);
}

void PlayerUpgradeButton::Execute() {
  UpgradeButton::Execute();
  // One level-up buys one upgrade: a tap that still arrives while the popup
  // fades out (a double tap, or the other buttons) buys nothing.
  LevelUpPopup* popup = LevelUpPopup::Instance();
  if (popup && popup->IsHiding()) return;
  if (!Buy()) return;
  if (popup) popup->Hide();
}

}  // namespace oreworks
