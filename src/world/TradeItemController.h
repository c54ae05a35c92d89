#pragma once
// TradeItemController: one row of a trade post's sign, one recipe: its input
// cells, made from `currencyTemplate` under `fromContainer`, with a plus sign
// after every input but the last, and the output cell `toCurrency`.
#include <vector>

#include "economy/Ammount.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TradeItemCurrencyController;

class TradeItemController : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> fromContainer;      // parent of the input cells
  platform::Prefab currencyTemplate;                      // one input cell (a TradeItemCurrencyController)
  platform::Ref<TradeItemCurrencyController> toCurrency;  // the output cell, part of the row

  // Rebuilds the input cells from `from` (none: no cells) and, when `to` is
  // given, shows it in the output cell. The old cells leave the container at
  // once and are destroyed at the end of the frame.
  void SetValues(const std::vector<IdleFramework::Ammount>* from, const IdleFramework::Ammount* to);

  void Awake() override;  // SetValues(none, none): empties fromContainer
};

}  // namespace oreworks
