#pragma once
// HorizontalCamera: keeps a camera's horizontal field of view (perspective)
// and horizontal half-extent (orthographic) fixed whatever the screen's
// aspect ratio, so a tall phone shows the same width of the world as a wide
// screen. Recomputes only when the aspect ratio changes.
//
// For aspect a (width ÷ height), in 32-bit floats:
//   vertical fov     = 2·atan(tan(m_fieldOfView·0.017453292·0.5) / a)·57.29578 degrees
//   orthographicSize = m_orthographicSize / a
// Both are always written, whichever projection the camera uses.
// | a   | fov (m_fieldOfView 60) | orthographicSize (m_orthographicSize 5) |
// |-----|------------------------|-----------------------------------------|
// | 0.5 | about 98.21            | 10                                      |
// | 1   | 60                     | 5                                       |
// | 2   | about 32.20            | 2.5                                     |
#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Camera;
}

namespace oreworks {

class HorizontalCamera : public platform::Component {
 public:
  platform::Ref<platform::Camera> m_camera;  // the camera adjusted; found on this object when unset
  float lastAspect = 0;                      // width ÷ height of the last adjustment
  float m_fieldOfView = 60;                  // horizontal, degrees
  float m_orthographicSize = 5;              // horizontal half-extent, world units

  float FieldOfView() const { return m_fieldOfView; }
  void FieldOfView(float value);  // a different value is stored and applied at once
  float OrthographicSize() const { return m_orthographicSize; }
  void OrthographicSize(float value);  // a different value is stored and applied at once

  // Adjusts at once for the camera's current aspect ratio (looking the
  // camera up on this object first when unset); nothing without a camera.
  void RefreshCamera();

  // The vertical field of view (degrees) that shows `horizontalFov` degrees across at `aspect`.
  static float VerticalFieldOfView(float horizontalFov, float aspect);

  void OnEnable() override;  // RefreshCamera
  void Update() override;    // adjusts when the aspect ratio changed

 private:
  void Adjust(platform::Camera& camera, float aspect);
};

}  // namespace oreworks
