#pragma once
// ProductController: a priced, XP-bearing economy entity (the level reward).
// Its price can derive from a base product and is transformed by price
// modifiers in list order.
//
// Links, made at creation: SetDirty on the base product's onInvalidate, and
// Validate on every price modifier's onInvalidate, so a modifier's change
// reaches the price at once (within the modifier's own validation).
#include <string_view>
#include <vector>

#include "economy/EventLink.h"
#include "economy/IdleEntityController.h"
#include "economy/IncreaseMethod.h"

namespace IdleFramework {

class CurrencyController;
class ModifierController;

enum class BaseProductMethod {
  BasePrice = 100,     // the base product's configured basePrice
  CurrentPrice = 200,  // the base product's validated CurrentPrice
};

class ProductController : public IdleEntityController {
 public:
  // --- configuration (scene) ---
  platform::Ref<CurrencyController> currency;    // the price's currency; absent means the main currency
  platform::Ref<ProductController> baseProduct;  // optional product this price derives from
  BaseProductMethod baseProductPriceMethod = BaseProductMethod::BasePrice;  // which price of it is taken
  IncreaseMethod baseProductIncreaseMethod = IncreaseMethod::Value;         // how the increase is applied to it
  float baseProductIncrease = 0;  // step (Value) or factor (Percent) on the base product's price
  float basePrice = 0;            // own price, used without a base product
  // Applied in list order. Change it through Add/Remove/ClearPriceModifiers
  // once the product exists, so the listeners follow.
  std::vector<platform::Ref<ModifierController>> priceModifiers;
  float xp = 0;  // XP granted per sale

  std::string_view EntityType() const override { return "Product"; }

  CurrencyController* Currency() const;  // `currency`, or the level manager's main currency
  float BasePrice() const { return basePrice; }
  float CurrentBasePrice() const { return currentBasePrice_; }  // validated price before modifiers
  float CurrentPrice() const { return currentPrice_; }          // validated price
  float CurrentXp() const { return xp; }

  void AddPriceModifier(ModifierController* modifier);     // appends; validates on its onInvalidate
  void RemovePriceModifier(ModifierController* modifier);  // removes its first entry and that listener
  void ClearPriceModifiers();                              // removes every listener, empties the list

  void Awake() override;     // links to the base product and the price modifiers
  void Validate() override;  // base price, then each modifier's Apply; then the base validation

 private:
  void Link(ModifierController& modifier);

  float currentPrice_ = 0;
  float currentBasePrice_ = 0;
  EventLink<> baseLink_;
  std::vector<EventLink<>> modifierLinks_;  // one per linked modifier
};

}  // namespace IdleFramework
