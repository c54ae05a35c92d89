#pragma once
// Small helpers of the prefab builders: coloured low-poly shapes and plain
// child objects. Every world object of the island is made from these.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/mesh.h"
#include "platform/scene.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

namespace oreworks {

// A child object at a local position, without components.
platform::GameObject* Child(platform::Scene& scene, std::string_view name, platform::Transform* parent,
                            const glm::vec3& localPosition = {0, 0, 0});

// A child object showing `mesh` in `color`, placed and scaled locally.
platform::GameObject* Shape(platform::Scene& scene, std::string_view name, std::shared_ptr<const platform::Mesh> mesh,
                            const glm::vec4& color, const glm::vec3& localPosition, const glm::vec3& localScale,
                            platform::Transform* parent);

// A flat disc lying on the ground (a zone marker): diameter in world units,
// unlit so it reads the same in sun and shadow, casting no shadow.
platform::GameObject* Disc(platform::Scene& scene, std::string_view name, float diameter, const glm::vec4& color,
                           platform::Transform* parent, float height = 0.03f);

// A UI element (layer "UI") of `size` canvas units under `parent`.
platform::RectTransform& UiElement(platform::Scene& scene, std::string_view name, platform::Transform& parent,
                                   glm::vec2 size);
// A bold, centred, white, unwrapped label on `r` that takes no pointer.
platform::Text* UiText(platform::RectTransform& r, std::string_view text, float size);

// A rough low-poly rock (a displaced icosahedron, diameter about 1), shared
// by every piece of the same seed. Its twelve corners keep the convex hull
// that a mine builds for each piece at its first hit cheap.
std::shared_ptr<const platform::Mesh> RockMesh(uint32_t seed);

// `color` brighter (factor > 1) or darker (< 1), alpha kept.
glm::vec4 Shade(const glm::vec4& color, float factor);

}  // namespace oreworks
