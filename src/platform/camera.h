#pragma once
// Cameras: the main camera the renderer draws through, virtual cameras that
// drive it, camera shake, and the XR query.
//
// A Camera turns its transform and lens into matrices (left-handed, +Z
// forward, GL clip depth -1..1) and converts between world and screen points
// (pixels, origin bottom left). A VirtualCamera is a pose with a lens that
// follows and looks at targets; the CameraBrain on the main camera copies the
// live virtual camera (active, enabled, highest priority; the most recently
// enabled wins a tie) into the camera each frame, blending over
// `defaultBlend` seconds when the live one changes. Impulses add a brief
// shake on top of the blended pose.
//
// All of this runs in CameraSystem at ScenePhase::LateSystems, after
// LateUpdate, so targets have finished moving for the frame:
//   1. every enabled virtual camera computes its pose (follow, look-at,
//      damping) and writes it to its own transform;
//   2. every brain picks the live virtual camera, blends, adds the shake and
//      writes pose and lens to its camera.
// Without a live virtual camera the brain leaves the camera alone (its
// transform and lens are whatever the game set). Main thread only.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

struct Ray {
  glm::vec3 origin{0, 0, 0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// ----------------------------------------------------------------- camera --
class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;                             // vertical, degrees (perspective)
  float orthographicSize = 5;                         // half the vertical extent, world units (orthographic)
  float nearClipPlane = 0.3f;                         // world units
  float farClipPlane = 1000;                          // world units
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};  // clear colour, linear RGBA

  // Size of the viewport this camera renders to, set by the window (drawable
  // size) or the headless runner; 540×960 until someone sets it.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  void SetPixelSize(int width, int height);                                  // values below 1 become 1
  float aspect() const { return float(pixelWidth_) / float(pixelHeight_); }  // width ÷ height

  glm::mat4 ViewMatrix() const;        // world -> camera space (lookAtLH from the transform)
  glm::mat4 ProjectionMatrix() const;  // camera -> clip (perspectiveLH_NO / orthoLH_NO)

  // x, y in pixels (origin bottom left); z = distance in front of the camera
  // along its forward axis, world units (negative behind the camera).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // Inverse of WorldToScreenPoint: screen.z is the distance along the forward axis.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // The ray from the near plane through a pixel (origin bottom left).
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  // The camera the game renders through: the first enabled camera on an
  // active object tagged "MainCamera", else the first enabled active camera
  // (in enabling order); null when there is none.
  static Camera* main(const Scene& scene);

  void OnEnable() override;
  void OnDisable() override;

 private:
  // The matrices are made again only when the transform or a setting they
  // come from changed (a frame asks for them once per world label).
  struct ViewCache {
    uint64_t transformChange = 0;  // 0: not made yet
    glm::mat4 view{1};
    bool hasInverse = false;
    glm::mat4 inverse{1};
  };
  struct ProjectionCache {
    bool made = false, orthographic = false;
    float fieldOfView = 0, orthographicSize = 0, nearClipPlane = 0, farClipPlane = 0, aspect = 0;
    glm::mat4 projection{1};
  };
  const ViewCache& View() const;
  const glm::mat4& InverseView() const;
  const glm::mat4& Projection() const;

  int pixelWidth_ = 540;
  int pixelHeight_ = 960;
  mutable ViewCache view_;
  mutable ProjectionCache projection_;
};

// ---------------------------------------------------------- virtual camera --
// What a virtual camera sets on the main camera besides the pose. Whether the
// projection is orthographic stays the main camera's own setting.
struct Lens {
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the vertical extent, world units
  float nearClipPlane = 0.3f;  // world units
  float farClipPlane = 1000;   // world units
};

class VirtualCamera : public Component {
 public:
  int priority = 10;  // the highest among active, enabled virtual cameras is live

  // Follow: the camera's position is the target's world position plus
  // `followOffset` (world axes). Without a target the camera keeps its own
  // transform's position.
  Ref<GameObject> follow;
  glm::vec3 followOffset{0, 0, 0};  // world units
  float followDamping = 0;          // seconds of smoothing (critically damped); 0 = rigid
  // Look-at: the camera turns to face the target's world position plus
  // `lookAtOffset`. Without a target the camera keeps its own rotation.
  Ref<GameObject> lookAt;
  glm::vec3 lookAtOffset{0, 0, 0};  // world units
  float lookAtDamping = 0;          // seconds of smoothing of the aimed-at point; 0 = rigid

  Lens lens;

  // The pose computed this frame (also written to this object's transform).
  const glm::vec3& statePosition() const { return statePosition_; }
  const glm::quat& stateRotation() const { return stateRotation_; }
  bool IsLive() const;  // drives some brain's camera this frame (blending in counts)

  // Forget the damping history: the next update snaps to the targets (after a teleport).
  void OnTargetObjectWarped() { hasState_ = false; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraSystem;
  void UpdateState(float dt);

  glm::vec3 statePosition_{0, 0, 0};
  glm::quat stateRotation_{1, 0, 0, 0};
  glm::vec3 followVelocity_{0, 0, 0};
  glm::vec3 aimPoint_{0, 0, 0};
  glm::vec3 aimVelocity_{0, 0, 0};
  uint64_t enableSequence_ = 0;  // breaks priority ties: the most recently enabled wins
  bool hasState_ = false;
};

// ------------------------------------------------------------------- brain --
// Sits on the main camera's object and drives that Camera.
class CameraBrain : public Component {
 public:
  float defaultBlend = 1;  // seconds of an ease-in-out blend when the live camera changes; 0 cuts

  VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }  // null when none is live
  bool IsBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraSystem;
  friend class VirtualCamera;
  void UpdateBrain(float dt, const glm::vec3& shake);

  Ref<VirtualCamera> live_;
  // Start of a blend: the pose and lens shown when the live camera changed.
  glm::vec3 fromPosition_{0, 0, 0};
  glm::quat fromRotation_{1, 0, 0, 0};
  Lens fromLens_;
  // Last output before shake, to start a blend that interrupts another.
  glm::vec3 outPosition_{0, 0, 0};
  glm::quat outRotation_{1, 0, 0, 0};
  Lens outLens_;
  float blendElapsed_ = 0;   // seconds
  float blendDuration_ = 0;  // seconds; 0 = no blend running
  bool hasOutput_ = false;
};

// ----------------------------------------------------------------- impulse --
// Shakes every brain's view briefly: a decaying oscillation along the
// impulse's velocity. Several impulses add up. The position is where the
// impulse happened; every camera feels it at full strength (no falloff).
// The shake rides on the brain's output, so a camera with no live virtual
// camera does not shake.
class CameraImpulseSource : public Component {
 public:
  float amplitude = 0.15f;              // world units of displacement per unit of velocity
  float frequency = 14;                 // oscillations per second
  float duration = 0.35f;               // seconds until the shake has died out
  glm::vec3 defaultVelocity{0, -1, 0};  // direction and strength of GenerateImpulse

  void GenerateImpulse(float strength = 1);  // defaultVelocity × strength, at this object's position
  void GenerateImpulseAt(const glm::vec3& position, const glm::vec3& velocity);
};

// ------------------------------------------------------------------ system --
class CameraSystem : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Cameras;
  explicit CameraSystem(Scene& scene) : scene_(scene) {}
  void OnPhase(ScenePhase phase) override;

  struct Impulse {
    glm::vec3 velocity;  // direction × strength × amplitude
    double start;        // frame clock seconds
    float frequency;     // Hz
    float duration;      // seconds
    glm::vec3 origin;    // world position it was generated at (the shake does not fade with distance)
    glm::vec3 asked;     // the velocity it was generated with, before the source's amplitude
  };

  // The shake offset (world units) at the frame clock's current time.
  glm::vec3 ShakeOffset() const;
  size_t ActiveImpulseCount() const { return impulses_.size(); }
  const KeptVector<Impulse>& Impulses() const { return impulses_; }  // oldest first

 private:
  friend class Camera;
  friend class VirtualCamera;
  friend class CameraBrain;
  friend class CameraImpulseSource;

  void AddImpulse(const Impulse& impulse);
  VirtualCamera* PickLive() const;

  Scene& scene_;
  // Registered in OnEnable, removed in OnDisable (which also runs on
  // destruction), on the kept heap: a camera enabled in a frame (a zone's
  // close-up) finds its room there.
  KeptVector<Camera*> cameras_;
  KeptVector<VirtualCamera*> virtualCameras_;
  KeptVector<CameraBrain*> brains_;
  KeptVector<Impulse> impulses_;
  uint64_t nextEnableSequence_ = 1;
};

// No XR display device is ever loaded in this game (the query exists for the
// fade layer, which picks a world-space canvas under XR).
namespace XR {
inline bool IsDisplayDeviceLoaded() { return false; }
}  // namespace XR

}  // namespace platform
