/*
 * Turns frame time into steps that come faster the longer an interaction lasts. OnInteraction
 * raises timeout through SmoothDamp before it compares timer with the remaining interval, so a
 * shorter interval counts in the same frame. The begin and end hooks reset timer and timeout for
 * the next run.
 */
#include "interaction/TimerInteractionController.h"

#include <algorithm>

namespace oreworks {

namespace {
constexpr float kSnapDistance = 0.01f;  // seconds; closer than this, timeout snaps to maxTimeout
}

float TimerInteractionController::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                                             float deltaTime) {
  // The floor keeps omega finite when smoothTime is 0.
  const float t = std::max(0.0001f, smoothTime);
  const float omega = 2.f / t;
  const float x = omega * deltaTime;
  // Approximates exp(-x), the decay of a critically damped spring.
  const float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * k;
  float result = target + (change + temp) * k;
  if (target > current && result > target) {  // passed the target on the way up
    result = target;
    velocity = 0;
  }
  return result;
}

void TimerInteractionController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  timer = 0;
}

void TimerInteractionController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  timeout = minTimeout;
}

void TimerInteractionController::OnInteraction() {
  InteractionController::OnInteraction();
  if (!CanStepInteraction()) {
    EndInteraction();
    return;
  }
  const float dt = time().deltaTime;
  if (maxTimeout - timeout > kSnapDistance)
    timeout = SmoothDamp(timeout, maxTimeout, timeoutVelocity, timeoutSmoothing, dt);
  else
    timeout = maxTimeout;
  // Once timeout equals maxTimeout the wait is 0, so a timer left at 0 by the last step passes in
  // the next frame too.
  if (timer >= maxTimeout - timeout) {
    timer = 0;
    OnStepInteraction();
    return;
  }
  timer += dt;
}

}  // namespace oreworks
