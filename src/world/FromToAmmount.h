#pragma once
// FromToAmmount: one trade recipe of a trade post, authored in the scene:
// the input amounts, in order, and the output amount. Its amounts are never
// changed at run time.
//
// A transaction takes every input from its currency and adds the output to
// the output currency:
// | step | what happens                                                          |
// |------|-----------------------------------------------------------------------|
// | 1    | CanTransferAmmount() false, or the raw amounts do not cover every      |
// |      | input (summed per currency): false, nothing changes                   |
// | 2    | each input in order: TryRemoveAmmount, then Validate on that currency, |
// |      | so the next transaction is tested against the lowered CurrentAmmount   |
// | 3    | output currency's Ammount += output amount, then SaveState; it is not  |
// |      | validated here and catches up in its own validation cycle              |
// CanTransferAmmount reads the validated CurrentAmmount while TryRemoveAmmount
// tests the raw Ammount. The raw check of step 1 makes sure no transaction
// ever pays its output (or takes a part of its inputs) when a removal would
// fail because the two disagree.
#include <vector>

#include "economy/Ammount.h"

namespace oreworks {

class FromToAmmount {
 public:
  // --- configuration (scene) ---
  std::vector<IdleFramework::Ammount> fromAmmounts;  // the inputs, in order
  IdleFramework::Ammount toAmmount;                  // the output

  const std::vector<IdleFramework::Ammount>& FromAmmounts() const { return fromAmmounts; }
  const IdleFramework::Ammount& ToAmmount() const { return toAmmount; }

  // True when every input has an amount above 0 and a currency, and the
  // inputs of each currency sum to no more than its CurrentAmmount (the
  // validated amount). A recipe without inputs is always transferable.
  bool CanTransferAmmount() const;
  // One transaction (see the table above); true when it happened.
  bool TryTransferAmmount();

 private:
  bool RawAmmountsCover() const;
};

}  // namespace oreworks
