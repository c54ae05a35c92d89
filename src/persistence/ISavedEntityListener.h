#pragma once
// ISavedEntityListener: a component with state in the save document.
//
// The contract (storage, construction sites, buildings, tiles, bridges, the
// wonder):
// 1. On creation, call SaveManager<SaveData>::AddListener(this): the nearest
//    SavedEntity at or above the component's object becomes its entity.
// 2. Whenever a saved value changes, call SaveManager<SaveData>::SetDirty(this).
// 3. GetSaveState writes the current values with SetValue (at every save);
//    SetSaveState reads them with GetValue, passing the current values as
//    defaults, and applies them (once, while loading; never for a listener
//    that registered after loading).
// Listeners of one entity share its record; keep no reference to it after
// the call.

namespace oreworks {

struct SavedEntityData;

class ISavedEntityListener {
 public:
  virtual ~ISavedEntityListener() = default;
  virtual void GetSaveState(SavedEntityData& record) = 0;
  virtual void SetSaveState(SavedEntityData& record) = 0;
};

}  // namespace oreworks
