#pragma once
// StateMachine: exactly one current State, changed through CurrentState (from
// scene events) or ChangeState<T>(). A change exits the old state and enters
// the new one through the StateTransition asset; the new state becomes
// current only once it has been entered.
//
// | request                                   | result                                  |
// |-------------------------------------------|-----------------------------------------|
// | the state that is already current         | ignored (no exit, no enter)             |
// | any state while a change is in progress   | ignored (dropped, not queued)           |
// | first change (no current state)           | the new state enters at once            |
// | otherwise                                 | handed to the transition asset          |
// A delayed change whose call died before it ran (killed from outside) does
// not freeze the machine: the next request finds it gone and proceeds.
#include <memory>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "ui/State.h"
#include "ui/StateTransition.h"

namespace oreworks {

class StateMachine : public platform::Component {
 public:
  std::shared_ptr<StateTransition> m_StateTransition;  // created on first use when unset

  State* CurrentState() const { return _currentState.Get(); }
  virtual void SetCurrentState(State* value) { Transition(value); }

  // The state component of type T on this machine's object, added when absent.
  template <class T>
  T* GetState() {
    if (T* state = GetComponent<T>()) return state;
    return gameObject().AddComponent<T>();
  }
  template <class T>
  void ChangeState() {
    SetCurrentState(GetState<T>());
  }

  StateTransition& GetStateTransition();
  void SetStateTransition(std::shared_ptr<StateTransition> transition) { m_StateTransition = std::move(transition); }

  bool InTransition() const { return _inTransition; }

 protected:
  virtual void Transition(State* value);

 private:
  platform::Ref<State> _currentState;
  bool _inTransition = false;
  platform::Tween pending_;  // the delayed enter of the change in progress, if any
  unsigned changes_ = 0;     // numbers the changes, so a late completion of an old one is ignored
};

}  // namespace oreworks
