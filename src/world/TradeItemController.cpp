/*
 * Fills one sign row from a recipe's inputs and output. Awake clears the input cells, so it has to
 * run before the call that fills them.
 */
#include "world/TradeItemController.h"

#include "services/ObjectExtensions.h"
#include "world/TradeItemCurrencyController.h"

namespace oreworks {

void TradeItemController::Awake() {
  Component::Awake();
  SetValues(nullptr, nullptr);
}

void TradeItemController::SetValues(const std::vector<IdleFramework::Ammount>* from, const IdleFramework::Ammount* to) {
  platform::GameObject* container = fromContainer.Get();
  if (container) ObjectExtensions::DestroyChildren(container->transform());
  if (from && container) {
    TradeItemCurrencyController* previous = nullptr;
    for (const IdleFramework::Ammount& input : *from) {
      // Only a following input turns the plus on: of three cells, the first two get it and the
      // last stays without.
      if (previous) previous->ShowPlusIcon(true);
      platform::GameObject* cell = scene().Instantiate(currencyTemplate, &container->transform());
      previous = cell ? cell->GetComponent<TradeItemCurrencyController>() : nullptr;
      if (!previous) continue;
      previous->Ammount(input);
      previous->ShowPlusIcon(false);
    }
  }
  // Without an output the cell keeps what it showed.
  if (!to) return;
  if (TradeItemCurrencyController* out = toCurrency.Get()) out->Ammount(*to);
}

}  // namespace oreworks
