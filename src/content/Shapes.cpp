/*
 * Creates the building blocks the content builders share. Child makes and places an object, Shape
 * gives it a mesh, colour and scale, and Disc adjusts the material of such a shape; the UI helpers
 * do the same for canvas elements. RockMesh is the one function that keeps state, a cache of
 * meshes by seed.
 */
#include "content/Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "platform/ui.h"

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
  // Raised by half its height so that its underside rests on the parent's y 0: a height of 0.03
  // puts the centre at 0.015.
  GameObject* go =
      Shape(scene, name, Meshes::Cylinder(24), color, {0, height * 0.5f, 0}, {diameter, height, diameter}, parent);
  Material& m = go->GetComponent<MeshRenderer>()->material;
  m.castShadows = false;
  m.unlit = true;
  return go;
}

std::shared_ptr<const Mesh> RockMesh(uint32_t seed) {
  static std::map<uint32_t, std::shared_ptr<const Mesh>> cache;  // main thread only
  if (auto it = cache.find(seed); it != cache.end()) return it->second;
  // A copy, because the icosphere is shared and its corners are about to move.
  auto m = std::make_shared<Mesh>(*Meshes::IcoSphere(0));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> push(0.78f, 1.12f);
  // The same corner appears once per face: displace it the same way every time.
  std::map<std::tuple<int, int, int>, float> corner;
  for (glm::vec3& p : m->positions) {
    // Rounding to thousandths lets copies of a corner match despite tiny float differences.
    const auto key =
        std::make_tuple(int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000)), int(std::lround(p.z * 1000)));
    auto it = corner.find(key);
    // Draws a random number only for a corner not met before. A fresh draw for each copy would
    // tear the faces apart.
    const float f = it != corner.end() ? it->second : (corner[key] = push(rng));
    p *= f;
    p.y *= 0.82f;
  }
  // Comes after the corners have moved, so the flat faces follow the final shape.
  m->MakeFlat();
  return cache[seed] = m;
}

glm::vec4 Shade(const glm::vec4& color, float factor) {
  // Clamping keeps a brightened colour in range: 0.95 times 1.1 stays at 1.
  return {std::clamp(color.r * factor, 0.f, 1.f), std::clamp(color.g * factor, 0.f, 1.f),
          std::clamp(color.b * factor, 0.f, 1.f), color.a};
}

platform::RectTransform& UiElement(platform::Scene& s, std::string_view name, platform::Transform& parent,
                                   glm::vec2 size) {
  platform::GameObject* go = s.CreateGameObject(name, &parent);
  go->SetLayer(platform::Layers::NameToLayer("UI"));
  platform::RectTransform& r = platform::RectTransform::Of(*go);
  r.SetSizeDelta(size);
  return r;
}

platform::Text* UiText(platform::RectTransform& r, std::string_view text, float size) {
  auto* t = r.gameObject().AddComponent<platform::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->SetBold(true);
  t->alignment = platform::TextAnchor::MiddleCenter;
  t->wrap = false;
  t->color = {1, 1, 1, 1};
  t->raycastTarget = false;
  return t;
}

}  // namespace oreworks
