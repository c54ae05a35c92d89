/*
 * Applies one range test to all the listed objects, so they switch together.
 */
#include "economy/VisualController.h"

namespace IdleFramework {

void VisualController::Awake() {
  Component::Awake();
  UpdateState();
}

void VisualController::Start() {
  Component::Start();
  UpdateState();
}

void VisualController::UpdateState() {
  const int current = CurrentLevel();
  // With minLevel 2 and maxLevel 4, levels 2, 3 and 4 show.
  const bool shown = current >= minLevel && (maxLevel < 0 || current <= maxLevel);
  for (const auto& ref : sceneObjects)
    if (platform::GameObject* object = ref.Get()) object->SetActive(shown);
}

}  // namespace IdleFramework
