#pragma once
// HouseController: a house building that counts itself once into its
// currency (the number of houses the player has).
//
// The count is made once per house for good, not at every start: the house
// keeps a flag "house_counted" in the record of its saved entity. At Start
// (after the save document has been handed out) a house whose flag is not
// set adds 1 to its currency, sets the flag and has the save written at
// once, so a restart, or a crash right after, never counts it twice.
// Without a saved entity (a bare house) it counts once per run.
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "services/PendingSave.h"

namespace IdleFramework {
class CurrencyController;
}

namespace oreworks {

class HouseController : public platform::Component, public ISavedEntityListener {
 public:
  // --- configuration (scene) ---
  platform::Ref<IdleFramework::CurrencyController> currency;

  // --- run-time ---
  bool counted = false;  // this house is in its currency (saved)

  IdleFramework::CurrencyController* Currency() const { return currency.Get(); }

  void GetSaveState(SavedEntityData& record) override;  // "house_counted"
  void SetSaveState(SavedEntityData& record) override;

  void Awake() override;  // registers for saving
  void Start() override;   // counts the house unless it was counted before
  void Update() override;  // the save asked for at counting

 private:
  PendingSave pendingSave_;
};

}  // namespace oreworks
