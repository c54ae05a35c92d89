#pragma once
// Identity and weak handles for everything the scene owns.
//
// Every GameObject and Component is an Object with a generational id (slot
// index + generation; 0 is null). A Ref<T> stores only that id and looks the
// object up again on every access, so it reads as null once the target is
// destroyed instead of dangling. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/assert.h"
#include "platform/kept_heap.h"

namespace platform {

struct ObjectId {
  uint32_t index = 0;       // slot in the registry; 0 is never used
  uint32_t generation = 0;  // bumped when the slot is reused
  bool IsNull() const { return index == 0; }
  bool operator==(const ObjectId&) const = default;
};

class Object;

// The table of live objects. Slots are recycled with a new generation.
class ObjectRegistry {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Find(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static size_t LiveCount();
  // Objects registered and unregistered since the program started.
  static uint64_t Registered() { return registered_; }
  static uint64_t Unregistered() { return unregistered_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Constant-initialised (constexpr default constructors), so they are usable
  // from any static initialiser. Slot 0 is added by the first Register.
  static KeptVector<Slot> slots_;
  static KeptVector<uint32_t> free_;
  static inline uint64_t registered_ = 0, unregistered_ = 0;
};

// Base of GameObject and Component.
class Object {
 public:
  // Objects come and go in frames (ore pieces, dust, rocks): their memory is kept for the next ones.
  OREWORKS_KEPT_HEAP_OPERATORS
  Object() : id_(ObjectRegistry::Register(this)) {}
  virtual ~Object() { ObjectRegistry::Unregister(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // True once destruction has begun (its OnDisable/OnDestroy hooks run or ran).
  bool IsDestroying() const { return destroying_; }
  // True from the moment Destroy() was asked for (also when it is delayed),
  // while the object still lives until the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_ || destroying_; }

 protected:
  friend class Scene;
  friend class GameObject;
  bool destroying_ = false;
  bool destroyRequested_ = false;
  bool destroyDue_ = false;  // Destroy() without a delay: gone at the end of this frame

 private:
  ObjectId id_;
};

// A weak handle to a GameObject or Component: null once the target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(ObjectRegistry::Find(id_)); }
  // Member access needs a live target: test the handle (or use Get) where it may be null.
  T* operator->() const {
    T* object = Get();
    OREWORKS_ASSERT(object, "a Ref used through -> or * is null: never set, or its object was destroyed");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  bool operator==(const T* other) const { return Get() == other; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace platform
