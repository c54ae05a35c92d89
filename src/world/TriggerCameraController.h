#pragma once
// TriggerCameraController: a camera zone. While the player stands inside,
// its virtual camera's object is active, so the camera brain blends the view
// to it (zone cameras carry a priority above the player camera's); leaving
// deactivates it and the view goes back. Started and ended by its
// InteractionTrigger; always interactable.
#include "interaction/InteractionController.h"
#include "platform/camera.h"
#include "platform/object.h"

namespace oreworks {

class TriggerCameraController : public InteractionController {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::VirtualCamera> virtualCamera;  // the view while inside (required)

  bool IsInteractable() const override { return true; }
  void Awake() override;  // the camera starts off
  void OnInteractionBegin() override;
  void OnInteractionEnd() override;
};

}  // namespace oreworks
