#pragma once
// WonderHintUnlockAnimation: the hint's pop. Each time its object is
// enabled the local scale becomes (1, 0, 1), then Y grows to 1.2 over 0.4 s
// and settles to 1 over 0.15 s (tween clock, at the game speed).
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class WonderHintUnlockAnimation : public platform::Component {
 public:
  void OnEnable() override;
};

}  // namespace oreworks
