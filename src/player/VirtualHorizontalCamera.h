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
//   rather than zooming in on two of them;
// - maxVerticalFieldOfView (> 0): a tall screen's vertical field of view
//   stops there, so a steeply pitched camera does not look up past the
//   horizon into empty sky (the width then narrows a little).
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
  float maxVerticalFieldOfView = 0;                      // degrees; 0 or less: no limit

  // The lens's vertical field of view for `aspect` with the settings above.
  float VerticalFor(float aspect) const;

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
};

}  // namespace oreworks
