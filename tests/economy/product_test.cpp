/*
 * Checks how a product gets its price and keeps it current. A base price comes from the product
 * itself or from a base product, then the price modifiers are applied in list order to give the
 * current price. A product listens to its base product and its modifiers, so the tests also count
 * listeners as links are added, removed or lost when either side is destroyed.
 */
#include <gtest/gtest.h>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/ProductController.h"
#include "economy/StaticModifierController.h"
#include "support/SceneFixture.h"

using namespace IdleFramework;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

class ProductTest : public SceneFixture {
 protected:
  // The product is left without a price and no frame is stepped; each test sets up its own before
  // the first validation.
  void SetUp() override {
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
      money = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      money->ammount = 0;
      manager->currencies = {money};
      product = s.CreateGameObject("product")->AddComponent<ProductController>();
    });
  }
  // Runs a build of its own, so it must not be called from within another build callback of a
  // test; the scene need not be new.
  StaticModifierController* AddModifier(ModifierType type, float value) {
    StaticModifierController* m = nullptr;
    scene->Build([&](Scene& s) {
      m = s.CreateGameObject("modifier")->AddComponent<StaticModifierController>();
      m->type = type;
      m->modifier = value;
    });
    return m;
  }
  IdleManager* manager = nullptr;
  CurrencyController* money = nullptr;
  ProductController* product = nullptr;
};

TEST_F(ProductTest, PriceFromTheBaseProduct) {
  // The base product's three prices differ: configured 100, validated base
  // 1000 (from its own base), current 2000 (after its modifier).
  ProductController* base = nullptr;
  scene->Build([&](Scene& s) {
    base = s.CreateGameObject("base")->AddComponent<ProductController>();
    auto* root = s.CreateGameObject("root")->AddComponent<ProductController>();
    root->basePrice = 1000;
    base->baseProduct = root;
  });
  base->basePrice = 100;
  base->AddPriceModifier(AddModifier(ModifierType::Multiply, 2));
  struct Case {
    bool withBase;
    // Selects which price of the base product is taken: BasePrice gives 100 + 10 = 110 or 100 *
    // 1.5 = 150, CurrentPrice gives 2000 + 10 = 2010 or 2000 * 1.5 = 3000.
    BaseProductMethod priceMethod;
    IncreaseMethod increaseMethod;
    float increase;
    float basePrice;
  };
  // clang-format off
  const Case cases[] = {
      {false, BaseProductMethod::BasePrice, IncreaseMethod::Value, 10, 40},  // own price without a base
      {true, BaseProductMethod::BasePrice, IncreaseMethod::Value, 10, 110},  // the configured basePrice
      {true, BaseProductMethod::BasePrice, IncreaseMethod::Percent, 1.5f, 150},
      {true, BaseProductMethod::CurrentPrice, IncreaseMethod::Value, 10, 2010},
      {true, BaseProductMethod::CurrentPrice, IncreaseMethod::Percent, 1.5f, 3000},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.withBase << " method " << int(c.priceMethod) << " increase "
                                    << int(c.increaseMethod));
    // The own price stays at 40 in the cases with a base too, so a result such as 110 shows that
    // it is not used there.
    product->basePrice = 40;
    product->baseProduct = c.withBase ? base : nullptr;
    product->baseProductPriceMethod = c.priceMethod;
    product->baseProductIncreaseMethod = c.increaseMethod;
    product->baseProductIncrease = c.increase;
    Frames(3);  // root, base and product settle (each reads the previous frame's value)
    EXPECT_FLOAT_EQ(product->CurrentBasePrice(), c.basePrice);
    // This product has no price modifiers, so both prices agree.
    EXPECT_FLOAT_EQ(product->CurrentPrice(), c.basePrice);
  }
}

TEST_F(ProductTest, ModifiersApplyInListOrder) {
  product->basePrice = 5;
  product->AddPriceModifier(AddModifier(ModifierType::Add, 10));
  product->AddPriceModifier(AddModifier(ModifierType::Multiply, 2));
  Frames(1);
  EXPECT_FLOAT_EQ(product->CurrentBasePrice(), 5);
  // (5 + 10) * 2 = 30; with the order reversed below, 5 * 2 + 10 = 20.
  EXPECT_FLOAT_EQ(product->CurrentPrice(), 30);

  product->ClearPriceModifiers();
  product->AddPriceModifier(AddModifier(ModifierType::Multiply, 2));
  product->AddPriceModifier(AddModifier(ModifierType::Add, 10));
  Frames(1);
  EXPECT_FLOAT_EQ(product->CurrentPrice(), 20);
}

TEST_F(ProductTest, AModifierChangeRepricesAtOnce) {
  product->basePrice = 5;
  StaticModifierController* modifier = AddModifier(ModifierType::Multiply, 2);
  product->AddPriceModifier(modifier);
  Frames(1);
  modifier->modifier = 3;
  modifier->Validate();  // fires onInvalidate: the product validates within the call
  // No frame has run since the change: the new price, 5 * 3, reaches the product through the event
  // alone.
  EXPECT_FLOAT_EQ(product->CurrentPrice(), 15);
}

TEST_F(ProductTest, PriceModifierListenersFollowTheList) {
  StaticModifierController* a = AddModifier(ModifierType::Add, 1);
  StaticModifierController* b = AddModifier(ModifierType::Add, 2);
  product->AddPriceModifier(a);
  product->AddPriceModifier(b);
  EXPECT_EQ(a->onInvalidate.ListenerCount(), 1u);
  // Removing has to drop the listener along with the list entry, or the modifier would go on
  // repricing a product that no longer uses it.
  product->RemovePriceModifier(a);
  EXPECT_EQ(a->onInvalidate.ListenerCount(), 0u);
  EXPECT_EQ(b->onInvalidate.ListenerCount(), 1u);
  ASSERT_EQ(product->priceModifiers.size(), 1u);
  EXPECT_EQ(product->priceModifiers[0].Get(), b);
  product->RemovePriceModifier(a);  // not in the list: nothing
  EXPECT_EQ(product->priceModifiers.size(), 1u);
  product->ClearPriceModifiers();
  EXPECT_EQ(b->onInvalidate.ListenerCount(), 0u);
  EXPECT_TRUE(product->priceModifiers.empty());
}

TEST_F(ProductTest, LinksSurviveEitherSideDyingFirst) {
  // Scene-configured links, made at creation.
  ProductController* derived = nullptr;
  StaticModifierController* modifier = AddModifier(ModifierType::Add, 1);
  scene->Build([&](Scene& s) {
    derived = s.CreateGameObject("derived")->AddComponent<ProductController>();
    // The fields are written directly, without AddPriceModifier, so the listeners counted below
    // must come from the product's own creation. That requires the links to be set inside the
    // callback.
    derived->baseProduct = product;
    derived->priceModifiers = {modifier};
  });
  EXPECT_EQ(product->onInvalidate.ListenerCount(), 1u);
  EXPECT_EQ(modifier->onInvalidate.ListenerCount(), 1u);

  scene->DestroyImmediate(&modifier->gameObject());  // the event's owner goes first
  Frames(1);                                         // the absent modifier is skipped
  // The modifier would add 1, so 0 shows that the dead entry no longer counts.
  EXPECT_FLOAT_EQ(derived->CurrentPrice(), 0);
  scene->DestroyImmediate(&derived->gameObject());  // the listener goes first
  EXPECT_EQ(product->onInvalidate.ListenerCount(), 0u);
  // The surviving product steps once more, now that its listener is gone.
  Frames(1);
}

TEST_F(ProductTest, CurrencyDefaultsToTheMainCurrency) {
  // No currency is set on the product here, so the answer comes from the manager's first currency.
  EXPECT_EQ(product->Currency(), money);
  CurrencyController* coal = nullptr;
  scene->Build([&](Scene& s) { coal = s.CreateGameObject("coal")->AddComponent<CurrencyController>(); });
  product->currency = coal;
  EXPECT_EQ(product->Currency(), coal);
}

}  // namespace
