#pragma once
// InteractionTrigger: a trigger volume that starts its controller when the
// player (the collider tagged "Player") stays inside it, and ends it when the
// player leaves. Other colliders are ignored. Needs a trigger collider on the
// same object; the player's capsule counts as a body, so the pair reports.
//
// | event                         | effect                                                  |
// |-------------------------------|---------------------------------------------------------|
// | player enters                 | focused = true; timeout <= 0: EnableInteraction() now;   |
// |                               | otherwise time = 0                                      |
// | each frame (timeout > 0 only) | not focused or triggered: time = 0; otherwise           |
// |                               | time += frame time and, once time >= timeout,           |
// |                               | EnableInteraction()                                     |
// | player leaves                 | focused = false, then DisableInteraction()              |
// | EnableInteraction()           | triggered = true, then controller->Interact()           |
// | DisableInteraction()          | triggered = false, then controller->EndInteraction()    |
// A trigger starts its controller at most once per stay: if the controller
// was not interactable at that moment it is not retried until the player
// leaves and comes back. The exception is a controller that
// ResumesWhileStaying (a mine): each frame of the stay after the first start
// (or try), it is started again whenever it is idle and interactable.
// Leaving always ends the controller, even one this trigger never started.
// While the player is away it sleeps (Component::Sleep); entering wakes it.
#include "interaction/InteractionController.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class InteractionTrigger : public platform::Component {
 public:
  // --- configuration (scene) ---
  InteractionType interactionType = InteractionType::None;  // authoring: which controller it binds to
  platform::Ref<InteractionController> controller;          // the controller it drives (required)
  float timeout = 0;  // seconds the player must stay before the start; <= 0 starts on entry

  // --- state ---
  bool focused = false;    // the player is inside
  bool triggered = false;  // started (or tried to start) the controller during this stay
  float time = 0;          // seconds inside while not yet triggered

  virtual void EnableInteraction();   // triggered = true, then Interact()
  virtual void DisableInteraction();  // triggered = false, then EndInteraction()

  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  static bool IsPlayer(const platform::Collider& other);
};

}  // namespace oreworks
