#pragma once
// VirtualHorizontalCamera: HorizontalCamera for a virtual camera's lens. The
// aspect ratio is read from the engine camera `camera`; the field of view and
// orthographic size (same formulas as HorizontalCamera) go to the lens of
// `virtualCamera`, which the camera brain copies when it is live.
// Recomputes only when the aspect ratio changes.
//
// Two framing options for the island's camera, both off by default (the
// plain horizontal fit above):
// - shorterSide: on a landscape screen the field of view holds for the
//   height instead, so a wide screen shows as many rows as a square one
//   rather than zooming in on two of them; with topBandShare, for the part
//   of the height the HUD's band along the top leaves (the world at the
//   scale a screen that much shorter would show it), so the row beyond the
//   start stands below the band, not under it;
// - maxVerticalFieldOfView (> 0): a tall screen's vertical field of view
//   stops there, so a steeply pitched camera does not look up past the
//   horizon into empty sky nor down past its own feet. So that the width
//   across stays all the same (the near row of tiles and its signs are not
//   cut at the sides), the camera then backs away along the virtual
//   camera's follow offset by tan(wanted/2) ÷ tan(limit/2): the world shows
//   a little smaller instead.
#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Camera;
class VirtualCamera;
}  // namespace platform

namespace oreworks {

class VirtualHorizontalCamera : public platform::Component {
 public:
  platform::Ref<platform::VirtualCamera> virtualCamera;  // whose lens is set (required)
  platform::Ref<platform::Camera> camera;                // whose aspect ratio is read (required)
  float lastAspect = 0;                                  // width ÷ height of the last adjustment
  float m_fieldOfView = 60;                              // horizontal, degrees
  float m_orthographicSize = 5;                          // horizontal half-extent, world units
  bool shorterSide = false;                              // landscape: m_fieldOfView is the vertical one
  float topBandShare = 0;            // landscape with shorterSide: the HUD band's share of the height
  float maxVerticalFieldOfView = 0;  // degrees; 0 or less: no limit
  float distanceScale = 1;           // of the follow offset, at the last adjustment

  // The lens's vertical field of view for `aspect` with the settings above.
  float VerticalFor(float aspect) const;
  // How far the camera stands back for `aspect`, as a multiple of the follow
  // offset it was given: 1 unless the vertical limit holds.
  float DistanceScaleFor(float aspect) const;

  float FieldOfView() const { return m_fieldOfView; }
  void FieldOfView(float value);  // a different value is stored and applied at once
  float OrthographicSize() const { return m_orthographicSize; }
  void OrthographicSize(float value);  // a different value is stored and applied at once

  void RefreshCamera();  // adjusts at once for the camera's current aspect ratio

  void OnEnable() override;  // RefreshCamera
  void Update() override;    // adjusts when the aspect ratio changed

 private:
  bool Ready() const;  // both references set (a missing one is a mistake: asserted in debug builds)
  void Adjust(float aspect);
  float Unlimited(float aspect) const;  // the vertical field of view before the limit

  glm::vec3 followOffset_{0, 0, 0};  // the virtual camera's, as given (taken at the first adjustment)
  bool haveFollowOffset_ = false;
};

}  // namespace oreworks
