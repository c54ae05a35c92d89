/*
 * Start and OnEnable mark the entity dirty so that Update validates it; Validate tests the flag
 * again because listeners also call it directly.
 */
#include "economy/IdleEntityController.h"

namespace IdleFramework {

void IdleEntityController::Start() {
  Component::Start();
  SetDirty();
}

void IdleEntityController::OnEnable() {
  Component::OnEnable();
  SetDirty();
}

void IdleEntityController::Update() {
  Component::Update();
  if (isDirty_) Validate();
}

void IdleEntityController::Invalidate() { onInvalidate.Invoke(); }

void IdleEntityController::Validate() {
  if (isDirty_) Invalidate();
}

}  // namespace IdleFramework
