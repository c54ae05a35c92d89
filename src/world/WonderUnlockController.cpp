/*
 * Compares the held currency with the requirement each frame until the flag latches, and one
 * routine makes two scene objects follow that flag. Awake has to copy the requirement before the
 * first Update, which overwrites the shared amount. Loading sets the flag directly, so a restored
 * unlock plays no sound and marks nothing dirty.
 */
#include "world/WonderUnlockController.h"

#include <algorithm>

#include "economy/CurrencyController.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "persistence/SavedEntityData.h"
#include "services/SoundManager.h"
#include "world/BuildCurrencyItemController.h"

namespace oreworks {

void WonderUnlockController::Awake() {
  Component::Awake();
  if (BuildCurrencyItemController* item = currency.Get()) item->Ammount(&ammount, this);
  initialAmmount = ammount.ammount;
  SaveManager<SaveData>::AddListener(this);
  Apply();
}

void WonderUnlockController::Update() {
  Component::Update();
  if (unlocked) return;
  const IdleFramework::CurrencyController* held = ammount.currency.Get();
  const float have = held ? held->CurrentAmmount() : 0.f;
  // With 50 required, holding 20 leaves 30 and holding 80 gives -30, raised to 0. The inner min
  // caps the result at 50 should the balance be negative.
  const float missing = std::max(0.f, std::min(initialAmmount, initialAmmount - have));
  ammount.ammount = missing;
  if (missing > 0) return;
  unlocked = true;
  SaveManager<SaveData>::SetDirty(this);
  SoundManager::Play("wonder_unlocked");
  Apply();
}

void WonderUnlockController::Apply() {
  if (platform::GameObject* o = lockedState.Get(); o && o->activeSelf() == unlocked) o->SetActive(!unlocked);
  if (platform::GameObject* o = unlockedState.Get(); o && o->activeSelf() != unlocked) o->SetActive(unlocked);
}

void WonderUnlockController::GetSaveState(SavedEntityData& record) { record.SetValue(kUnlockedKey, unlocked); }

void WonderUnlockController::SetSaveState(SavedEntityData& record) {
  unlocked = record.GetValue(kUnlockedKey, unlocked);
  Apply();
}

}  // namespace oreworks
