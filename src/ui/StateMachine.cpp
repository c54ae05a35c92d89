/*
 * Runs one state change at a time: a request takes a number and hands the transition a callback,
 * which makes the new state current and reopens the machine to requests.
 */
#include "ui/StateMachine.h"

namespace oreworks {

StateTransition& StateMachine::GetStateTransition() {
  if (!m_StateTransition) m_StateTransition = std::make_shared<StateTransition>();
  return *m_StateTransition;
}

void StateMachine::Transition(State* value) {
  // A change whose delayed call was killed from outside never completes: drop it.
  if (_inTransition && pending_ != platform::Tween{} && !pending_.IsActive()) _inTransition = false;
  if (value == _currentState.Get() || _inTransition) return;
  _inTransition = true;
  const unsigned change = ++changes_;
  platform::Ref<StateMachine> self(this);
  platform::Ref<State> next(value);
  pending_ = {};
  platform::Tween call = GetStateTransition().Transition(
      _currentState.Get(), value,
      [self, next, change] {
        StateMachine* machine = self.Get();
        if (!machine || machine->changes_ != change) return;
        machine->_currentState = next;
        machine->_inTransition = false;
        machine->pending_ = {};
      },
      &gameObject());
  // With no delay the callback has already run inside the call above and cleared the flag, so the
  // handle is kept only for a change still waiting.
  if (_inTransition) pending_ = call;
}

}  // namespace oreworks
