#pragma once
// IdleEntityController: the base of every economy entity (currencies,
// products, upgrades, modifiers, storage).
//
// An entity never computes derived values on demand. Its inputs are plain
// fields; Validate copies or derives the "current" values from them and then
// fires onInvalidate. Readers use the current values.
//
// The validation cycle, frame by frame:
// | moment                                 | isDirty | what happens                        |
// |----------------------------------------|---------|-------------------------------------|
// | construction                           | false   |                                     |
// | SetProperty with a really new value    | true    |                                     |
// | OnEnable, Start                        | true    |                                     |
// | each Update while enabled and dirty    | true    | Validate (recompute, onInvalidate)  |
// The flag is never cleared: once enabled, an entity validates and fires
// onInvalidate on every frame for the rest of its life, so current values
// follow inputs that change without any event (the player level). Listeners
// of onInvalidate therefore run every frame and compare before acting.
// A disabled entity does not validate by itself, but Validate called
// directly (by a listener) still recomputes and fires when dirty.
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {

using InvalidateEvent = platform::Event<>;  // no arguments; listeners in registration order

class IdleEntityController : public platform::Component {
 public:
  // --- configuration (scene) ---
  std::string id = "default";    // identity; currencies are looked up by it ("money", "coal", ...)
  std::string prefix;            // stem of every preference key of this entity; unique per entity
  InvalidateEvent onInvalidate;  // fired by Invalidate, i.e. by every validation

  const std::string& Id() const { return id; }
  const std::string& Prefix() const { return prefix; }
  virtual std::string_view EntityType() const { return "Entity"; }

  void Start() override;     // marks dirty
  void OnEnable() override;  // marks dirty
  void Update() override;    // Validate when dirty (always, once enabled)

  virtual void Invalidate();  // fires onInvalidate
  // Subclasses recompute their current values first, then call this base
  // version, which fires onInvalidate when the entity is dirty.
  virtual void Validate();

 protected:
  // Also the listener that dependent entities put on the events they follow.
  void SetDirty() { isDirty_ = true; }

  // Stores `newValue` into `field` and marks dirty when it differs by the
  // type's own equality (exact for numbers); otherwise does nothing. Every
  // public setter of an entity's configuration goes through it.
  template <class T>
  void SetProperty(T& field, const T& newValue) {
    if (field == newValue) return;
    field = newValue;
    SetDirty();
  }
  // References compare by target: two absent references are equal, also a
  // handle whose target died and an empty one.
  template <class T>
  void SetProperty(platform::Ref<T>& field, const platform::Ref<T>& newValue) {
    if (field.Get() == newValue.Get()) return;
    field = newValue;
    SetDirty();
  }

 private:
  bool isDirty_ = false;
};

}  // namespace IdleFramework
