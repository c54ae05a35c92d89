/*
 * Polls the followed building each frame and swaps two scene objects when its readiness flips.
 */
#include "world/BuildableGateController.h"

#include "world/BuildableController.h"

namespace oreworks {

void BuildableGateController::Apply() {
  // The locked object's activity must be the opposite of unlocked, so equality means it needs
  // switching.
  if (platform::GameObject* go = lockedState.Get(); go && go->activeSelf() == unlocked) go->SetActive(!unlocked);
  if (platform::GameObject* go = unlockedState.Get(); go && go->activeSelf() != unlocked) go->SetActive(unlocked);
}

void BuildableGateController::Awake() {
  Component::Awake();
  Apply();
}

void BuildableGateController::OnEnable() {
  Component::OnEnable();
  Apply();
}

void BuildableGateController::Update() {
  Component::Update();
  const BuildableController* followed = controller.Get();
  // A missing building counts as not ready, so losing it locks the gate again.
  const bool ready = followed && followed->IsReady();
  if (ready == unlocked) return;
  unlocked = ready;
  Apply();
}

}  // namespace oreworks
