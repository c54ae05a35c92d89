#pragma once
// BaseCanvasStateTransition: how a BaseCanvasState shows and hides its
// canvas (a data asset; one can serve many states and keeps no per-state
// data). Every hook does nothing here.
namespace oreworks {

class BaseCanvasState;

class BaseCanvasStateTransition {
 public:
  virtual ~BaseCanvasStateTransition() = default;
  virtual void Init(BaseCanvasState&) {}   // at the state's creation: the hidden start
  virtual void Enter(BaseCanvasState&) {}  // show
  virtual void Exit(BaseCanvasState&) {}   // hide
};

}  // namespace oreworks
