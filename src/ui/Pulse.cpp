/*
 * Drives the object's local scale from an age that restarts on each enable and advances on
 * unscaled time.
 */
#include "ui/Pulse.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace oreworks {

void Pulse::OnEnable() {
  Component::OnEnable();
  age_ = 0;
  transform().SetLocalScale(glm::vec3(1));
}

void Pulse::OnDisable() {
  Component::OnDisable();
  transform().SetLocalScale(glm::vec3(1));
}

// Half a cycle in, the cosine is -1, so the default amplitude gives 1 + 0.08 * 0.5 * 2 = 1.08.
float Pulse::Scale() const { return 1 + amplitude * 0.5f * (1 - std::cos(age_ * perSecond * glm::two_pi<float>())); }

void Pulse::Update() {
  Component::Update();
  age_ += time().unscaledDeltaTime;
  transform().SetLocalScale(glm::vec3(Scale()));
}

}  // namespace oreworks
