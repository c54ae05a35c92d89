/*
 * Mirrors a cost entry owned elsewhere: the setter swaps the icon, the frame hook rewrites the
 * label on change, and both read the entry through the getter.
 */
#include "world/BuildCurrencyItemController.h"

#include "economy/Extensions.h"

namespace oreworks {

const IdleFramework::Ammount* BuildCurrencyItemController::Ammount() const {
  return owned_ && !owner_ ? nullptr : ammount_;
}

void BuildCurrencyItemController::Ammount(const IdleFramework::Ammount* value, platform::Component* owner) {
  // Compared through the getter, so once the owner is gone the same address counts as new and is
  // stored with its new owner.
  if (value == Ammount()) return;
  ammount_ = value;
  owner_ = owner;
  owned_ = owner != nullptr;
  currentAmmount = -1;
  if (!value) return;
  if (platform::Image* image = icon.Get())
    if (const IdleFramework::CurrencyController* c = value->currency.Get()) image->sprite = c->Icon();
}

void BuildCurrencyItemController::Update() {
  Component::Update();
  const IdleFramework::Ammount* held = Ammount();
  if (!held || held->ammount == currentAmmount) return;
  currentAmmount = held->ammount;
  if (platform::Text* text = label.Get()) text->SetText(IdleFramework::FormatCoins(currentAmmount));
}

}  // namespace oreworks
