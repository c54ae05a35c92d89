/*
 * Exits the old state and enters the new one, at once or with the enter deferred by a tween; the
 * completion callback runs last on both paths.
 */
#include "ui/StateTransition.h"

#include <utility>

#include "platform/object.h"
#include "ui/State.h"

namespace oreworks {

platform::Tween StateTransition::Transition(State* from, State* to, std::function<void()> transitionDone,
                                            platform::GameObject* link) {
  if (from && to && enterDelay > 0) {
    from->Exit();
    platform::Ref<State> target(to);
    return platform::Tweens::DelayedCall(enterDelay,
                                         [target, done = std::move(transitionDone)] {
                                           // The target is looked up again when the call fires: if
                                           // it is gone, Enter is skipped but `done` still runs.
                                           if (State* state = target.Get()) state->Enter();
                                           if (done) done();
                                         })
        .SetLink(link);
  }
  if (from) from->Exit();
  if (to) to->Enter();
  if (transitionDone) transitionDone();
  return {};
}

}  // namespace oreworks
