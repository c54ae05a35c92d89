#pragma once
// StateTransition: how a StateMachine sequences a change, shared by every
// machine that uses it (a data asset: it keeps no per-change data).
//
// | from and to set, enterDelay > 0 | from.Exit() now; enterDelay seconds later to.Enter(), then done |
// | otherwise                       | from.Exit() (if set), to.Enter() (if set), done, all at once     |
// The delay is a delayed call of the tween library: it ignores the engine's
// time scale and, like every tween, runs at the game speed. It is linked to
// `link` (the machine's object) so it dies with the machine and with nothing
// else; the returned handle lets the machine notice a call that died anyway.
#include <functional>

#include "platform/tween.h"

namespace platform {
class GameObject;
}

namespace oreworks {

class State;

class StateTransition {
 public:
  float enterDelay = 0;  // seconds between the exit of one state and the enter of the next

  virtual ~StateTransition() = default;
  // Returns the pending delayed call, or a null tween when everything ran at once.
  virtual platform::Tween Transition(State* from, State* to, std::function<void()> transitionDone,
                                     platform::GameObject* link = nullptr);
};

}  // namespace oreworks
