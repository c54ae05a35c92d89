/*
 * Empties a transform by taking its first child until none is left.
 */
#include "services/ObjectExtensions.h"

namespace oreworks {

void ObjectExtensions::DestroyChildren(platform::Transform& transform) { DestroyChildren(transform, nullptr); }

void ObjectExtensions::DestroyChildren(platform::Transform& transform,
                                       const std::function<void(platform::Transform&)>& callback) {
  while (platform::Transform* child = transform.GetChild(0)) {
    child->SetParent(nullptr, false);
    // The callback must not add children to `transform`: the loop would take and destroy those
    // too.
    if (callback) callback(*child);
    child->gameObject().scene().Destroy(&child->gameObject());
  }
}

}  // namespace oreworks
