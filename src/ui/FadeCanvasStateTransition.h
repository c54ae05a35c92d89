#pragma once
// FadeCanvasStateTransition: cross-fades a canvas state's group alpha.
//
// | hook  | canvas with a group                                              | without a group  |
// |-------|------------------------------------------------------------------|------------------|
// | Init  | alpha 0, canvas off                                              | canvas off       |
// | Enter | canvas on and last among its siblings (on top); alpha -> 1       | canvas on        |
// | Exit  | alpha -> 0, then canvas off (unless a show started meanwhile)    | canvas off       |
// Each fade stops the one running on the group first, so a show during a
// hide fades back from the present alpha and the canvas stays on.
// Fades run `duration` seconds of tween clock.
#include "ui/BaseCanvasStateTransition.h"

namespace oreworks {

class FadeCanvasStateTransition : public BaseCanvasStateTransition {
 public:
  float duration = 0.2f;

  void Init(BaseCanvasState& state) override { Fade(state, false, true); }
  void Enter(BaseCanvasState& state) override { Fade(state, true, false); }
  void Exit(BaseCanvasState& state) override { Fade(state, false, false); }

 private:
  void Fade(BaseCanvasState& state, bool show, bool instant) const;
};

}  // namespace oreworks
