/*
 * Awake looks up the currency by its id, links to its invalidation and paints once. From then on
 * each invalidation runs UpdateState, which compares the amount with the one last written. A punch
 * sets animating, and its completion callback clears it.
 */
#include "ui/UICurrencyController.h"

#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "platform/tween.h"

namespace IdleFramework {

void UICurrencyController::Awake() {
  Component::Awake();
  if (const IdleManager* manager = IdleManager::Instance()) currency = manager->GetCurrency(currencyId);
  if (CurrencyController* c = currency.Get()) invalidateLink_.Connect(*c, c->onInvalidate, [this] { UpdateState(); });
  UpdateState();
}

void UICurrencyController::UpdateState() {
  const CurrencyController* c = currency.Get();
  if (!c) return;
  if (platform::Image* image = icon.Get()) image->sprite = c->Icon();
  const float n = c->CurrentAmmount();
  // The initial -1 makes a first amount of 0 count as a change, so the label does not stay
  // unwritten.
  if (n == currentAmmount) return;
  currentAmmount = n;
  if (platform::Text* text = label.Get()) text->SetText(FormatCoins(n));
  if (!animating) Punch();
}

void UICurrencyController::Punch() {
  platform::Text* text = label.Get();
  if (!text) return;
  animating = true;
  // Linked to this display too, so the completion never reaches a destroyed one.
  platform::Tweens::PunchScale(text->transform(), punchScale, punchDuration, 10, 1)
      .SetLink(&gameObject())
      .OnComplete([this] { animating = false; });
}

}  // namespace IdleFramework
