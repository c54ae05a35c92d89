#pragma once
// BridgeController: persists the unlocked flag of a bridge tile, which is
// unlocked from outside (wired in the scene to the tile's public Unlocked
// setter) rather than by paying at it. Saved under "unlocked" in the record
// of the nearest saved entity; a change seen during play marks the save dirty.
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

class BridgeController : public platform::Component, public ISavedEntityListener {
 public:
  // --- run-time ---
  platform::Ref<TileController> tile;  // nearest tile at or above, found in Awake
  bool unlocked = false;               // the tile's state as last seen

  void Awake() override;   // finds the tile, takes its state, registers for saving
  void Update() override;  // a changed tile state is taken and marks the save dirty

  void GetSaveState(SavedEntityData& record) override;  // "unlocked" <- the tile's Unlocked
  void SetSaveState(SavedEntityData& record) override;  // the tile's Unlocked <- "unlocked"
};

}  // namespace oreworks
