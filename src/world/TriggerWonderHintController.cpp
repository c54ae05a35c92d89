/*
 * Shows a hint and its camera for one interaction, which ends by the timer or by leaving; both the
 * timer and the scaling are tweens that a new one replaces.
 */
#include "world/TriggerWonderHintController.h"

namespace oreworks {

void TriggerWonderHintController::Awake() {
  InteractionController::Awake();
  virtualCamera->gameObject().SetActive(false);
  hint->transform().SetLocalScale({0, 0, 0});
}

void TriggerWonderHintController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  virtualCamera->gameObject().SetActive(true);
  ScaleHint(1);
  // An end still pending from before would otherwise cut this hint short.
  tween.Kill();
  // Linked to the game object because the callback uses this object.
  tween = platform::Tweens::DelayedCall(
              delay, [this] { EndInteraction(); }, true)
              .SetLink(&gameObject());
}

void TriggerWonderHintController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  virtualCamera->gameObject().SetActive(false);
  ScaleHint(0);
  if (tween) tween.Kill(false);
  tween = {};
}

void TriggerWonderHintController::ScaleHint(float to) {
  platform::Transform& t = hint->transform();
  platform::Tweens::Kill(t);  // a shrink still running gives way to the grow, and back
  platform::Tweens::Scale(t, to, kScaleSeconds);
}

}  // namespace oreworks
