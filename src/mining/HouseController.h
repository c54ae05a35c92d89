#pragma once
// HouseController: a house building that counts itself once into its
// currency (the number of houses the player has).
//
// The count is made once per house for good, not at every start: the house
// keeps a flag "house_counted" in the record of its saved entity. From the
// first frame on (after the save document has been handed out), a house
// whose flag is not set and whose building is shown (active in the scene;
// always, without one) adds 1 to its currency, sets the flag and has the
// save written at once (at the end of that frame's updates), so a restart, or a crash right after, never counts
// it twice. A house on a locked tile, or one still being built, counts once
// it appears. Without a saved entity (a bare house) it counts once per run.
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {
class CurrencyController;
}

namespace oreworks {

class HouseController : public platform::Component, public ISavedEntityListener {
 public:
  // --- configuration (scene) ---
  platform::Ref<IdleFramework::CurrencyController> currency;
  platform::Ref<platform::GameObject> building;  // the house as shown; optional

  // --- run-time ---
  bool counted = false;  // this house is in its currency (saved)

  IdleFramework::CurrencyController* Currency() const { return currency.Get(); }

  void GetSaveState(SavedEntityData& record) override;  // "house_counted"
  void SetSaveState(SavedEntityData& record) override;

  void Awake() override;       // registers for saving
  void Update() override;      // counts the house once (above)
  void LateUpdate() override;  // the save asked for at counting

 private:
  bool saveAtLateUpdate_ = false;
};

}  // namespace oreworks
