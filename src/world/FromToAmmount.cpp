#include "world/FromToAmmount.h"

#include <algorithm>
#include <cstddef>

#include "economy/CurrencyController.h"

namespace oreworks {

bool FromToAmmount::CanTransferAmmount() const {
  // A currency listed more than once must cover the sum of its inputs, or
  // the transfer fails on the later removal while the post keeps trying.
  for (size_t i = 0; i < fromAmmounts.size(); ++i) {
    const IdleFramework::CurrencyController* c = fromAmmounts[i].currency.Get();
    if (!c || !(fromAmmounts[i].ammount > 0)) return false;
    float sum = 0;
    for (const IdleFramework::Ammount& input : fromAmmounts)
      if (input.currency.Get() == c) sum += input.ammount;
    if (sum > c->CurrentAmmount()) return false;
  }
  return true;
}

bool FromToAmmount::RawAmmountsCover() const {
  // Replays the removals on the raw amounts, in order: a recipe may list one
  // currency more than once, and each removal must be covered by what the
  // earlier ones leave.
  for (size_t i = 0; i < fromAmmounts.size(); ++i) {
    const IdleFramework::CurrencyController* c = fromAmmounts[i].currency.Get();
    float left = c->Ammount();
    for (size_t j = 0; j < i; ++j)
      if (fromAmmounts[j].currency.Get() == c) left = std::max(0.f, left - fromAmmounts[j].ammount);
    if (left - fromAmmounts[i].ammount < 0) return false;
  }
  return true;
}

bool FromToAmmount::TryTransferAmmount() {
  if (!CanTransferAmmount() || !RawAmmountsCover()) return false;
  for (const IdleFramework::Ammount& input : fromAmmounts) {
    IdleFramework::CurrencyController* c = input.currency.Get();
    c->TryRemoveAmmount(input.ammount);
    c->Validate();
  }
  if (IdleFramework::CurrencyController* out = toAmmount.currency.Get()) {
    out->Ammount(out->Ammount() + toAmmount.ammount);
    out->SaveState();
  }
  return true;
}

}  // namespace oreworks
