#include "persistence/SaveImplementation.h"

#include <memory>

namespace oreworks {

void SaveImplementation::OnInit() {
  entities.clear();
  for (SavedEntityImplementation* entity : scene().FindObjectsOfType<SavedEntityImplementation>(true))
    entities.emplace_back(entity);
}

void SaveImplementation::OnFixData(oreworks::SaveData& document) {
  for (const auto& ref : entities) {
    SavedEntityImplementation* entity = ref.Get();
    if (!entity) continue;
    std::unique_ptr<SavedEntityData>& record = document.entities[entity->Id()];
    if (!record) record = std::make_unique<SavedEntityData>();
  }
}

void SaveImplementation::OnLoadData(oreworks::SaveData& document) {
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
    if (auto* record = document.entities.Find(entity->Id()); record && *record) entity->GetSaveState(**record);
  }
}

}  // namespace oreworks
