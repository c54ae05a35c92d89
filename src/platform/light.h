#pragma once
// The sun and the scene-wide look the renderer draws with.
//
// A DirectionalLight shines along its transform's forward (+Z) axis; the
// renderer lights with the first enabled one on an active object (the sun)
// and ignores any others. RenderSettings hold the sky, ambient light and fog
// of one scene. Both are read once per frame at ScenePhase::Render; changing
// them mid-frame shows from that frame's render on. Main thread only.
//
// Colours are display values (0..1 RGB, not linearised): the renderer lights
// in that space and writes the result as is.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

#include "platform/scene.h"

namespace platform {

struct RenderSettings {
  glm::vec4 skyColor{0.56f, 0.78f, 0.93f, 1};   // the clear colour and the colour fog fades into
  glm::vec3 ambientColor{0.45f, 0.47f, 0.55f};  // light every surface gets, sun or shadow
  bool fog = true;
  float fogStart = 35;        // world units from the camera where fog begins
  float fogEnd = 110;         // world units where only the sky colour is left
  float shadowDistance = 50;  // world units in front of the camera that the sun's shadows cover

  // The settings of `scene` (kept in its Lighting system; defaults until changed).
  static RenderSettings& Of(Scene& scene);
};

class DirectionalLight : public Component {
 public:
  glm::vec3 color{1, 0.96f, 0.88f};
  float intensity = 1;           // multiplies the colour; 0 leaves ambient light only
  bool shadows = true;           // casts shadows from MeshRenderers whose material casts them
  float shadowStrength = 0.85f;  // 0..1: the share of the sun's light a shadow takes away

  glm::vec3 direction() const { return transform().forward(); }  // unit, the way the light travels

  // The sun of `scene`: the first light enabled (in enabling order) that is
  // still enabled on an active object; null when there is none.
  static DirectionalLight* main(Scene& scene);

  void OnEnable() override;
  void OnDisable() override;
};

// Per-scene home of the render settings and the enabled lights.
class Lighting : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Lighting;
  explicit Lighting(Scene& /*scene*/) {}
  RenderSettings settings;
  const std::vector<DirectionalLight*>& lights() const { return lights_; }  // enabling order

 private:
  friend class DirectionalLight;
  std::vector<DirectionalLight*> lights_;  // joined in OnEnable, left in OnDisable (also on destruction)
};

}  // namespace platform
