#include "mining/HouseController.h"

#include "economy/CurrencyController.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "services/GameManager.h"

namespace oreworks {

namespace {
constexpr const char* kCountedKey = "house_counted";
}

void HouseController::GetSaveState(SavedEntityData& record) { record.SetValue(kCountedKey, counted); }

void HouseController::SetSaveState(SavedEntityData& record) { counted = record.GetValue(kCountedKey, counted); }

void HouseController::Awake() {
  Component::Awake();
  SaveManager<SaveData>::AddListener(this);
}

void HouseController::Update() {
  Component::Update();
  if (counted) return;
  IdleFramework::CurrencyController* c = currency.Get();
  const platform::GameObject* shown = building.Get();
  if (!c || (shown && !shown->activeInHierarchy())) return;
  c->AddAmmount(1);
  counted = true;
  SaveManager<SaveData>::SetDirty(this);
  saveAtLateUpdate_ = true;
}

// After every Update of the frame, so houses that count in the same frame
// (all of them on a first run) go into one save.
void HouseController::LateUpdate() {
  Component::LateUpdate();
  if (!saveAtLateUpdate_) return;
  saveAtLateUpdate_ = false;
  if (GameManager* game = GameManager::Instance())
    if (auto* save = game->SaveImplementation()) save->SaveData();
}

}  // namespace oreworks
