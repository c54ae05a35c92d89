#pragma once
// WonderUnlockController: the map's final monument. It is not paid for: it
// unlocks for good in the frame the player holds the required amount of one
// currency, and nothing is taken. Until then its panel item counts down
// what is still missing (the item shares `ammount`, whose amount holds the
// missing part at run time).
//
// | moment                | effect                                                     |
// |-----------------------|------------------------------------------------------------|
// | Awake                 | panel item <- &ammount; initialAmmount <- its amount;      |
// |                       | registers for saving; applied                              |
// | each frame, locked    | missing = clamp(initial - held, 0, initial) into ammount;  |
// |                       | 0: unlocked for good, save marked dirty, "wonder_unlocked" |
// |                       | plays, applied                                             |
// | unlocked              | nothing more: the panel stops counting                     |
// | saved / loaded        | "wonder_unlocked" (bool); loading applies at once          |
// Applying: `lockedState` is active exactly while locked, `unlockedState`
// exactly when unlocked. A wonder that first becomes active after the save
// document was loaded is handed its record when it registers, so a saved
// unlock is never written over.
#include "economy/Ammount.h"
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildCurrencyItemController;

class WonderUnlockController : public platform::Component, public ISavedEntityListener {
 public:
  static constexpr const char* kUnlockedKey = "wonder_unlocked";

  // --- configuration (scene) ---
  IdleFramework::Ammount ammount;                       // the requirement; at run time, what is missing
  bool unlocked = false;                                // persisted
  platform::Ref<platform::GameObject> lockedState;      // shown while locked
  platform::Ref<platform::GameObject> unlockedState;    // shown when unlocked
  platform::Ref<BuildCurrencyItemController> currency;  // the requirement panel's item
  // --- run-time ---
  float initialAmmount = 0;  // the required amount, taken from `ammount` in Awake

  void Awake() override;
  void Update() override;
  void GetSaveState(SavedEntityData& record) override;
  void SetSaveState(SavedEntityData& record) override;

 private:
  void Apply();
};

}  // namespace oreworks
