#include "player/VirtualHorizontalCamera.h"

#include "platform/assert.h"
#include "platform/camera.h"
#include "player/HorizontalCamera.h"

namespace oreworks {

void VirtualHorizontalCamera::FieldOfView(float value) {
  if (value == m_fieldOfView) return;
  m_fieldOfView = value;
  RefreshCamera();
}

void VirtualHorizontalCamera::OrthographicSize(float value) {
  if (value == m_orthographicSize) return;
  m_orthographicSize = value;
  RefreshCamera();
}

void VirtualHorizontalCamera::RefreshCamera() {
  if (!Ready()) return;
  Adjust(camera.Get()->aspect());
}

bool VirtualHorizontalCamera::Ready() const {
  OREWORKS_ASSERT(camera && virtualCamera, "VirtualHorizontalCamera needs its camera and its virtual camera set");
  return camera && virtualCamera;
}

void VirtualHorizontalCamera::Adjust(float aspect) {
  lastAspect = aspect;
  platform::Lens& lens = virtualCamera->lens;
  lens.fieldOfView = VerticalFor(aspect);
  lens.orthographicSize = m_orthographicSize / aspect;
}

float VirtualHorizontalCamera::VerticalFor(float aspect) const {
  float vertical =
      shorterSide && aspect > 1 ? m_fieldOfView : HorizontalCamera::VerticalFieldOfView(m_fieldOfView, aspect);
  if (maxVerticalFieldOfView > 0 && vertical > maxVerticalFieldOfView) vertical = maxVerticalFieldOfView;
  return vertical;
}

void VirtualHorizontalCamera::OnEnable() {
  Component::OnEnable();
  RefreshCamera();
}

void VirtualHorizontalCamera::Update() {
  Component::Update();
  if (!Ready()) return;
  const float aspect = camera.Get()->aspect();
  if (aspect != lastAspect) Adjust(aspect);
}

}  // namespace oreworks
