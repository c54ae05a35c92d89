#pragma once
// SavedEntity<T>: marks one saved world object of document type T. Its `id`
// is the object's key in the document; the components at or below it that
// have something to save (ISavedEntityListener) register with it and are
// called with its record:
// | moment                                  | event           | listener call        |
// |-----------------------------------------|-----------------|----------------------|
// | loading (SetSaveState, once)            | onSetSaveState  | SetSaveState(record) |
// | every save (GetSaveState)               | onGetSaveState  | GetSaveState(record) |
// Both pass the record the entity holds at the time of the event, which is
// the record object inside the manager's current document. Until the
// document is loaded the entity holds none and listeners are not called.
// A listener that registers after loading (its object first became active
// later) is handed the held record at once, so it starts from what was
// saved; until then its keys in the record are kept as loaded, since each
// save only calls the listeners registered by then.
//
// Include "persistence/SaveManager.h" (it includes this header) to use it.
#include <string>
#include <utility>

#include "persistence/Guid.h"
#include "persistence/ISavedEntityListener.h"
#include "persistence/SavedEntityData.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

template <class T>
class SaveManager;

template <class T>
class SavedEntity : public platform::Component {
 public:
  using SaveStateEvent = platform::Event<SavedEntity&>;

  // The id is set when the world is authored and never changed at run time.
  // Trap: the default is a new GUID on every start, so an entity built
  // without its authored id never finds its record again.
  explicit SavedEntity(std::string entityId = NewGuid()) : id(std::move(entityId)) {}

  const std::string& Id() const { return id; }
  SavedEntityData* SavedData() const { return savedData; }  // null until the document is loaded

  // The manager this entity belongs to; the base has none.
  virtual oreworks::SaveManager<T>* SaveManager() const { return nullptr; }

  // Calls listener.GetSaveState / SetSaveState with the held record on the
  // two events, and SetSaveState at once when the record is already held.
  // A listener that is a component is skipped once destroyed; any other
  // listener must outlive the entity.
  void AddListener(ISavedEntityListener& listener) {
    platform::Ref<platform::Component> owner(dynamic_cast<platform::Component*>(&listener));
    const bool owned = bool(owner);
    ISavedEntityListener* target = &listener;
    onGetSaveState.AddListener([this, owner, owned, target](SavedEntity&) {
      if (savedData && (!owned || owner)) target->GetSaveState(*savedData);
    });
    onSetSaveState.AddListener([this, owner, owned, target](SavedEntity&) {
      if (savedData && (!owned || owner)) target->SetSaveState(*savedData);
    });
    // Loaded already: the record now. This also reaches a listener that
    // registers while the entity's own hand-over runs, which that call skips.
    if (savedData) target->SetSaveState(*savedData);
  }

  // Raises onGetSaveState: the listeners write into the held record, which
  // is `record` itself when called by the manager.
  void GetSaveState(SavedEntityData& /*record*/) { onGetSaveState.Invoke(*this); }
  // Holds `record` from now on (it belongs to the document), then raises onSetSaveState.
  void SetSaveState(SavedEntityData& record) {
    savedData = &record;
    onSetSaveState.Invoke(*this);
  }

  void SetDirty() {
    if (auto* manager = SaveManager()) manager->SetDirty();
  }

  SaveStateEvent onGetSaveState;  // one argument: this entity; listeners in registration order
  SaveStateEvent onSetSaveState;  // one argument: this entity; listeners in registration order

 protected:
  std::string id;
  SavedEntityData* savedData = nullptr;  // owned by the manager's document
};

}  // namespace oreworks
