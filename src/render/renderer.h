#pragma once
// The OpenGL renderer: draws one scene frame into its own offscreen target.
//
// Order of one frame (Render):
//   1. gather (frame.h): camera, sun, visible instances, casters;
//   2. shadow maps (frame.h): the settled casters' depth from the sun
//      (2560²), drawn again only when it changed; with movers, the frame's
//      map (2048²): the settled depth copied in where it changed, the
//      movers drawn on top. The mesh shader reads the frame's map, or the
//      settled one when nothing moves;
//   3. opaque meshes, instanced per mesh, depth written;
//   4. transparent meshes, farthest first, blended, depth read only;
//   5. particles as camera-facing squares, farthest first;
//   6. world labels and world-space canvases, depth read only;
//   7. screen-space canvases in their drawing order, on top of everything.
// Blending is premultiplied throughout (GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
// Meshes are front-faced clockwise (the engine's left-handed winding) and
// back faces are culled; labels and UI draw both faces.
//
// The target is sized by the scene's Screen (the window writes the drawable
// size there each frame). ReadPixels reads it back (screenshots) and
// Present copies it to the window's framebuffer before the swap.
//
// Lifetime: construct, Init and destroy with the GL context current; the
// renderer owns every GL object it makes. Steady frames allocate nothing on
// the CPU: every per-frame buffer keeps its capacity. Main thread only.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "render/frame.h"
#include "render/gl_program.h"
#include "render/mesh_cache.h"
#include "render/quad_batch.h"
#include "render/shaders.h"

namespace platform {

struct RenderStats {
  int drawCalls = 0;       // this frame
  int meshInstances = 0;   // opaque + transparent drawn
  int shadowCasters = 0;   // movers drawn into the shadow map this frame
  int settledCasters = 0;  // in the settled map (drawn this frame or earlier)
  int settledRedraws = 0;  // 1 when the settled map was drawn this frame
  int particles = 0;
  int quads = 0;  // UI and label quads
};

class Renderer {
 public:
  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds programs, the shadow map and buffers for a context of `api`.
  // False with `error` (a shader the driver refuses names itself).
  bool Init(GlApi api, std::string* error);

  // Draws the scene's current state into the offscreen target.
  void Render(Scene& scene);

  // The GL driver's name for the device it draws with (GL_RENDERER), for reports.
  std::string GlRendererName() const;

  int width() const { return width_; }  // pixels of the last frame drawn
  int height() const { return height_; }
  // The last frame as RGBA8, top row first, alpha 255. False before the first frame.
  bool ReadPixels(std::vector<uint8_t>& rgba) const;
  // Copies the last frame to framebuffer 0, stretched to `width` × `height`.
  void Present(int width, int height) const;

  const RenderStats& stats() const { return stats_; }
  const FrameData& frame() const { return frame_; }  // what the last frame drew
  const MeshCache& meshes() const { return meshes_; }
  uint64_t settledRedraws() const { return settledRedraws_; }     // since Init
  void SetShadowSettling(bool on) { gatherer_.SetSettling(on); }  // FrameGatherer::SetSettling

 private:
  struct Instance {  // per-instance attributes, as the mesh shaders read them
    float model[16];
    float color[4];
    float params[4];  // emission, unlit
  };
  struct ParticleInstance {
    float positionSize[4];
    float color[4];
  };
  struct SortedParticle {
    float depth;
    uint32_t index;
  };

  void EnsureTarget(int width, int height);
  void UploadAtlases();
  void WriteInstances();
  bool MakeShadowMap(int size, GLuint& texture, GLuint& target, const char* what, std::string* error);
  void DrawShadowMaps();
  void DrawMoverMap();
  void DrawMeshes(size_t first, const std::vector<MeshInstance>& list, bool transparent);
  void DrawBatches(size_t first, const std::vector<MeshInstance>& list);
  void DrawParticles();
  void BuildQuads(Scene& scene);
  void DrawQuads(bool worldRuns);
  void SetMeshUniforms();
  static void Grow(GLuint buffer, GLenum target, size_t bytes, size_t& capacity);

  bool ready_ = false;
  GlProgram meshProgram_, depthProgram_, particleProgram_, quadProgram_;

  GLuint target_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  int width_ = 0, height_ = 0;
  GLuint shadowTarget_ = 0, shadowMap_ = 0;
  GLuint settledTarget_ = 0, settledMap_ = 0;
  static constexpr int kMoverPadTexels = 2;  // around the movers' reach, what their draw may touch
  struct MoverMap {                          // what the frame's shadow map holds
    bool valid = false;
    bool settled = false;          // the settled depth under the movers (else cleared depth)
    glm::ivec2 offset{0, 0};       // copied from there in the settled map
    uint64_t settledRedraws = 0;   // of that settled map
    glm::ivec4 drawn{0, 0, 0, 0};  // texels the movers were drawn in (x0, y0, x1, y1)
  } moverMap_;

  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;  // bytes
  GLuint particleVao_ = 0, particleCorners_ = 0, particleBuffer_ = 0;
  size_t particleCapacity_ = 0;
  GLuint quadVao_ = 0, quadBuffer_ = 0, quadIndices_ = 0;
  size_t quadCapacity_ = 0;      // bytes of vertices
  uint32_t quadIndexQuads_ = 0;  // quads the index buffer covers

  GLuint spriteTexture_ = 0, glyphTexture_ = 0;
  uint64_t spriteVersion_ = 0, glyphVersion_ = 0;
  int glyphWidth_ = 0, glyphHeight_ = 0;

  FrameGatherer gatherer_;
  FrameData frame_;
  MeshCache meshes_;
  QuadBatch quads_;
  std::vector<Instance> instances_;
  std::vector<ParticleInstance> particles_;
  std::vector<SortedParticle> particleOrder_;
  std::vector<ParticleInstance> particleSorted_;
  std::vector<uint32_t> quadIndexScratch_;
  RenderStats stats_;
  uint64_t frames_ = 0;
  uint64_t settledRedraws_ = 0;
  bool shadowsThisFrame_ = false;
};

}  // namespace platform
