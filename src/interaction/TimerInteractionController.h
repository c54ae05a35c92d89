#pragma once
// TimerInteractionController: an interaction that calls OnStepInteraction at
// an interval that starts long and shrinks smoothly to one step per frame
// while the player stays (construction sites, trade posts, tile unlocks).
//
// The step interval is maxTimeout - timeout. Each Interacting frame:
//   1. CanStepInteraction() false: EndInteraction(), nothing else this frame.
//   2. timeout moves toward maxTimeout by the critically damped smoothing
//      below (or snaps to maxTimeout once within 0.01 of it).
//   3. timer >= maxTimeout - timeout: timer = 0 and OnStepInteraction();
//      otherwise timer += frame time (a stepping frame adds nothing).
// OnInteractionBegin resets timer; OnInteractionEnd puts timeout back to
// minTimeout. timeoutVelocity is never reset, so an interaction cut short
// hands its velocity to the next one.
//
// With the defaults (1.0, 0.1, 0.8) at 60 frames per second, counting the
// first Interacting frame as 1, steps come in frames
//   36, 57, 71, 82, 90, ...  in the very first interaction (timeout starts at 0)
//   34, 54, 68, 78, 86, ...  in every later one (timeout starts at minTimeout)
// and from about frame 159 on, every frame. All arithmetic is 32-bit float.
#include "interaction/InteractionController.h"

namespace oreworks {

class TimerInteractionController : public InteractionController {
 public:
  // --- configuration (scene) ---
  float maxTimeout = 1.0f;        // seconds; upper bound of timeout
  float minTimeout = 0.1f;        // seconds; timeout after every end
  float timeoutSmoothing = 0.8f;  // seconds; smoothing time of timeout's rise

  // --- state ---
  float timeout = 0;          // seconds; rises during an interaction
  float timer = 0;            // seconds since the last step
  float timeoutVelocity = 0;  // carried by the smoothing between frames; never reset

  // 0 at the start of an interaction, 1 once steps come every frame:
  // (timeout - minTimeout) / (maxTimeout - minTimeout). Equal timeouts have
  // no ramp: 1 at once.
  float CurrentTimeoutPercent() const {
    if (maxTimeout == minTimeout) return 1;
    return (timeout - minTimeout) / (maxTimeout - minTimeout);
  }

  void OnInteractionBegin() override;  // base, then timer = 0
  void OnInteraction() override;       // the three steps above
  void OnInteractionEnd() override;    // base, then timeout = minTimeout

  virtual bool CanStepInteraction() { return true; }  // false ends the interaction
  virtual void OnStepInteraction() {}                 // one step of the feature's work

  // One critically damped smoothing step of `current` toward `target` over
  // smoothing time `smoothTime` and frame time `deltaTime` (seconds), without
  // a speed limit; updates `velocity`. Never passes the target.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
};

}  // namespace oreworks
