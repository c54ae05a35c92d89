#pragma once
// LocomotionBlend: switches the miner's animator between standing and
// walking from the "Speed" parameter the player character writes each frame
// (capsule speed ÷ 5). The animator itself only follows triggers, so this
// sets "Walk" when the idle miner starts moving and "Stop" when the walking
// miner comes to rest; the two thresholds keep it from flickering at the
// boundary. Lives on the animated model beside the Animator.
#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Animator;
}

namespace oreworks {

class LocomotionBlend : public platform::Component {
 public:
  static constexpr float kStartWalking = 0.12f;  // "Speed" above which an idle miner walks
  static constexpr float kStopWalking = 0.06f;   // "Speed" below which a walking miner stands

  void Awake() override;   // finds the Animator on its object
  void Update() override;  // sets "Walk" or "Stop" as above

 private:
  platform::Ref<platform::Animator> animator_;
};

}  // namespace oreworks
