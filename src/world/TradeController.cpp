/*
 * Runs a trade post: the step hook carries out the recipes' transfers, while the interactable and
 * step checks both ask CanTransfer, so the post stops once no recipe can go on. Awake builds the
 * sign from the same recipe list, so that list has to be filled before then.
 */
#include "world/TradeController.h"

#include <algorithm>
#include <cmath>

#include "services/GameManager.h"
#include "services/ObjectExtensions.h"
#include "services/SoundManager.h"
#include "ui/InterfaceManager.h"
#include "world/TradeItemController.h"

namespace oreworks {

bool TradeController::IsInteractable() const { return CanTransfer(); }

bool TradeController::CanStepInteraction() { return CanTransfer(); }

bool TradeController::CanTransfer() const {
  return std::ranges::any_of(fromToAmmounts, [](const FromToAmmount& recipe) { return recipe.CanTransferAmmount(); });
}

float TradeController::CurrentStepTransactions() const {
  // Rounded up, so a fraction still buys a whole transaction: with 1 and 10 at progress 0.25, 3.25
  // becomes 4.
  return std::ceil(minTransactions + (maxTransactions - minTransactions) * CurrentTimeoutPercent());
}

void TradeController::OnStepInteraction() {
  TimerInteractionController::OnStepInteraction();
  const float n = CurrentStepTransactions();
  bool traded = false;
  for (FromToAmmount& recipe : fromToAmmounts) {
    for (int i = 0; float(i) < n; ++i) {
      // Asked again on every pass, as the transfer before may have used up the inputs; without it,
      // flights and the sound would play for trades that never happen.
      if (recipe.CanTransferAmmount()) {
        AnimateTransaction(recipe);
        traded = true;
      }
      recipe.TryTransferAmmount();
    }
  }
  if (traded) SoundManager::PlayAt("trade_step", transform().position());
}

void TradeController::AnimateTransaction(const FromToAmmount& recipe) {
  const GameManager* game = GameManager::Instance();
  IdleFramework::InterfaceManager* hud = game ? game->InterfaceManager().Get() : nullptr;
  // Without a HUD only the flights are lost; the caller still makes the transfer.
  if (!hud) return;
  for (const IdleFramework::Ammount& input : recipe.FromAmmounts())
    hud->AnimateParticleSpend(input.currency.Get(), input.ammount, transform());
  const IdleFramework::Ammount& output = recipe.ToAmmount();
  hud->AnimateParticleGain(output.currency.Get(), output.ammount, transform());
}

void TradeController::Awake() {
  TimerInteractionController::Awake();
  platform::GameObject* container = itemsContainer.Get();
  if (!container) return;
  ObjectExtensions::DestroyChildren(container->transform());
  // By reference, so the pointers given to the row point into the recipe list and not at a loop
  // copy.
  for (const FromToAmmount& recipe : fromToAmmounts) {
    platform::GameObject* row = scene().Instantiate(itemTemplate, &container->transform());
    if (TradeItemController* item = row ? row->GetComponent<TradeItemController>() : nullptr)
      item->SetValues(&recipe.FromAmmounts(), &recipe.ToAmmount());
  }
}

}  // namespace oreworks
