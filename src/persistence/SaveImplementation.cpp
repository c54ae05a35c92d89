/*
 * Connects the scene's saved entities with their records in the document. The base class runs
 * OnFixData before both loading and saving, so the other two hooks find a record for each live
 * entity in the list. Entities destroyed since OnInit are skipped, and their records stay.
 */
#include "persistence/SaveImplementation.h"

#include <memory>

namespace oreworks {

void SaveImplementation::OnInit() {
  entities.clear();
  for (SavedEntityImplementation* entity : scene().FindObjectsOfType<SavedEntityImplementation>(true))
    entities.emplace_back(entity);
}

SavedEntityData* SaveImplementation::RecordOf(const SavedEntityImplementation& entity,
                                              oreworks::SaveData& document) const {
  // Before the first load loadedDocument_ is null, so the look-up by id decides.
  if (&document == loadedDocument_ && entity.SavedData()) return entity.SavedData();
  auto* record = document.entities.Find(entity.Id());
  return record ? record->get() : nullptr;
}

void SaveImplementation::OnFixData(oreworks::SaveData& document) {
  for (const auto& ref : entities) {
    SavedEntityImplementation* entity = ref.Get();
    if (!entity || RecordOf(*entity, document)) continue;
    // Missing, or a null record: a new empty one.
    document.entities[entity->Id()] = std::make_unique<SavedEntityData>();
  }
}

void SaveImplementation::OnLoadData(oreworks::SaveData& document) {
  // LoadData later moves only the owning pointer, so this address still matches when saves pass
  // the document.
  loadedDocument_ = &document;
  for (const auto& ref : entities) {
    SavedEntityImplementation* entity = ref.Get();
    if (!entity) continue;
    if (auto* record = document.entities.Find(entity->Id()); record && *record) entity->SetSaveState(**record);
  }
}

void SaveImplementation::OnSaveData(oreworks::SaveData& document) {
  for (const auto& ref : entities) {
    SavedEntityImplementation* entity = ref.Get();
    if (!entity) continue;
    if (SavedEntityData* record = RecordOf(*entity, document)) entity->GetSaveState(*record);
  }
}

}  // namespace oreworks
