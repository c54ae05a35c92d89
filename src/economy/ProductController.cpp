/*
 * Works out a product's price in one pass, from its own or a base product's price through the
 * modifiers. The result is stored before onInvalidate fires, so listeners read the new price. A
 * base product's event only marks this product dirty, while a modifier's event runs Validate at
 * once.
 */
#include "economy/ProductController.h"

#include <algorithm>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/ModifierController.h"

namespace IdleFramework {

CurrencyController* ProductController::Currency() const {
  if (CurrencyController* own = currency.Get()) return own;
  const IdleManager* manager = IdleManager::Instance();
  return manager ? manager->MainCurrency() : nullptr;
}

void ProductController::Link(ModifierController& modifier) {
  EventLink<>& link = modifierLinks_.emplace_back();
  link.Connect(modifier, modifier.onInvalidate, [this] { Validate(); });
}

void ProductController::AddPriceModifier(ModifierController* modifier) {
  priceModifiers.emplace_back(modifier);
  if (modifier) Link(*modifier);
}

// A modifier listed twice has two entries and two links, and one of each goes per call. Null
// removes the first absent entry and leaves the links alone.
void ProductController::RemovePriceModifier(ModifierController* modifier) {
  auto entry = std::find_if(priceModifiers.begin(), priceModifiers.end(),
                            [modifier](const platform::Ref<ModifierController>& m) { return m.Get() == modifier; });
  if (entry == priceModifiers.end()) return;
  priceModifiers.erase(entry);
  auto link = std::find_if(modifierLinks_.begin(), modifierLinks_.end(),
                           [modifier](const EventLink<>& l) { return modifier && l.Owner() == modifier; });
  if (link != modifierLinks_.end()) modifierLinks_.erase(link);
}

void ProductController::ClearPriceModifiers() {
  modifierLinks_.clear();
  priceModifiers.clear();
}

void ProductController::Awake() {
  IdleEntityController::Awake();
  if (ProductController* base = baseProduct.Get()) baseLink_.Connect(*base, base->onInvalidate, [this] { SetDirty(); });
  for (const auto& ref : priceModifiers)
    if (ModifierController* modifier = ref.Get()) Link(*modifier);
}

void ProductController::Validate() {
  float price = basePrice;
  if (const ProductController* base = baseProduct.Get()) {
    // The current price already includes the base product's own modifiers, as of its last
    // validation.
    price = baseProductPriceMethod == BaseProductMethod::CurrentPrice ? base->currentPrice_ : base->basePrice;
    if (baseProductIncreaseMethod == IncreaseMethod::Percent)
      price *= baseProductIncrease;
    else if (baseProductIncreaseMethod == IncreaseMethod::Value)
      price += baseProductIncrease;
  }
  currentBasePrice_ = price;
  // Order matters: 10 through +5 and then ×2 gives 30, the other way round 25. Absent modifiers
  // are skipped.
  for (const auto& ref : priceModifiers)
    if (const ModifierController* modifier = ref.Get()) price = modifier->Apply(price);
  currentPrice_ = price;
  IdleEntityController::Validate();
}

}  // namespace IdleFramework
