/*
 * Each scene's Lighting system lists its enabled lights: they join at the back and leave on
 * disable, and the sun is the first active one.
 */
#include "platform/light.h"

#include <algorithm>

namespace platform {

RenderSettings& RenderSettings::Of(Scene& scene) { return scene.GetSystem<Lighting>().settings; }

DirectionalLight* DirectionalLight::main(Scene& scene) {
  Lighting* lighting = scene.FindSystem<Lighting>();
  if (!lighting) return nullptr;
  for (DirectionalLight* light : lighting->lights_)
    if (light->isActiveAndEnabled()) return light;
  return nullptr;
}

void DirectionalLight::OnEnable() {
  Component::OnEnable();
  scene().GetSystem<Lighting>().lights_.push_back(this);
}

void DirectionalLight::OnDisable() {
  Component::OnDisable();
  auto& lights = scene().GetSystem<Lighting>().lights_;
  // Closes the gap without reordering the rest, since main() depends on enabling order.
  lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

}  // namespace platform
