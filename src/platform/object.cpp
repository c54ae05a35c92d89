/*
 * Hands out slot-and-generation ids and reuses freed slots, most recently freed first.
 */
#include "platform/object.h"

namespace platform {

constinit KeptVector<ObjectRegistry::Slot> ObjectRegistry::slots_;
constinit KeptVector<uint32_t> ObjectRegistry::free_;

ObjectId ObjectRegistry::Register(Object* object) {
  auto& slots = slots_;
  auto& free = free_;
  if (slots.empty()) slots.emplace_back();  // slot 0 stays empty: the null id
  ++registered_;
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = uint32_t(slots.size());
    slots.push_back({});
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
  auto& slots = slots_;
  // Null, out-of-range and stale ids are ignored, so a second Unregister cannot free a slot twice.
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  // Retires id {3, 1}; the next object in slot 3 gets {3, 2}.
  ++slots[id.index].generation;
  ++unregistered_;
  free_.push_back(id.index);
}

// Slot 0 is never live: 5 slots with 1 free give 3.
size_t ObjectRegistry::LiveCount() { return slots_.empty() ? 0 : slots_.size() - 1 - free_.size(); }

}  // namespace platform
