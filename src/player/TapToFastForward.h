#pragma once
// TapToFastForward: speeds the game up for a short time after each tap
// outside the UI, and while the keyboard key S is held, by writing
// IdleManager's FastForward every frame.
//
// Each frame:
//   1. ff = S held.
//   2. Pointer over the UI (guiLayers) or tapTimeout <= 0: skip to 4;
//      tapTime stays frozen.
//   3. ff |= tapTime > 0 (before this frame's changes); then
//      released where it was pressed (squared distance < 1e-10 px²):
//        downPosition = 0, tapTime = tapTimeout;
//      else pressed this frame: downPosition = pointer position;
//      else tapTime > 0: tapTime -= frame time.
//   4. IdleManager's FastForward = ff.
// A tap is a release without any movement since the press; a drag (steering)
// does not count. Fast-forward is on from the frame after the tap for
// tapTimeout seconds of frames spent outside the UI; further taps restart it.
#include <glm/vec3.hpp>

#include "platform/scene.h"

namespace IdleFramework {

class TapToFastForward : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::LayerMask guiLayers = platform::LayerMask::Of({"UI"});  // taps over these do not count
  float tapTimeout = 0.3f;  // seconds of fast-forward one tap buys; <= 0 switches tapping off

  // --- state ---
  float tapTime = 0;                              // seconds of fast-forward left
  static inline glm::vec3 downPosition{0, 0, 0};  // pixels; pointer at the last press, shared by all instances

  void Update() override;

 private:
  void CountTap();
};

}  // namespace IdleFramework
