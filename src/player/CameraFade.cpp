#include "player/CameraFade.h"

#include "platform/camera.h"
#include "platform/ui.h"

namespace oreworks {

namespace {
constexpr glm::vec3 kLayerPosition{0, 0, 1};  // local to the main camera, world units
constexpr glm::vec2 kLayerSize{10, 10};       // units (the world-space size under XR)
}  // namespace

void CameraFade::fadeColor(const glm::vec4& color) {
  if (color == m_fadeColor) return;
  m_fadeColor = color;
  m_dirty = true;
}

void CameraFade::fadeDuration(float seconds) {
  if (seconds == m_fadeDuration) return;
  m_fadeDuration = seconds;
  m_dirty = true;
}

platform::GameObject* CameraFade::GetCanvas() {
  if (m_canvasObject && m_dirty) scene().DestroyImmediate(m_canvasObject.Get());  // BuildLayer clears m_dirty
  platform::GameObject* layer = m_canvasObject ? m_canvasObject.Get() : BuildLayer();
  m_canvas->renderMode = platform::XR::IsDisplayDeviceLoaded() ? platform::RenderMode::WorldSpace
                                                               : platform::RenderMode::ScreenSpaceOverlay;
  return layer;
}

platform::GameObject* CameraFade::BuildLayer() {
  platform::GameObject* layer = scene().CreateGameObject("CameraFade");
  layer->SetActive(false);  // awoken when a fade first shows it
  platform::Canvas* canvas = layer->AddComponent<platform::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  platform::RectTransform& rect = platform::RectTransform::Of(*layer);
  rect.SetSizeDelta(kLayerSize);
  layer->transform().SetLocalPosition(kLayerPosition);
  platform::Image* image = layer->AddComponent<platform::Image>();
  image->color = m_fadeColor;
  platform::CanvasGroup* group = layer->AddComponent<platform::CanvasGroup>();
  group->alpha = 0;
  if (platform::Camera* camera = platform::Camera::main(scene()))
    layer->transform().SetParent(&camera->transform(), false);
  m_canvasObject = layer;
  m_dirty = false;  // built from the current settings, so nothing has changed since
  m_canvas = canvas;
  m_image = image;
  m_canvasGroup = group;
  return layer;
}

platform::Tween CameraFade::StartFade(float from, float to, float duration) {
  GetCanvas()->SetActive(true);
  if (duration < 0) duration = m_fadeDuration;
  platform::CanvasGroup& group = *m_canvasGroup;
  group.alpha = from;
  return platform::Tweens::To(group, &platform::CanvasGroup::alpha, to, duration);
}

platform::Routine CameraFade::FadeOut(float duration) {
  const platform::Tween fade = StartFade(0, 1, duration);
  co_await fade.WaitForCompletion();
}

platform::Routine CameraFade::FadeIn(float duration) {
  const platform::Tween fade = StartFade(1, 0, duration);
  // Only the layer is touched after the wait: this component may be gone by then.
  const platform::Ref<platform::GameObject> layer = m_canvasObject;
  co_await fade.WaitForCompletion();
  if (platform::GameObject* shown = layer.Get()) shown->SetActive(false);
}

}  // namespace oreworks
