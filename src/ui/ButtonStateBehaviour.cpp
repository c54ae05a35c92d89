/*
 * Polls the button and swaps two objects to match its switch.
 */
#include "ui/ButtonStateBehaviour.h"

namespace oreworks {

namespace {
void SetActiveIfSet(const platform::Ref<platform::GameObject>& object, bool active) {
  if (platform::GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void ButtonStateBehaviour::Awake() {
  Component::Awake();
  Apply();
}

void ButtonStateBehaviour::Update() {
  Component::Update();
  const platform::Button* b = button.Get();
  // Without a button the last applied look stays. An unchanged switch returns here too, so the
  // objects are not set again every frame.
  if (!b || b->interactable == interactable) return;
  interactable = b->interactable;
  Apply();
}

void ButtonStateBehaviour::Apply() {
  SetActiveIfSet(normalState, interactable);
  SetActiveIfSet(disabledState, !interactable);
}

}  // namespace oreworks
