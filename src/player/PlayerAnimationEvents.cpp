/*
 * Passes the mining animation event to a tool looked up on each call, and other names to the base
 * class.
 */
#include "player/PlayerAnimationEvents.h"

#include "mining/MiningController.h"

namespace oreworks {

void PlayerAnimationEvents::Mine() {
  if (MiningController* tool = GetComponentInParent<MiningController>()) tool->Mine();
}

bool PlayerAnimationEvents::OnAnimationEvent(std::string_view name) {
  if (name != kMineEvent) return Component::OnAnimationEvent(name);
  Mine();
  return true;
}

}  // namespace oreworks
