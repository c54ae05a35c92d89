#pragma once
// CheckCurrencyOnboardingAction: done once a currency's CurrentAmmount is at
// least a threshold. The scene names the currency through `ammount`; the
// step watches the level manager's currency of the same id, resolved at
// creation, or at the latest when the step is first executed.
#include <string>

#include "economy/Ammount.h"
#include "onboarding/OnboardingAction.h"

namespace IdleFramework {
class CurrencyController;
}

namespace oreworks {

class CheckCurrencyOnboardingAction : public CheckedOnboardingAction {
 public:
  IdleFramework::Ammount ammount;                             // the currency and the threshold (scene-set)
  platform::Ref<IdleFramework::CurrencyController> currency;  // the level manager's currency of that id

  // "Check Currency {0} {1}": the threshold and the currency's title.
  std::string Name() const override;
  void Awake() override;  // resolves `currency`
  void Execute() override;

 protected:
  bool Satisfied() const override;
  bool HasWatchedObject() const override { return bool(currency); }

 private:
  void Resolve();
};

}  // namespace oreworks
