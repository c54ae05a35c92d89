#pragma once
// Scene-tree helpers for list-building interface code.
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/scene.h"

namespace oreworks {

namespace ObjectExtensions {

// Empties the child list now and destroys every former child's object at the
// end of the frame: each first child is detached (not keeping its world
// position) and then destroyed. Detaching first is what ends the loop.
void DestroyChildren(platform::Transform& transform);
// The same, calling `callback(child)` after each detach and before the destroy.
void DestroyChildren(platform::Transform& transform, const std::function<void(platform::Transform&)>& callback);

// The T on the child of `owner` named `name` ("a/b" descends level by level;
// inactive children included), or null. T = Transform gives the child's
// transform. `deep` does not change the result.
template <class T>
T* FindObject(const platform::Transform& owner, std::string_view name, bool deep = false) {
  (void)deep;
  platform::Transform* child = owner.Find(name);
  if (!child) return nullptr;
  if constexpr (std::is_same_v<T, platform::Transform>)
    return child;
  else
    return child->gameObject().GetComponent<T>();
}

template <class T>
T* FindObject(const platform::Component& owner, std::string_view name, bool deep = false) {
  return FindObject<T>(owner.transform(), name, deep);
}

}  // namespace ObjectExtensions

}  // namespace oreworks
