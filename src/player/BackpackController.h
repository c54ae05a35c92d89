#pragma once
// BackpackController: scales the character's backpack model with a carried
// amount, linearly from backpackMinScale at 0 to backpackMaxScale at
// backpackMaxAmmount and above. Nothing in the game calls it today; it is
// there for scene wiring.
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace oreworks {

class BackpackController : public platform::Component {
 public:
  static constexpr float kScaleDuration = 0.3f;  // seconds of a non-instant change

  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> backpack;  // the scaled model (required)
  float backpackMinScale = 1;                    // uniform scale at an amount of 0
  float backpackMaxScale = 1;                    // uniform scale at backpackMaxAmmount and above
  float backpackMaxAmmount = 1000;               // amount of the largest scale; must be positive

  // Clamps `ammount` to [0, backpackMaxAmmount] and sets the backpack's
  // uniform scale at once (`instant`) or tweens it there over 0.3 s with
  // the tweening library's default ease.
  void UpdateBackpack(float ammount, bool instant);

 private:
  platform::Tween scaleTween_;  // the running scale tween, replaced by the next change
};

}  // namespace oreworks
