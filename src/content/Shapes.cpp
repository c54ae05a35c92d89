#include "content/Shapes.h"

#include <algorithm>

namespace oreworks {

using namespace platform;

GameObject* Child(Scene& scene, std::string_view name, Transform* parent, const glm::vec3& localPosition) {
  GameObject* go = scene.CreateGameObject(name, parent);
  go->transform().SetLocalPosition(localPosition);
  return go;
}

GameObject* Shape(Scene& scene, std::string_view name, std::shared_ptr<const Mesh> mesh, const glm::vec4& color,
                  const glm::vec3& localPosition, const glm::vec3& localScale, Transform* parent) {
  GameObject* go = Child(scene, name, parent, localPosition);
  go->AddComponent<MeshRenderer>(std::move(mesh), color);
  go->transform().SetLocalScale(localScale);
  return go;
}

GameObject* Disc(Scene& scene, std::string_view name, float diameter, const glm::vec4& color, Transform* parent,
                 float height) {
  GameObject* go = Shape(scene, name, Meshes::Cylinder(24), color, {0, height * 0.5f, 0}, {diameter, height, diameter},
                         parent);
  Material& m = go->GetComponent<MeshRenderer>()->material;
  m.castShadows = false;
  m.unlit = true;
  return go;
}

glm::vec4 Shade(const glm::vec4& color, float factor) {
  return {std::clamp(color.r * factor, 0.f, 1.f), std::clamp(color.g * factor, 0.f, 1.f),
          std::clamp(color.b * factor, 0.f, 1.f), color.a};
}

}  // namespace oreworks
