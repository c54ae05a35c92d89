#pragma once
// What one frame draws, gathered from the scene on the CPU (no GL here).
//
// FrameGatherer reads the scene's registries once per frame at
// ScenePhase::Render (MeshRenderers, the particle simulation's systems, the
// UI's world labels; no walk of the hierarchy) and fills a FrameData: the
// main camera's matrices, the sun and its shadow box, and the visible mesh
// instances split into opaque (grouped by mesh so they instance well),
// transparent (back to front) and shadow casters (grouped by mesh).
// Particles and world labels are referenced, not copied.
//
// Rules the renderer relies on
// - Drawn: enabled MeshRenderers on active objects with a mesh that has
//   triangles, whose world bounding sphere touches the camera's frustum.
// - Transparent: material alpha < 1 (vertex alpha only multiplies inside
//   transparent draws). Transparent and fully faded (alpha 0) renderers cast
//   no shadow.
// - Casters: opaque renderers with castShadows whose sphere falls inside the
//   sun's shadow box across the light; the box reaches back toward the sun
//   as far as the furthest caster, so tall things off screen still shade.
//
// Settled casters. A caster whose matrix and mesh stayed the same for
// kSettleFrames frames is settled: its depth goes into a second, larger map
// (the settled map) that is drawn again only on the frames it changes, and
// it leaves `casters` (the movers, drawn every frame). The settled map
// changes when a settled caster moves, changes mesh, stops casting or leaves
// the registry (disabled, deactivated, destroyed), when a caster settles
// inside it, when the frame's shadow box leaves it (the camera moved more
// than kSettledMargin texels from where the map was centred) or the sun
// turns, and when a mover comes nearer the sun than its depth range. Both
// maps share the sun's view, texel size and depth range, with their texel
// grids aligned: the renderer copies the settled depth under the movers
// into the frame's map and draws the movers on top, and a shadow reads the
// same from either map.
//
// Storage is kept between frames: once the vectors have grown, gathering a
// scene of the same size allocates nothing. Pointers in a FrameData are
// valid during the Render phase of the frame they were gathered in.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/light.h"
#include "platform/mesh.h"
#include "platform/scene.h"

namespace platform {

class ParticleSystem;
class WorldText;

struct MeshInstance {
  const MeshRenderer* renderer = nullptr;  // its mesh is the GPU cache key
  glm::mat4 model{1};                      // local -> world
  glm::vec4 color{1, 1, 1, 1};             // material colour
  float emission = 0;
  bool unlit = false;
  glm::vec3 center{0, 0, 0};  // world bounding sphere
  float radius = 0;
  float depth = 0;    // distance of the centre along the camera's forward axis
  uint32_t slot = 0;  // the renderer's slot in MeshRenderers
};

struct FrameData {
  // Camera. Without a main camera nothing 3D is drawn (the UI still is).
  bool hasCamera = false;
  glm::mat4 view{1}, projection{1}, viewProjection{1};
  glm::vec3 cameraPosition{0, 0, 0};
  glm::vec3 cameraForward{0, 0, 1}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
  glm::mat4 cameraRotation{1};  // rotation only, for labels that face the camera
  int width = 1, height = 1;    // target pixels

  RenderSettings settings;

  // Sun. Without one, only ambient light (and emission) shows.
  bool hasSun = false;
  glm::vec3 sunDirection{0, -1, 0};  // unit, the way the light travels
  glm::vec3 sunColor{0, 0, 0};       // colour × intensity
  bool shadows = false;              // the shadow map is drawn and read this frame
  float shadowStrength = 0;
  glm::mat4 lightViewProjection{1};  // world -> shadow map clip space (depth: the range both maps share)
  float shadowFar = 1;               // map depth (0..1) past which nothing is shaded: the lit slice's far side
  float shadowTexelWorld = 0;        // world units one shadow map texel spans

  std::vector<MeshInstance> opaque;       // grouped by mesh
  std::vector<MeshInstance> transparent;  // farthest first
  std::vector<MeshInstance> casters;      // moving casters, grouped by mesh
  glm::vec4 moverRect{1, 1, 0, 0};  // shadow map uv the movers reach (min x, min y, max x, max y); empty: min > max

  // The settled casters' map (see the header comment).
  bool settledShadows = false;                         // the settled map holds casters and is read this frame
  bool settledRedraw = false;                          // it is drawn again this frame, from settledCasters
  std::vector<MeshInstance> settledCasters;            // grouped by mesh; filled on redraw frames only
  glm::mat4 settledLightViewProjection{1};             // world -> settled map clip space
  glm::ivec2 settledOffset{0, 0};                      // the settled map's texel under the shadow map's texel (0, 0)
  size_t settledCount = 0;                             // casters in the settled map
  std::vector<const ParticleSystem*> particleSystems;  // playing or with live particles
  std::vector<WorldText*> worldTexts;
};

class FrameGatherer {
 public:
  static constexpr int kShadowMapSize = 2048;  // texels per side
  static constexpr int kSettledMargin = 256;   // texels the settled map reaches past the frame's on each side
  static constexpr int kSettledMapSize = kShadowMapSize + 2 * kSettledMargin;
  static constexpr uint32_t kSettleFrames = 30;  // unchanged frames before a caster counts as settled

  // Fills `out` for a `width` × `height` pixel target. The main camera's
  // own pixel size is left alone (the window sets it before the frame).
  void Gather(Scene& scene, int width, int height, FrameData& out);
  // Off: no caster ever settles (every one is drawn each frame); for comparisons.
  void SetSettling(bool on) { settling_ = on; }

 private:
  struct Bounds {
    std::weak_ptr<const Mesh> owner;  // tells a freed mesh from a new one at the same address
    uint64_t version = 0;
    glm::vec3 center{0, 0, 0};  // local bounding sphere
    float radius = 0;
    bool drawable = false;  // has triangles
  };
  // What this gatherer remembers of the renderer in one registry slot.
  struct Track {
    uint32_t generation = 0;         // of the slot when this was started
    std::weak_ptr<const Mesh> mesh;  // compared by owner: a new mesh never passes for the old one
    uint64_t meshVersion = 0;
    glm::mat4 model{0};
    uint32_t stillFrames = 0;  // frames it cast with the same matrix and mesh (capped at kSettleFrames)
    bool settled = false;      // its depth is in the settled map
  };
  const Bounds& LocalBounds(const std::shared_ptr<const Mesh>& mesh);
  void GatherRenderers(Scene& scene, FrameData& out);
  void Visit(const MeshRenderer& r, uint32_t slot, Track& track, FrameData& out);
  void Follow(Track& track, const MeshRenderer& r, const glm::mat4& model);
  void Unsettle(Track& track);
  void FitShadow(FrameData& out);
  void SortLists(FrameData& out);
  void DropStaleBounds();

  std::unordered_map<const Mesh*, Bounds> bounds_;
  std::vector<MeshInstance> candidates_;  // opaque casters before the shadow box is known
  std::vector<glm::vec4> frustum_;        // planes (xyz normal, w offset), inside >= 0
  uint64_t frames_ = 0;

  std::vector<Track> tracks_;  // by registry slot
  uint64_t registrySerial_ = 0;
  std::vector<uint32_t> settledNow_;  // candidates_ indices of this frame's settled casters in the box
  bool settledValid_ = false;         // the box below is where the settled map was drawn
  bool settledDirty_ = false;         // the map must be drawn again this frame
  glm::vec3 settledSun_{0, 0, 0};
  float settledTexel_ = 0;
  glm::vec3 settledCenter_{0, 0, 0};  // light space
  glm::mat4 settledLightViewProjection_{1};
  float settledNear_ = 0;  // light-space depth range both maps share: settledNear_ .. the settled box's far side
  size_t settledCount_ = 0;
  bool settling_ = true;
};

}  // namespace platform
