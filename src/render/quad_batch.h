#pragma once
// Turns UI draw lists and world labels into one vertex array and the runs
// that draw it (CPU only; the renderer uploads and draws).
//
// A run is a stretch of quads drawn with one call: same space (world or
// screen) and same clip rectangle. Sprites and glyphs mix inside a run (the
// vertex says which atlas to read), so a label over a button costs no extra
// call. Quads keep the order they were added in; runs never reorder them.
// Storage is kept between frames (no allocation in steady state).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "platform/ui.h"

namespace platform {

struct QuadVertex {
  glm::vec3 position;  // screen pixels (screen runs) or world units (world runs)
  glm::vec2 uv;
  glm::vec4 color;  // straight alpha; the shader premultiplies
  float glyph;      // 0 sprite atlas, 1 glyph atlas
};

struct QuadRun {
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
  bool world = false;    // draw through the camera, depth tested; else screen pixels on top
  bool clipped = false;  // scissor to `clip`
  Rect clip;             // screen pixels
};

class QuadBatch {
 public:
  void Clear();
  // Appends a label's glyph quads (its local plane) placed by `model`.
  void AddGlyphs(const KeptVector<GlyphQuad>& glyphs, const glm::mat4& model, const glm::vec4& color);
  // Appends a canvas's quads; its worldSpace flag picks the space.
  void AddList(const UIDrawList& list);

  const std::vector<QuadVertex>& vertices() const { return vertices_; }  // 4 per quad: BL, BR, TR, TL
  const std::vector<QuadRun>& runs() const { return runs_; }
  uint32_t quadCount() const { return uint32_t(vertices_.size() / 4); }

 private:
  QuadRun& RunFor(bool world, const Rect* clip);

  std::vector<QuadVertex> vertices_;
  std::vector<QuadRun> runs_;
};

}  // namespace platform
