#pragma once
// CameraManager: the one holder of the current camera type. Created before
// ordinary components (execution order -100). A second manager destroys its
// own object in Awake and never runs further (no Start, no Update), so
// Instance stays the first one. SetCamera is for scene event wiring; a type
// equal to the current one changes nothing. The views themselves are the
// virtual cameras of the zones (TriggerCameraController,
// TriggerWonderHintController); the manager drives no animator parameter.
#include "platform/animator.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "world/CameraType.h"

namespace oreworks {

class CameraManager : public platform::Component {
 public:
  static constexpr int kExecutionOrder = -100;

  static CameraManager* Instance() { return instance_.Get(); }

  CameraType CurrentCameraType() const { return cameraType_; }
  void SetCamera(CameraType type);
  platform::Animator* animator() const { return animator_.Get(); }

  void Awake() override;  // becomes Instance, or destroys its object when one exists
  void OnDestroy() override;

 private:
  static inline platform::Ref<CameraManager> instance_;
  platform::Ref<platform::Animator> animator_;  // the one on the manager's own object, if any
  CameraType cameraType_ = CameraType::Player;
};

}  // namespace oreworks
