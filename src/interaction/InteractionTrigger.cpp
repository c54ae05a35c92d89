/*
 * Turns the player's entry, stay and exit into calls on one controller. The collider callbacks set
 * focused, and Update uses it with triggered to run the entry clock, restart resuming controllers
 * or go to sleep.
 */
#include "interaction/InteractionTrigger.h"

#include "platform/physics.h"

namespace oreworks {

bool InteractionTrigger::IsPlayer(const platform::Collider& other) { return other.gameObject().CompareTag("Player"); }

void InteractionTrigger::EnableInteraction() {
  triggered = true;
  controller->Interact();
}

void InteractionTrigger::DisableInteraction() {
  triggered = false;
  controller->EndInteraction();
}

void InteractionTrigger::Update() {
  Component::Update();
  if (focused && triggered) {
    InteractionController* c = controller.Get();
    // Requires triggered, so the timeout delays the first start of a stay but not the restarts.
    if (c && c->ResumesWhileStaying() && !c->IsInteracting() && c->IsInteractable()) c->Interact();
  }
  if (timeout > 0) {
    if (!focused || triggered) {
      time = 0;
    } else {
      // With timeout 0.5 and frames of 0.2 seconds, the start comes in the third frame, at 0.6.
      time += Component::time().deltaTime;  // the field `time` hides the clock accessor
      if (time >= timeout) EnableInteraction();
    }
  }
  // The player away and the clock at 0: nothing to do until the player comes.
  if (!focused) Sleep();
}

void InteractionTrigger::OnTriggerEnter(platform::Collider& other) {
  Component::OnTriggerEnter(other);
  if (!IsPlayer(other)) return;
  focused = true;
  // Update puts the component to sleep while unfocused, so without this the clock would not run.
  Wake();
  if (timeout <= 0) {
    EnableInteraction();
    return;
  }
  time = 0;
}

void InteractionTrigger::OnTriggerExit(platform::Collider& other) {
  Component::OnTriggerExit(other);
  // Keeps other colliders that leave from ending the player's stay.
  if (!IsPlayer(other)) return;
  focused = false;
  DisableInteraction();
}

}  // namespace oreworks
