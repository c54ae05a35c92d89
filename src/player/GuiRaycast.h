#pragma once
// GuiRaycast: whether a screen point lies over a UI element on given layers,
// so that presses on buttons steer nothing and taps on them don't
// fast-forward. Runs twice per frame (joystick and tap detector) and
// allocates nothing per call: the result list (capacity 10 to start) and the
// pointer-event record are static and reused.
//
// Without a UI event system in the current scene every call logs the error
//   "Failed to RaycastGui because your scene doesn't have an event system!
//    To add one, go to: GameObject/UI/Event System"
// (one line) and answers false. Main thread only.
#include <glm/vec2.hpp>

#include "platform/scene.h"

namespace oreworks {

class GuiRaycast {
 public:
  static constexpr const char* kNoEventSystemError =
      "Failed to RaycastGui because your scene doesn't have an event system! To add one, go to: "
      "GameObject/UI/Event System";

  // True when at least one UI element under `position` (screen pixels,
  // origin bottom left) lies on a layer of `guiLayers`. Uses the current scene.
  static bool PointOverGui(glm::vec2 position, platform::LayerMask guiLayers);

  GuiRaycast() = delete;
};

}  // namespace oreworks
