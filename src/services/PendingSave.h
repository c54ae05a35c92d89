#pragma once
// PendingSave: a write of the world save document asked for at once (after
// paying out ore, counting a house), for state that must not wait for the
// next auto-save. A save already in flight was gathered before the change,
// so the request waits for it to end: Poll starts the save at the first call
// that finds none running. Owners call Poll every frame. Without a game
// bootstrap or save manager a request is dropped.
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "services/GameManager.h"

namespace oreworks {

class PendingSave {
 public:
  void Request() {
    wanted_ = true;
    Poll();
  }
  void Poll() {
    if (!wanted_) return;
    GameManager* game = GameManager::Instance();
    SaveManager<SaveData>* save = game ? game->SaveImplementation() : nullptr;
    if (save && save->IsSaving()) return;
    if (save) save->SaveData();
    wanted_ = false;
  }
  bool Wanted() const { return wanted_; }

 private:
  bool wanted_ = false;
};

}  // namespace oreworks
