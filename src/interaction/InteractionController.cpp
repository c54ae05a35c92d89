/*
 * Requests and work are kept apart: Interact and EndInteraction only set the state and wake the
 * component, and Update later runs the matching hook, which picks the next state.
 */
#include "interaction/InteractionController.h"

namespace oreworks {

// Both wake a controller that sleeps while idle: the state's hook is due.
void InteractionController::Interact() {
  // A call during a running interaction, even in End, is dropped and not queued.
  if (!IsInteractable() || interactionState != InteractionState::None) return;
  interactionState = InteractionState::Begin;
  Wake();
}

void InteractionController::EndInteraction() {
  // With no check of the current state, OnInteractionEnd overrides must cope with an end that had
  // no begin.
  interactionState = InteractionState::End;
  Wake();
}

void InteractionController::Update() {
  Component::Update();
  switch (interactionState) {
    case InteractionState::None:
      return;
    case InteractionState::Begin:
      OnInteractionBegin();
      return;
    case InteractionState::TransitionIn:
      OnInteractionTransitionIn();
      return;
    case InteractionState::Interacting:
      OnInteraction();
      return;
    case InteractionState::TransitionOut:
      OnInteractionTransitionOut();
      return;
    case InteractionState::End:
      OnInteractionEnd();
      return;
  }
}

// An override that neither calls this nor sets the state itself stays in Begin and runs again
// every frame.
void InteractionController::OnInteractionBegin() { interactionState = InteractionState::TransitionIn; }

void InteractionController::OnInteractionTransitionIn() { interactionState = InteractionState::Interacting; }

void InteractionController::OnInteractionTransitionOut() { interactionState = InteractionState::End; }

void InteractionController::OnInteractionEnd() { interactionState = InteractionState::None; }

}  // namespace oreworks
