/*
 * Watches the tile by polling: Update compares its flag with the copy in unlocked and reports a
 * difference to the save manager. Saving reads the tile itself, not the copy.
 */
#include "world/BridgeController.h"

#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "world/TileController.h"

namespace oreworks {

namespace {
constexpr const char* kUnlockedKey = "unlocked";
}

void BridgeController::Awake() {
  Component::Awake();
  tile = GetComponentInParent<TileController>(true);
  if (const TileController* t = tile.Get()) unlocked = t->Unlocked();
  SaveManager<SaveData>::AddListener(this);
}

void BridgeController::Update() {
  Component::Update();
  const TileController* t = tile.Get();
  if (!t || t->Unlocked() == unlocked) return;
  unlocked = t->Unlocked();
  SaveManager<SaveData>::SetDirty(this);
}

void BridgeController::GetSaveState(SavedEntityData& record) {
  if (const TileController* t = tile.Get()) record.SetValue(kUnlockedKey, t->Unlocked());
}

void BridgeController::SetSaveState(SavedEntityData& record) {
  TileController* t = tile.Get();
  if (!t) return;
  // A record without the key leaves the tile as it is.
  t->Unlocked(record.GetValue(kUnlockedKey, t->Unlocked()));
  // Taking over the restored state keeps the next Update from marking the save dirty for it.
  unlocked = t->Unlocked();
}

}  // namespace oreworks
