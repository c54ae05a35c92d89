/*
 * Fires an animator trigger when the speed passes the threshold that applies to the current state.
 */
#include "content/LocomotionBlend.h"

#include "platform/animator.h"

namespace oreworks {

void LocomotionBlend::Awake() {
  Component::Awake();
  animator_ = GetComponent<platform::Animator>();
}

void LocomotionBlend::Update() {
  Component::Update();
  platform::Animator* animator = animator_.Get();
  if (!animator) return;
  const float speed = animator->GetFloat("Speed");
  // Between 0.06 and 0.12 neither test passes: at 0.09 an idle miner stays idle and a walking one
  // keeps walking.
  if (animator->IsInState("Idle") && speed > kStartWalking) animator->SetTrigger("Walk");
  if (animator->IsInState("Walk") && speed < kStopWalking) animator->SetTrigger("Stop");
}

}  // namespace oreworks
