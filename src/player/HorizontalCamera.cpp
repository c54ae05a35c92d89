/*
 * Derives a camera's vertical settings from fixed horizontal ones. The setters and OnEnable go
 * through RefreshCamera, which also finds the camera, while Update only compares aspect ratios;
 * both paths end in Adjust.
 */
#include "player/HorizontalCamera.h"

#include <cmath>

#include "platform/camera.h"

namespace oreworks {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

float HorizontalCamera::VerticalFieldOfView(float horizontalFov, float aspect) {
  // The tangent of the half angle is the half-width at distance 1, and dividing by the aspect
  // gives the half-height. For 60 degrees at aspect 2: 0.577 / 2 = 0.289, whose arctangent is 16.1
  // degrees, doubled to 32.2.
  return 2.f * std::atan(std::tan(horizontalFov * kDegToRad * 0.5f) / aspect) * kRadToDeg;
}

void HorizontalCamera::FieldOfView(float value) {
  if (value == m_fieldOfView) return;
  m_fieldOfView = value;
  RefreshCamera();
}

void HorizontalCamera::OrthographicSize(float value) {
  if (value == m_orthographicSize) return;
  m_orthographicSize = value;
  RefreshCamera();
}

void HorizontalCamera::RefreshCamera() {
  if (!m_camera) m_camera = GetComponent<platform::Camera>();
  if (platform::Camera* camera = m_camera.Get()) Adjust(*camera, camera->aspect());
}

void HorizontalCamera::Adjust(platform::Camera& camera, float aspect) {
  lastAspect = aspect;
  camera.fieldOfView = VerticalFieldOfView(m_fieldOfView, aspect);
  camera.orthographicSize = m_orthographicSize / aspect;
}

void HorizontalCamera::OnEnable() {
  Component::OnEnable();
  RefreshCamera();
}

void HorizontalCamera::Update() {
  Component::Update();
  platform::Camera* camera = m_camera.Get();
  if (!camera) return;
  const float aspect = camera->aspect();
  if (aspect != lastAspect) Adjust(*camera, aspect);
}

}  // namespace oreworks
