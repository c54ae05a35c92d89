/*
 * Flattens glyph quads and UI quads into one vertex array, four vertices each, while RunFor opens
 * or extends the run they belong to.
 */
#include "render/quad_batch.h"

namespace platform {

void QuadBatch::Clear() {
  vertices_.clear();
  runs_.clear();
}

// Only the last run is tried, since joining an earlier one would change the draw order. The
// returned reference holds until the next run is added.
QuadRun& QuadBatch::RunFor(bool world, const Rect* clip) {
  if (!runs_.empty()) {
    QuadRun& last = runs_.back();
    if (last.world == world && last.clipped == (clip != nullptr) && (!clip || last.clip == *clip)) return last;
  }
  QuadRun run;
  // Taken before the quad's vertices are appended: with 12 vertices stored, the new run starts at
  // quad 3.
  run.firstQuad = quadCount();
  run.world = world;
  run.clipped = clip != nullptr;
  if (clip) run.clip = *clip;
  runs_.push_back(run);
  return runs_.back();
}

void QuadBatch::AddGlyphs(const KeptVector<GlyphQuad>& glyphs, const glm::mat4& model, const glm::vec4& color) {
  if (glyphs.empty()) return;
  QuadRun& run = RunFor(true, nullptr);
  for (const GlyphQuad& g : glyphs) {
    const glm::vec2 corners[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
    const glm::vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
    for (int k = 0; k < 4; ++k)
      vertices_.push_back({glm::vec3(model * glm::vec4(corners[k], 0, 1)), uvs[k], color, 1.f});
  }
  run.quadCount += uint32_t(glyphs.size());
}

void QuadBatch::AddList(const UIDrawList& list) {
  for (const UIQuad& q : list.quads) {
    // A negative or out-of-range clip index means the quad is not clipped.
    const bool clipped = q.clip >= 0 && size_t(q.clip) < list.clipRects.size();
    QuadRun& run = RunFor(list.worldSpace, clipped ? &list.clipRects[size_t(q.clip)] : nullptr);
    const float glyph = q.texture == UITexture::Glyphs ? 1.f : 0.f;
    for (int k = 0; k < 4; ++k) vertices_.push_back({q.pos[k], q.uv[k], q.color, glyph});
    run.quadCount += 1;
  }
}

}  // namespace platform
