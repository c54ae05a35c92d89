/*
 * Turns the zone's camera object on and off with the interaction. Awake already dereferences the
 * camera without a check, so it must be set by then.
 */
#include "world/TriggerCameraController.h"

namespace oreworks {

void TriggerCameraController::Awake() {
  InteractionController::Awake();
  virtualCamera->gameObject().SetActive(false);
}

void TriggerCameraController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  virtualCamera->gameObject().SetActive(true);
}

void TriggerCameraController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  virtualCamera->gameObject().SetActive(false);
}

}  // namespace oreworks
