/*
 * Passes Awake, Enter and Exit on to the transition, or toggles the canvas object directly when
 * there is none.
 */
#include "ui/BaseCanvasState.h"

namespace oreworks {

void BaseCanvasState::Awake() {
  State::Awake();
  // Fetched before Init, because a transition may already use the group there, as the fade does.
  if (platform::GameObject* c = canvas.Get()) canvasGroup = c->GetComponent<platform::CanvasGroup>();
  if (transition)
    transition->Init(*this);
  else
    SetCanvasActive(false);
}

void BaseCanvasState::Enter() {
  State::Enter();
  if (transition)
    transition->Enter(*this);
  else
    SetCanvasActive(true);
}

void BaseCanvasState::Exit() {
  State::Exit();
  if (transition)
    transition->Exit(*this);
  else
    SetCanvasActive(false);
}

void BaseCanvasState::SetCanvasActive(bool active) {
  if (platform::GameObject* c = canvas.Get()) c->SetActive(active);
}

}  // namespace oreworks
