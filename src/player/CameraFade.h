#pragma once
// CameraFade: one full-screen colour layer in front of everything, with two
// routines that fade the view out to the colour and back in. The layer is
// built on the first fade (or GetCanvas) and reused; changing the colour or
// the duration marks it for rebuilding at the next GetCanvas.
//
// Reach it through CameraFade::Instance() (Singleton; may be null after
// quit). The routines are started by the caller:
//   StartCoroutine(fade->FadeOut(0.5f));
// | routine       | layer                | alpha       | when done                 |
// |---------------|----------------------|-------------|---------------------------|
// | FadeOut(d)    | activated            | 0 -> 1 in d | stays active and opaque   |
// | FadeIn(d)     | activated            | 1 -> 0 in d | deactivated               |
// A negative d means fadeDuration. The alpha tween uses the tweening
// library's default ease and runs on the tween clock (the game speed).
#include <glm/vec4.hpp>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "services/Singleton.h"

namespace platform {
class Canvas;
class CanvasGroup;
class Image;
}  // namespace platform

namespace oreworks {

class CameraFade : public Singleton<CameraFade> {
 public:
  static constexpr int kSortingOrder = 1000;  // above every other canvas

  // --- settings ---
  glm::vec4 m_fadeColor{0, 0, 0, 1};  // straight RGBA of the layer
  float m_fadeDuration = 0.3f;        // seconds; default fade length

  // --- the layer (built on demand) ---
  platform::Ref<platform::GameObject> m_canvasObject;
  platform::Ref<platform::Canvas> m_canvas;
  platform::Ref<platform::Image> m_image;
  platform::Ref<platform::CanvasGroup> m_canvasGroup;
  bool m_dirty = false;  // colour or duration changed since the layer was built

  const glm::vec4& fadeColor() const { return m_fadeColor; }
  void fadeColor(const glm::vec4& color);  // a different value is stored and marks the layer dirty
  float fadeDuration() const { return m_fadeDuration; }
  void fadeDuration(float seconds);  // a different value is stored and marks the layer dirty

  // The fade layer's object: rebuilt when dirty, built when missing (inactive,
  // alpha 0, a child of the main camera at local (0, 0, 1), 10 × 10 units),
  // its canvas set to screen-space overlay (world space under XR).
  platform::GameObject* GetCanvas();

  platform::Routine FadeOut(float duration);  // see the table above
  platform::Routine FadeIn(float duration);

 private:
  platform::GameObject* BuildLayer();
  // Activates the layer at alpha `from` and tweens it to `to` over
  // `duration` (negative: fadeDuration); the routine awaits the tween.
  platform::Tween StartFade(float from, float to, float duration);
};

}  // namespace oreworks
