#pragma once
// TradeItemCurrencyController: one cell of a trade post's sign: a currency
// icon, an amount and an optional plus sign after it.
//
// | write              | effect                                                   |
// |--------------------|----------------------------------------------------------|
// | Ammount(same)      | nothing (same currency and quantity as the one held)     |
// | Ammount(an amount) | stored; icon ← the currency's Icon, label ← FormatCoins   |
// | Ammount(none)      | stored; the display keeps what it showed                 |
// | ShowPlusIcon(v)    | stored and refreshed, also when unchanged: the plus sign |
// |                    | is active exactly while showPlusIcon                      |
#include <optional>

#include "economy/Ammount.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {

class TradeItemCurrencyController : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Image> icon;            // shows the currency's Icon
  platform::Ref<platform::Text> label;            // shows the amount
  platform::Ref<platform::GameObject> plus;       // the plus sign after the cell
  std::optional<IdleFramework::Ammount> ammount;  // the amount shown; none at construction
  bool showPlusIcon = true;

  const std::optional<IdleFramework::Ammount>& Ammount() const { return ammount; }
  void Ammount(const std::optional<IdleFramework::Ammount>& value);  // see the table above
  bool ShowPlusIcon() const { return showPlusIcon; }
  void ShowPlusIcon(bool value);  // see the table above

 private:
  void Refresh();
};

}  // namespace oreworks
