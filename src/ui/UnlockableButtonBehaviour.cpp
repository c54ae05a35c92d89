/*
 * Both the setter and Awake end in Apply, which switches the two looks as a pair; one that is not
 * set is skipped.
 */
#include "ui/UnlockableButtonBehaviour.h"

namespace oreworks {

void UnlockableButtonBehaviour::Locked(bool value) {
  if (value == locked) return;
  locked = value;
  Apply();
}

void UnlockableButtonBehaviour::Awake() {
  Component::Awake();
  Apply();
}

void UnlockableButtonBehaviour::Apply() {
  if (platform::GameObject* o = lockedState.Get()) o->SetActive(locked);
  if (platform::GameObject* o = unlockedState.Get()) o->SetActive(!locked);
}

}  // namespace oreworks
