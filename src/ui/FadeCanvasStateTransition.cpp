/*
 * Runs all three hooks through one function: Init sets the end state at once, while Enter and Exit
 * tween the group's alpha.
 */
#include "ui/FadeCanvasStateTransition.h"

#include "platform/tween.h"
#include "ui/BaseCanvasState.h"

namespace oreworks {

void FadeCanvasStateTransition::Fade(BaseCanvasState& state, bool show, bool instant) const {
  platform::GameObject* canvas = state.canvas.Get();
  if (!canvas) return;
  platform::CanvasGroup* group = state.canvasGroup.Get();
  if (!instant) {
    if (show) canvas->transform().SetAsLastSibling();
    if (group) {
      if (show) canvas->SetActive(true);
      platform::Tweens::Kill(*group);
      platform::Tween fade = platform::Tweens::To(*group, &platform::CanvasGroup::alpha, show ? 1.f : 0.f, duration);
      if (!show) {
        platform::Ref<platform::GameObject> target(canvas);
        // Captures a Ref instead of the raw pointer, since the canvas may be destroyed before the
        // fade ends.
        fade.OnComplete([target] {
          if (platform::GameObject* c = target.Get()) c->SetActive(false);
        });
      }
      return;
    }
  } else if (group) {
    group->alpha = show ? 1.f : 0.f;
  }
  // Reached by Init and by canvases without a group; a started fade has returned above.
  canvas->SetActive(show);
}

}  // namespace oreworks
