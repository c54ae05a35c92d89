/*
 * Asks the GameManager instance for the save manager on each call and caches nothing, so SetDirty
 * reaches the current one.
 */
#include "persistence/SavedEntityImplementation.h"

#include "persistence/SaveImplementation.h"
#include "services/GameManager.h"

namespace oreworks {

oreworks::SaveManager<oreworks::SaveData>* SavedEntityImplementation::SaveManager() const {
  GameManager* game = GameManager::Instance();
  return game ? game->SaveImplementation() : nullptr;
}

}  // namespace oreworks
