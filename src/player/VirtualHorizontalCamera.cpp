/*
 * Keeps a virtual camera's lens and follow distance matched to the screen's aspect ratio.
 * Enabling, the two setters and a changed aspect all end in Adjust, which rewrites the lens every
 * time but the follow offset only when the distance scale changes. Other settings changed directly
 * take effect at the next adjustment.
 */
#include "player/VirtualHorizontalCamera.h"

#include <algorithm>
#include <cmath>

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
  platform::VirtualCamera& vc = *virtualCamera;
  vc.lens.fieldOfView = VerticalFor(aspect);
  vc.lens.orthographicSize = m_orthographicSize / aspect;
  // Taken once, before any scaling, so later scales multiply the given offset and do not compound.
  if (!haveFollowOffset_) {
    followOffset_ = vc.followOffset;
    haveFollowOffset_ = true;
  }
  const float scale = DistanceScaleFor(aspect);
  // distanceScale starts at 1, so until the vertical limit first holds the offset is left alone
  // and no warp is reported.
  if (scale == distanceScale) return;
  distanceScale = scale;
  vc.followOffset = followOffset_ * scale;
  vc.OnTargetObjectWarped();  // there at once, not a glide across the screen's change
}

float VirtualHorizontalCamera::Unlimited(float aspect) const {
  if (!shorterSide || aspect <= 1) return HorizontalCamera::VerticalFieldOfView(m_fieldOfView, aspect);
  constexpr float kDegToRad = 0.017453292f, kRadToDeg = 57.29578f;
  // The cap of 0.9 keeps the divisor at 0.1 or more. With a band of 0.2 and a field of 60 degrees,
  // tan(30°) / 0.8 is about 0.72, which gives about 71.6 degrees.
  const float below = 1 - std::clamp(topBandShare, 0.f, 0.9f);
  return 2 * std::atan(std::tan(m_fieldOfView * kDegToRad * 0.5f) / below) * kRadToDeg;
}

float VirtualHorizontalCamera::VerticalFor(float aspect) const {
  const float vertical = Unlimited(aspect);
  return maxVerticalFieldOfView > 0 && vertical > maxVerticalFieldOfView ? maxVerticalFieldOfView : vertical;
}

float VirtualHorizontalCamera::DistanceScaleFor(float aspect) const {
  constexpr float kHalfDegToRad = 0.5f * 0.017453292f;
  const float wanted = Unlimited(aspect), got = VerticalFor(aspect);
  // With 90 degrees wanted and a limit of 60, the scale is 1 / 0.577, about 1.73.
  return got < wanted ? std::tan(wanted * kHalfDegToRad) / std::tan(got * kHalfDegToRad) : 1.f;
}

void VirtualHorizontalCamera::OnEnable() {
  Component::OnEnable();
  // Applies the settings even when the aspect ratio is unchanged, a case Update skips.
  RefreshCamera();
}

void VirtualHorizontalCamera::Update() {
  Component::Update();
  if (!Ready()) return;
  const float aspect = camera.Get()->aspect();
  if (aspect != lastAspect) Adjust(aspect);
}

}  // namespace oreworks
