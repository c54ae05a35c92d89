#pragma once
// TriggerWonderHintController: the wonder's hint zone. Walking in shows the
// hint (it grows to scale 1 over 0.35 s) and switches to the zone's virtual
// camera for `delay` seconds or until the player leaves, whichever comes
// first; then the hint shrinks to 0 over 0.35 s and the camera goes off at
// once. The trigger starts it once per stay, so seeing the hint again takes
// leaving and coming back.
//
// | moment             | effect                                                         |
// |--------------------|----------------------------------------------------------------|
// | Awake              | camera object off, hint scale 0                                |
// | OnInteractionBegin | camera on, hint grows, a delayed end after `delay` (tween       |
// |                    | clock, ignoring the engine's time scale) held in `tween`       |
// | OnInteractionEnd   | camera off, hint shrinks, the pending delayed end is killed    |
//
// Tween times run at the game speed.
#include "interaction/InteractionController.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace oreworks {

class TriggerWonderHintController : public InteractionController {
 public:
  static constexpr float kScaleSeconds = 0.35f;

  // --- configuration (scene) ---
  platform::Ref<platform::VirtualCamera> virtualCamera;  // the view with the hint (required)
  platform::Ref<platform::GameObject> hint;              // the hint object (required)
  float delay = 5;                                       // seconds the hint stays
  // --- run-time ---
  platform::Tween tween;  // the pending delayed end of the current hint; null when none

  bool IsInteractable() const override { return true; }
  void Awake() override;
  void OnInteractionBegin() override;
  void OnInteractionEnd() override;

 private:
  void ScaleHint(float to);
};

}  // namespace oreworks
