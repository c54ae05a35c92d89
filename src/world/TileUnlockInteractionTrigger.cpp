#include "world/TileUnlockInteractionTrigger.h"

#include <algorithm>
#include <cmath>

#include "economy/CurrencyController.h"
#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "platform/ui.h"
#include "services/SoundManager.h"
#include "world/TileController.h"

namespace oreworks {

namespace {
constexpr const char* kUnlockedKey = "unlocked";
constexpr const char* kCostKey = "cost";

void SetActiveIfDifferent(platform::GameObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}
}  // namespace

IdleFramework::CurrencyController* TileUnlockInteractionTrigger::Currency() const { return currency.Get(); }

bool TileUnlockInteractionTrigger::IsInteractable() const { return CanPay(); }

bool TileUnlockInteractionTrigger::CanStepInteraction() { return CanPay(); }

bool TileUnlockInteractionTrigger::CanPay() const {
  const TileController* t = tile.Get();
  if (t && t->Unlocked()) return false;
  const IdleFramework::CurrencyController* c = currency.Get();
  return c && c->CurrentAmmount() >= 1;
}

float TileUnlockInteractionTrigger::CurrentStepAmmount() const {
  return std::ceil(minSpend + (maxSpend - minSpend) * CurrentTimeoutPercent());
}

void TileUnlockInteractionTrigger::OnStepInteraction() {
  TimerInteractionController::OnStepInteraction();
  IdleFramework::CurrencyController* c = currency.Get();
  if (cost > 0 && c) {
    const float payment = std::min({cost, CurrentStepAmmount(), c->CurrentAmmount()});
    if (c->TryRemoveAmmount(payment)) {
      cost -= payment;
      paidThisStay_ = true;
      SaveManager<SaveData>::SetDirty(this);
      if (payment > 0) SoundManager::Play("coin_spend");
    }
  }
  if (cost != 0) return;
  if (TileController* t = tile.Get()) t->Unlocked(true);
  if (IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance()) manager->AddXp(unlockXp);
  EndInteraction();
}

void TileUnlockInteractionTrigger::OnInteractionEnd() {
  TimerInteractionController::OnInteractionEnd();
  const bool paid = paidThisStay_;
  paidThisStay_ = false;
  // A bought tile is saved by its unlock; a part payment when the player leaves.
  const TileController* t = tile.Get();
  if (paid && cost > 0 && !(t && t->Unlocked())) SaveManager<SaveData>::RequestSave(this);
}

void TileUnlockInteractionTrigger::Awake() {
  TimerInteractionController::Awake();
  tile = GetComponentInParent<TileController>(true);
  if (TileController* t = tile.Get()) unlocked = t->Unlocked();
  SaveManager<SaveData>::AddListener(this);
}

void TileUnlockInteractionTrigger::Update() {
  TimerInteractionController::Update();
  TileController* t = tile.Get();
  if (!t) return;
  if (tilesSeen != TileController::Version()) UpdateTileState(*t);
  if (cost != currentCost) {
    currentCost = cost;
    if (platform::WorldText* label = costLabel.Get()) label->SetText(IdleFramework::FormatCoins(cost));
  }
  // Idle, shown as it is: nothing to do before an interaction (Interact
  // wakes it), a change of the tiles or a loaded record.
  if (interactionState == InteractionState::None && tilesSeen == TileController::Version() && cost == currentCost)
    TileController::SleepUntilTilesChange(*this);
}

void TileUnlockInteractionTrigger::UpdateTileState(TileController& t) {
  tilesSeen = TileController::Version();
  if (t.Unlocked() != unlocked) {
    unlocked = t.Unlocked();
    if (unlocked) {
      SetTileState(false);
      onUnlock.Invoke();
    }
    // At once: the payment and the experience went to the preference store
    // this frame; the tile's record goes with them in the same flush, so no
    // kill or power cut finds the money paid and the tile missing.
    SaveManager<SaveData>::SaveAtOnce(this);
  }
  SetActiveIfDifferent(tileContainer.Get(), unlocked);
  SetActiveIfDifferent(costContainer.Get(), Reachable() && !t.Unlocked());
}

bool TileUnlockInteractionTrigger::Reachable() const {
  const TileController* t = tile.Get();
  if (!t) return false;
  return std::ranges::any_of(t->Neighbors(), [](const platform::Ref<TileController>& slot) {
    const TileController* neighbor = slot.Get();
    return neighbor && neighbor->Unlocked() && neighbor->gameObject().activeInHierarchy();
  });
}

void TileUnlockInteractionTrigger::SetTileState(bool instant) {
  platform::GameObject* container = tileContainer.Get();
  if (!container) return;
  platform::Transform& t = container->transform();
  if (instant) {
    t.SetLocalScale(glm::vec3(1));
    return;
  }
  t.SetLocalPosition(glm::vec3(0, -kRiseDepth, 0));
  t.SetLocalScale(glm::vec3(0));
  platform::Tweens::Scale(t, 1.f, kRiseDuration).SetEase(platform::Ease::OutQuad);
  platform::Tweens::LocalMoveY(t, 0.f, kRiseDuration).SetEase(platform::Ease::OutQuad);
}

void TileUnlockInteractionTrigger::GetSaveState(SavedEntityData& record) {
  if (const TileController* t = tile.Get()) record.SetValue(kUnlockedKey, t->Unlocked());
  record.SetValue(kCostKey, cost);
}

void TileUnlockInteractionTrigger::SetSaveState(SavedEntityData& record) {
  TileController* t = tile.Get();
  if (!t) return;
  t->Unlocked(record.GetValue(kUnlockedKey, t->Unlocked()));
  unlocked = t->Unlocked();
  // The price still owed; a value outside 0 .. the configured price (a
  // broken record, or a price lowered since) leaves the configured one.
  const float owed = record.GetValue(kCostKey, cost);
  if (owed >= 0 && owed <= cost) cost = owed;
  currentCost = -1;
  SetTileState(true);
  Wake();
}

}  // namespace oreworks
