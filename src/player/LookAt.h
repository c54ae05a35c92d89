#pragma once
// LookAt: turns its object (typically a world-space label) to face a target,
// by default the main camera. Each frame the world rotation becomes the look
// rotation from the object toward the target, with the target's up as up,
// times `rotation` (applied in the object's own frame).
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class LookAt : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;  // faced; the main camera's object when unset at Start
  glm::quat rotation{1, 0, 0, 0};              // applied after the look rotation

  void Start() override;   // target defaults to the main camera
  void Update() override;  // faces the target; nothing without one
};

}  // namespace oreworks
