/*
 * Keeps one sign cell's icon and label in step with its held amount, redrawing only on a change;
 * the plus sign is handled apart from that.
 */
#include "world/TradeItemCurrencyController.h"

#include "economy/Extensions.h"

namespace oreworks {

namespace {
bool Same(const std::optional<IdleFramework::Ammount>& a, const std::optional<IdleFramework::Ammount>& b) {
  // Two empty values count as equal, an empty and a filled one do not, so an amount set again
  // after none is redrawn.
  if (!a || !b) return !a && !b;
  return a->currency == b->currency && a->ammount == b->ammount;
}
}  // namespace

void TradeItemCurrencyController::Ammount(const std::optional<IdleFramework::Ammount>& value) {
  if (Same(ammount, value)) return;
  ammount = value;
  if (!ammount) return;
  if (platform::Image* image = icon.Get())
    if (const IdleFramework::CurrencyController* c = ammount->currency.Get()) image->sprite = c->Icon();
  if (platform::Text* text = label.Get()) text->SetText(IdleFramework::FormatCoins(ammount->ammount));
}

void TradeItemCurrencyController::ShowPlusIcon(bool value) {
  showPlusIcon = value;
  Refresh();
}

void TradeItemCurrencyController::Refresh() {
  if (platform::GameObject* sign = plus.Get()) sign->SetActive(showPlusIcon);
}

}  // namespace oreworks
