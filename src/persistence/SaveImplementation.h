#pragma once
// SaveImplementation: the world's save manager, the document SaveData under
// "save_data". It knows every saved entity of the scene, active or not,
// found when it is created; an entity built later is not saved.
#include <vector>

#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/object.h"

namespace oreworks {

class SaveImplementation : public SaveManager<oreworks::SaveData> {
 public:
  // Every saved entity of the scene at creation, inactive ones included, in
  // the engine's look-up order (which nothing relies on).
  std::vector<platform::Ref<SavedEntityImplementation>> entities;

 protected:
  // Inside this class `SaveData` names the save operation inherited from
  // SaveManager, so the document type is spelled oreworks::SaveData.
  void OnInit() override;                                  // collects `entities`
  void OnFixData(oreworks::SaveData& document) override;   // a record for every entity that has none (or a null one)
  void OnLoadData(oreworks::SaveData& document) override;  // each entity's SetSaveState with its record
  void OnSaveData(oreworks::SaveData& document) override;  // each entity's GetSaveState with its record

 private:
  // The record of `entity` in `document`, or null. After loading, an entity
  // holds the very record of the loaded document (handed over by OnLoadData;
  // records are held by pointer and never replaced), so saves of that
  // document use it instead of looking every id up again.
  SavedEntityData* RecordOf(const SavedEntityImplementation& entity, oreworks::SaveData& document) const;

  const oreworks::SaveData* loadedDocument_ = nullptr;  // the document of the last OnLoadData (savedData)
};

}  // namespace oreworks
