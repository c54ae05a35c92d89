/*
 * Tests a held amount against a threshold. The level manager's currency, looked up by id, is
 * resolved in Awake or again in Execute, before the base class starts testing.
 */
#include "onboarding/CheckCurrencyOnboardingAction.h"

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "services/NumberText.h"

namespace oreworks {

std::string CheckCurrencyOnboardingAction::Name() const {
  const IdleFramework::CurrencyController* c = currency ? currency.Get() : ammount.currency.Get();
  return "Check Currency " + GeneralNumberText(ammount.ammount) + " " + (c ? c->Title() : std::string());
}

void CheckCurrencyOnboardingAction::Awake() {
  CheckedOnboardingAction::Awake();
  Resolve();
}

void CheckCurrencyOnboardingAction::Execute() {
  // The level manager may have been created after this step: look again.
  if (!currency) Resolve();
  // Comes after Resolve because the base checks for a watched object and tests the amount at once.
  CheckedOnboardingAction::Execute();
}

void CheckCurrencyOnboardingAction::Resolve() {
  const IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  const IdleFramework::CurrencyController* wanted = ammount.currency.Get();
  if (levels && wanted) currency = levels->GetCurrency(wanted->Id());
}

bool CheckCurrencyOnboardingAction::Satisfied() const {
  const IdleFramework::CurrencyController* c = currency.Get();
  // With a threshold of 100, holding 100 passes and 99 does not.
  return c && c->CurrentAmmount() >= ammount.ammount;
}

}  // namespace oreworks
