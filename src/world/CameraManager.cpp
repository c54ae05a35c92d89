/*
 * Registers the first manager as the shared instance and holds the current camera type.
 */
#include "world/CameraManager.h"

namespace oreworks {

void CameraManager::Awake() {
  Component::Awake();
  if (CameraManager* existing = Instance(); existing && existing != this) {
    scene().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  animator_ = GetComponent<platform::Animator>();
}

void CameraManager::OnDestroy() {
  Component::OnDestroy();
  // A duplicate destroying itself must not clear the first manager's registration.
  if (instance_.Get() == this) instance_.Reset();
}

void CameraManager::SetCamera(CameraType type) {
  if (type == cameraType_) return;
  cameraType_ = type;
}

}  // namespace oreworks
