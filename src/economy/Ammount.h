#pragma once
// Ammount: a currency paired with a 32-bit float quantity. The unit of every
// configured cost, grant, recipe and requirement (starting currencies, the
// onboarding currency check, storage contents, trade recipes). A plain
// record, not a component.
#include "economy/CurrencyController.h"
#include "platform/object.h"

namespace IdleFramework {

struct Ammount {
  platform::Ref<CurrencyController> currency;  // may be absent; reads null once the currency is destroyed
  float ammount = 0;                           // quantity in that currency
};

}  // namespace IdleFramework
