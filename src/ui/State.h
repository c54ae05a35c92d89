#pragma once
// State: one screen of a StateMachine. Enter and Exit do nothing here; a
// subclass shows or hides what the state stands for (BaseCanvasState shows a
// canvas). Overrides call the base first.
#include "platform/scene.h"

namespace oreworks {

class State : public platform::Component {
 public:
  virtual void Enter() {}
  virtual void Exit() {}
};

}  // namespace oreworks
