#pragma once
// SavedEntityImplementation: the game's saved entity, a SavedEntity of the
// world document. Its manager is the world save manager that the game
// bootstrap hands out (GameManager::Instance()->SaveImplementation()).
#include <string>
#include <utility>

#include "persistence/SaveData.h"
#include "persistence/SavedEntity.h"

namespace oreworks {

class SavedEntityImplementation : public SavedEntity<oreworks::SaveData> {
 public:
  using SavedEntity::SavedEntity;

  // Null while no game bootstrap (or no save manager on it) exists.
  oreworks::SaveManager<oreworks::SaveData>* SaveManager() const override;
};

}  // namespace oreworks
