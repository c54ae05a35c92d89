#pragma once
// BaseCanvasState: a State that stands for one UI canvas. Without a
// transition the canvas is switched on at Enter and off at Exit; with one,
// the transition shows and hides it. Canvases start hidden (Awake).
#include <memory>

#include "platform/object.h"
#include "platform/ui.h"
#include "ui/BaseCanvasStateTransition.h"
#include "ui/State.h"

namespace oreworks {

class BaseCanvasState : public State {
 public:
  platform::Ref<platform::GameObject> canvas;             // the screen's root object (optional)
  std::shared_ptr<BaseCanvasStateTransition> transition;  // optional
  platform::Ref<platform::CanvasGroup> canvasGroup;       // taken from `canvas` at creation

  void Awake() override;
  void Enter() override;
  void Exit() override;

 protected:
  void SetCanvasActive(bool active);
};

}  // namespace oreworks
