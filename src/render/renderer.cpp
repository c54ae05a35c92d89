/*
 * Draws a scene into an offscreen target that ReadPixels copies out and Present blits to the
 * window. Init must succeed first; until then Render returns at once. Each Render gathers a
 * FrameData, writes its mesh instances into one buffer, updates the shadow maps, then draws opaque
 * meshes, transparent meshes, particles, world quads and screen quads in that order. The draw
 * methods share frame_, the instance buffer and the GL state, so they set the blend, depth and
 * cull state they need and turn depth writes back on afterwards.
 */
#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

#include "platform/particles.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace platform {

namespace {

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void CopyMatrix(const glm::mat4& m, float out[16]) { std::memcpy(out, glm::value_ptr(m), 16 * sizeof(float)); }

// Checks whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds and attaches first.
bool FramebufferComplete(const char* what, std::string* error) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  if (error) *error = std::string(what) + " framebuffer is incomplete (status 0x" + std::to_string(status) + ")";
  return false;
}

// Acts on the texture bound to the active unit. The default minifying filter needs mipmaps, which
// these textures don't have; without this call they would be incomplete for sampling.
void SetTextureFilter(GLenum filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Names still at 0 were never created and are skipped, so this also cleans up after an Init that
// stopped halfway. The GL context must still be current.
Renderer::~Renderer() {
  const GLuint buffers[] = {instanceBuffer_, particleCorners_, particleBuffer_, quadBuffer_, quadIndices_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  const GLuint arrays[] = {particleVao_, quadVao_};
  for (GLuint a : arrays)
    if (a) glDeleteVertexArrays(1, &a);
  const GLuint textures[] = {shadowMap_, settledMap_, spriteTexture_, glyphTexture_};
  for (GLuint t : textures)
    if (t) glDeleteTextures(1, &t);
  const GLuint renderbuffers[] = {colorBuffer_, depthBuffer_};
  for (GLuint r : renderbuffers)
    if (r) glDeleteRenderbuffers(1, &r);
  const GLuint framebuffers[] = {target_, shadowTarget_, settledTarget_};
  for (GLuint f : framebuffers)
    if (f) glDeleteFramebuffers(1, &f);
}

std::string Renderer::GlRendererName() const {
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "?";
}

// Builds the programs, then the fixed vertex layouts, then the shadow maps. ready_ is set only at
// the end, so a failure anywhere leaves Render doing nothing.
bool Renderer::Init(GlApi api, std::string* error) {
  if (!meshProgram_.Build(api, "mesh", shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
  if (!depthProgram_.Build(api, "shadow", shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
  if (!particleProgram_.Build(api, "particle", shaders::kParticleVertex, shaders::kParticleFragment, error))
    return false;
  if (!quadProgram_.Build(api, "quad", shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;

  meshProgram_.Use();
  // Sampler uniforms belong to the program in use, and these are set only once. The units are
  // therefore fixed: 0 sprites, 1 glyphs, 2 shadow map; the code that binds textures must keep to
  // them.
  glUniform1i(meshProgram_.Uniform("uShadowMap"), 2);
  quadProgram_.Use();
  glUniform1i(quadProgram_.Uniform("uSprites"), 0);
  glUniform1i(quadProgram_.Uniform("uGlyphs"), 1);
  glUseProgram(0);

  glGenBuffers(1, &instanceBuffer_);

  // Particles: four corners shared by every square, one instance per particle.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleCorners_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  // Triangle strip order: bottom left, bottom right, top left, top right. The square has side 1,
  // centred on the origin.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(shaders::kParticleCorner);
  glVertexAttribPointer(shaders::kParticleCorner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glEnableVertexAttribArray(shaders::kParticlePositionSize);
  glVertexAttribPointer(shaders::kParticlePositionSize, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  glVertexAttribDivisor(shaders::kParticlePositionSize, 1);
  glEnableVertexAttribArray(shaders::kParticleColor);
  // The colour follows the four floats of position and size, 4 × 4 = 16 bytes in.
  glVertexAttribPointer(shaders::kParticleColor, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(16));
  glVertexAttribDivisor(shaders::kParticleColor, 1);

  // Quads: interleaved vertices and a shared 0,1,2 0,2,3 index pattern.
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadBuffer_);
  glGenBuffers(1, &quadIndices_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  // Bound while quadVao_ is bound, so the vertex array keeps it; BuildQuads and DrawQuads rely on
  // that and never bind the index buffer themselves.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
  const GLsizei stride = sizeof(QuadVertex);
  glEnableVertexAttribArray(shaders::kQuadPosition);
  glVertexAttribPointer(shaders::kQuadPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(shaders::kQuadUv);
  glVertexAttribPointer(shaders::kQuadUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(shaders::kQuadColor);
  glVertexAttribPointer(shaders::kQuadColor, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, color)));
  glEnableVertexAttribArray(shaders::kQuadGlyph);
  glVertexAttribPointer(shaders::kQuadGlyph, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(QuadVertex, glyph)));
  glBindVertexArray(0);

  // The sun's two shadow maps (the movers', the settled casters'): depth with
  // hardware comparison (sampler2DShadow).
  if (!MakeShadowMap(FrameGatherer::kShadowMapSize, shadowMap_, shadowTarget_, "shadow map", error)) return false;
  if (!MakeShadowMap(FrameGatherer::kSettledMapSize, settledMap_, settledTarget_, "settled shadow map", error))
    return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenTextures(1, &spriteTexture_);
  glGenTextures(1, &glyphTexture_);
  ready_ = true;
  return true;
}

// Makes a square depth texture and a framebuffer with only that texture attached. Both maps get
// the same depth format, which the depth blit in DrawMoverMap requires. The new framebuffer stays
// bound on return.
bool Renderer::MakeShadowMap(int size, GLuint& texture, GLuint& target, const char* what, std::string* error) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  SetTextureFilter(GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes, meaning lit, when the compared depth is no farther than the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  // There is no colour attachment, so colour drawing and reading are both switched off.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  return FramebufferComplete(what, error);
}

// Creates the GL objects once and gives them new storage only when the size changes. Callers must
// not count on the old picture surviving a resize.
void Renderer::EnsureTarget(int width, int height) {
  if (target_ && width == width_ && height == height_) return;
  if (!target_) {
    glGenFramebuffers(1, &target_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
  }
  width_ = width;
  height_ = height;
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
}

// Leaves the buffer bound in every case, as the callers write to it straight afterwards. Growing
// discards the contents, so callers must rewrite all they need. Capacity at least doubles: from
// 100 bytes, a request for 120 gives 200 and one for 500 gives 500.
void Renderer::Grow(GLuint buffer, GLenum target, size_t bytes, size_t& capacity) {
  glBindBuffer(target, buffer);
  if (bytes <= capacity) return;
  capacity = std::max(bytes, capacity * 2);
  glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
}

void Renderer::Render(Scene& scene) {
  if (!ready_) return;
  const Screen& screen = Screen::Of(scene);
  // At least 1 × 1, because an attachment with a zero side would make the framebuffer incomplete.
  EnsureTarget(std::max(1, screen.width), std::max(1, screen.height));
  gatherer_.Gather(scene, width_, height_, frame_);
  stats_ = {};
  // Must come before the shadow maps and the mesh draws, which all read the instance buffer filled
  // here.
  WriteInstances();
  // With neither settled nor moving casters there is nothing to look up; SetMeshUniforms then sets
  // the shadow strength to 0.
  shadowsThisFrame_ = frame_.shadows && (frame_.settledShadows || !frame_.casters.empty());
  if (frame_.shadows) DrawShadowMaps();

  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glViewport(0, 0, width_, height_);
  // Scissor and depth mask also limit glClear, so both are reset before the target is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const glm::vec4 sky = frame_.settings.skyColor;
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Blending for premultiplied colour: the source is added as it is and the target is scaled by
  // what the source's alpha leaves.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  if (frame_.hasCamera) {
    SetMeshUniforms();
    DrawMeshes(0, frame_.opaque, false);
    DrawMeshes(frame_.opaque.size(), frame_.transparent, true);
    DrawParticles();
  }
  BuildQuads(scene);
  UploadAtlases();  // after the quads: laying text out may bake new glyphs
  if (frame_.hasCamera) DrawQuads(true);
  DrawQuads(false);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // Every 600th frame, after drawing, so no GpuMesh pointer is in use when entries are erased.
  if (++frames_ % 600 == 0) meshes_.Collect();
}

void Renderer::UploadAtlases() {
  // Glyph rows hold one byte per texel and need not be a multiple of 4 long. At the default
  // alignment of 4, GL would read a 5 texel row as 8 bytes and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const SpriteAtlas& sprites = SpriteAtlas::Shared();
  // Uploads only when the atlas version differs from the last one sent, and waits while the atlas
  // is still empty.
  if (sprites.version() != spriteVersion_ && sprites.width() > 0) {
    spriteVersion_ = sprites.version();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites.width(), sprites.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprites.pixels().data());
    SetTextureFilter(GL_LINEAR);
  }
  GlyphAtlas& glyphs = GlyphAtlas::Shared();
  if (glyphs.version() != glyphVersion_ && glyphs.width() > 0) {
    glyphVersion_ = glyphs.version();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    // New storage only when the atlas changes size; otherwise the texels are overwritten in place.
    if (glyphs.width() != glyphWidth_ || glyphs.height() != glyphHeight_) {
      glyphWidth_ = glyphs.width();
      glyphHeight_ = glyphs.height();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphWidth_, glyphHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                   glyphs.pixels().data());
      SetTextureFilter(GL_LINEAR);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glyphWidth_, glyphHeight_, GL_RED, GL_UNSIGNED_BYTE,
                      glyphs.pixels().data());
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

// One instance buffer per frame: opaque, transparent, casters, then settled casters.
void Renderer::WriteInstances() {
  instances_.clear();
  // This order is a contract: the draw calls work out their first slot from these list sizes. With
  // 5 opaque, 2 transparent and 3 moving casters, the casters start at slot 7 and the settled ones
  // at slot 10.
  for (const auto* list : {&frame_.opaque, &frame_.transparent, &frame_.casters, &frame_.settledCasters})
    for (const MeshInstance& m : *list) {
      Instance inst;
      CopyMatrix(m.model, inst.model);
      std::memcpy(inst.color, &m.color, sizeof(inst.color));
      inst.params[0] = m.emission;
      inst.params[1] = m.unlit ? 1.f : 0.f;
      inst.params[2] = inst.params[3] = 0;
      instances_.push_back(inst);
    }
  if (instances_.empty()) return;
  const size_t bytes = instances_.size() * sizeof(Instance);
  Grow(instanceBuffer_, GL_ARRAY_BUFFER, bytes, instanceCapacity_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
}

// The settled map when it changed, then the movers' map: only the part the
// movers reach is cleared and drawn (the mesh shader reads no further).
void Renderer::DrawShadowMaps() {
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // Both faces: a single-sided plane (a tile top) must shade what is under it too.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depth away from the sun, more so on steep slopes, so surfaces don't shade
  // themselves through rounding.
  glPolygonOffset(2.f, 4.f);
  depthProgram_.Use();
  const size_t castersAt = frame_.opaque.size() + frame_.transparent.size();
  if (frame_.settledRedraw) {
    glBindFramebuffer(GL_FRAMEBUFFER, settledTarget_);
    const int size = FrameGatherer::kSettledMapSize;
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(depthProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(frame_.settledLightViewProjection));
    DrawBatches(castersAt + frame_.casters.size(), frame_.settledCasters);
    ++stats_.settledRedraws;
    // Unlike the per-frame count in stats_, this one keeps running; DrawMoverMap compares it to
    // learn whether the depth it copied earlier is out of date.
    ++settledRedraws_;
  }
  if (!frame_.casters.empty()) DrawMoverMap();
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats_.shadowCasters = int(frame_.casters.size());
  stats_.settledCasters = int(frame_.settledCount);
}

// The frame's map: the settled depth (copied texel for texel, both maps
// sharing grid and depth range) or nothing, with the movers drawn on top.
// What lies outside last frame's movers is still right when the settled map
// and the copy's offset stayed the same: then only last frame's movers and
// this frame's are copied or cleared afresh.
void Renderer::DrawMoverMap() {
  const int size = FrameGatherer::kShadowMapSize;
  const glm::vec4 r = frame_.moverRect * float(size);
  const int pad = kMoverPadTexels;
  // From uv to whole texels, rounded outwards, padded and clamped to the map. A uv range of 0.25
  // to 0.5 covers texels 512 to 1024 before padding.
  const glm::ivec4 movers(std::max(0, int(std::floor(r.x)) - pad), std::max(0, int(std::floor(r.y)) - pad),
                          std::min(size, int(std::ceil(r.z)) + pad), std::min(size, int(std::ceil(r.w)) + pad));
  const bool settled = frame_.settledShadows;
  // Whether the depth under the movers is the same as when this map was last drawn. The offset and
  // redraw count matter only when settled depth lies underneath.
  const bool sameUnder =
      moverMap_.valid && moverMap_.settled == settled &&
      (!settled || (moverMap_.offset == frame_.settledOffset && moverMap_.settledRedraws == settledRedraws_));
  glm::ivec4 fresh(0, 0, size, size);
  if (sameUnder)
    fresh = glm::ivec4(glm::min(glm::ivec2(movers), glm::ivec2(moverMap_.drawn)),
                       glm::max(glm::ivec2(movers.z, movers.w), glm::ivec2(moverMap_.drawn.z, moverMap_.drawn.w)));
  // The blit below is subject to the scissor test, so a rectangle left on would cut the copy
  // short.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowTarget_);
  if (settled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, settledTarget_);
    const glm::ivec2 o = frame_.settledOffset;
    // Adds the offset to find the source texel: at offset (256, 256), texel (10, 20) is copied
    // from (266, 276). Source and target are the same size, and depth may only be blitted with
    // GL_NEAREST.
    glBlitFramebuffer(fresh.x + o.x, fresh.y + o.y, fresh.z + o.x, fresh.w + o.y, fresh.x, fresh.y, fresh.z, fresh.w,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget_);
  glViewport(0, 0, size, size);
  glEnable(GL_SCISSOR_TEST);
  // Needed only without settled depth, as the copy above already overwrote the whole area.
  if (!settled) {
    glScissor(fresh.x, fresh.y, std::max(0, fresh.z - fresh.x), std::max(0, fresh.w - fresh.y));
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Keeps the movers' depth inside the rectangle recorded below; anything drawn outside it would
  // not be refreshed next time.
  glScissor(movers.x, movers.y, std::max(0, movers.z - movers.x), std::max(0, movers.w - movers.y));
  glUniformMatrix4fv(depthProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(frame_.lightViewProjection));
  DrawBatches(frame_.opaque.size() + frame_.transparent.size(), frame_.casters);
  glDisable(GL_SCISSOR_TEST);
  // Remembered for the next call, which may come several frames later, since frames without movers
  // leave this map untouched.
  moverMap_ = {true, settled, frame_.settledOffset, settledRedraws_, movers};
}

// Sets the values shared by all mesh draws of the frame. Runs after DrawShadowMaps, which leaves
// another program in use.
void Renderer::SetMeshUniforms() {
  const GlProgram& p = meshProgram_;
  p.Use();
  const RenderSettings& s = frame_.settings;
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(frame_.viewProjection));
  glUniform3fv(p.Uniform("uCameraPosition"), 1, glm::value_ptr(frame_.cameraPosition));
  glUniform3fv(p.Uniform("uSunDirection"), 1, glm::value_ptr(frame_.sunDirection));
  const glm::vec3 sun = frame_.hasSun ? frame_.sunColor : glm::vec3(0);
  glUniform3fv(p.Uniform("uSunColor"), 1, glm::value_ptr(sun));
  glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(s.ambientColor));
  glUniform3f(p.Uniform("uSky"), s.skyColor.r, s.skyColor.g, s.skyColor.b);
  // Both distances are sent as 0 when fog is off.
  glUniform2f(p.Uniform("uFog"), s.fog ? s.fogStart : 0.f, s.fog ? s.fogEnd : 0.f);
  glUniformMatrix4fv(p.Uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(frame_.lightViewProjection));
  glUniform1f(p.Uniform("uShadowFar"), frame_.shadowFar);
  glUniform1f(p.Uniform("uShadowStrength"), shadowsThisFrame_ ? frame_.shadowStrength : 0.f);
  // With movers the frame's map holds every caster; without, the settled map is read as it is.
  const bool movers = !frame_.casters.empty();
  const int mapSize = movers ? FrameGatherer::kShadowMapSize : FrameGatherer::kSettledMapSize;
  glUniform2f(p.Uniform("uShadowTexel"), 1.f / float(mapSize), frame_.shadowTexelWorld);
  glUniformMatrix4fv(p.Uniform("uShadowLookup"), 1, GL_FALSE,
                     glm::value_ptr(movers ? frame_.lightViewProjection : frame_.settledLightViewProjection));
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, movers ? shadowMap_ : settledMap_);
  glActiveTexture(GL_TEXTURE0);
  // Meshes without colours read this constant (their colour array is off).
  glVertexAttrib4f(shaders::kMeshColor, 1, 1, 1, 1);
}

void Renderer::DrawMeshes(size_t first, const std::vector<MeshInstance>& list, bool transparent) {
  if (list.empty()) return;
  meshProgram_.Use();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  if (transparent) {
    glEnable(GL_BLEND);
    // Transparent surfaces are tested against the opaque depth but write none, so they don't hide
    // one another or the particles drawn later.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  DrawBatches(first, list);
  stats_.meshInstances += int(list.size());
  glDepthMask(GL_TRUE);
}

// Draws runs of consecutive instances of one mesh with one instanced call;
// instance i of the run reads slot first + i of the instance buffer.
void Renderer::DrawBatches(size_t first, const std::vector<MeshInstance>& list) {
  for (size_t begin = 0; begin < list.size();) {
    const std::shared_ptr<const Mesh>& mesh = list[begin].renderer->mesh;
    // Only neighbours are joined, hence the lists grouped by mesh: A A B takes two calls, A B A
    // takes three.
    size_t end = begin + 1;
    while (end < list.size() && list[end].renderer->mesh == mesh) ++end;
    // Before the binds below, because an upload changes the bound vertex array and buffer. The
    // pointer is used only until the next Get.
    const GpuMesh* gpu = meshes_.Get(mesh);
    if (gpu->drawable) {
      glBindVertexArray(gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      // The draw call always starts at instance 0, so the attribute pointers are moved to the
      // run's first slot instead. At 96 bytes per instance, first 7 and begin 2 give byte 864.
      const size_t base = (first + begin) * sizeof(Instance);
      const GLsizei stride = sizeof(Instance);
      for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(shaders::kMeshModel0 + i, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + i * 16));
      glVertexAttribPointer(shaders::kMeshInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + 64));
      glVertexAttribPointer(shaders::kMeshParams, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + 80));
      glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(end - begin));
      ++stats_.drawCalls;
    }
    begin = end;
  }
}

// Collects the particles of all gathered systems into one list, so that squares from different
// systems blend in the right order, and draws them with one call.
void Renderer::DrawParticles() {
  particles_.clear();
  particleOrder_.clear();
  for (const ParticleSystem* system : frame_.particleSystems)
    for (const Particle& p : system->particles()) {
      const float depth = glm::dot(p.position - frame_.cameraPosition, frame_.cameraForward);
      // A particle slightly behind the camera plane may still reach in front of it: at size 0.5,
      // depth -0.4 is kept and -0.6 dropped. Fully faded ones are skipped too.
      if (depth < -p.size || p.color.a <= 0) continue;
      particleOrder_.push_back({depth, uint32_t(particles_.size())});
      particles_.push_back(
          {{p.position.x, p.position.y, p.position.z, p.size}, {p.color.r, p.color.g, p.color.b, p.color.a}});
    }
  if (particles_.empty()) return;
  // Farthest first. std::sort does not keep equal elements in order, so the index breaks ties and
  // stops particles at equal depth from swapping between frames.
  std::sort(particleOrder_.begin(), particleOrder_.end(), [](const SortedParticle& a, const SortedParticle& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
  });
  particleSorted_.clear();
  for (const SortedParticle& s : particleOrder_) particleSorted_.push_back(particles_[s.index]);

  const size_t bytes = particleSorted_.size() * sizeof(ParticleInstance);
  Grow(particleBuffer_, GL_ARRAY_BUFFER, bytes, particleCapacity_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), particleSorted_.data());

  const GlProgram& p = particleProgram_;
  p.Use();
  const RenderSettings& s = frame_.settings;
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(frame_.viewProjection));
  glUniform3fv(p.Uniform("uCameraRight"), 1, glm::value_ptr(frame_.cameraRight));
  glUniform3fv(p.Uniform("uCameraUp"), 1, glm::value_ptr(frame_.cameraUp));
  glUniform3fv(p.Uniform("uCameraPosition"), 1, glm::value_ptr(frame_.cameraPosition));
  glUniform3f(p.Uniform("uSky"), s.skyColor.r, s.skyColor.g, s.skyColor.b);
  glUniform2f(p.Uniform("uFog"), s.fog ? s.fogStart : 0.f, s.fog ? s.fogEnd : 0.f);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(particleSorted_.size()));
  ++stats_.drawCalls;
  stats_.particles = int(particleSorted_.size());
  glDepthMask(GL_TRUE);
}

// Rebuilds the frame's quads in draw order: labels, world canvases, then screen canvases. Without
// a camera only the last are added.
void Renderer::BuildQuads(Scene& scene) {
  quads_.Clear();
  if (frame_.hasCamera)
    for (WorldText* label : frame_.worldTexts) {
      const Transform& t = label->transform();
      glm::mat4 model = t.localToWorldMatrix();
      if (label->faceCamera)
        model = glm::translate(glm::mat4(1), t.position()) * frame_.cameraRotation *
                glm::scale(glm::mat4(1), t.lossyScale());
      quads_.AddGlyphs(label->Glyphs(), model, label->color);
    }
  if (UISystem* ui = scene.FindSystem<UISystem>()) {
    const auto lists = ui->DrawLists();
    if (frame_.hasCamera)
      for (const UIDrawList& list : lists)
        if (list.worldSpace) quads_.AddList(list);
    for (const UIDrawList& list : lists)
      if (!list.worldSpace) quads_.AddList(list);
  }
  const uint32_t count = quads_.quadCount();
  stats_.quads = int(count);
  if (count == 0) return;

  glBindVertexArray(quadVao_);
  const size_t bytes = quads_.vertices().size() * sizeof(QuadVertex);
  Grow(quadBuffer_, GL_ARRAY_BUFFER, bytes, quadCapacity_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), quads_.vertices().data());
  // The index pattern never depends on the quads' contents, so it is rebuilt only when more quads
  // are needed than it covers. Quad 1 gets 4, 5, 6, 4, 6, 7.
  if (count > quadIndexQuads_) {
    quadIndexQuads_ = std::max(count, quadIndexQuads_ * 2);
    quadIndexScratch_.clear();
    for (uint32_t q = 0; q < quadIndexQuads_; ++q)
      quadIndexScratch_.insert(quadIndexScratch_.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    // The element buffer is part of the vertex array's state: bound with it above.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndexScratch_.size() * sizeof(uint32_t)),
                 quadIndexScratch_.data(), GL_STATIC_DRAW);
  }
}

// Draws either the world runs or the screen runs from the vertices BuildQuads uploaded. World
// quads go through the camera and are hidden by nearer meshes; screen quads ignore depth and land
// on top.
void Renderer::DrawQuads(bool worldRuns) {
  if (quads_.quadCount() == 0) return;
  const GlProgram& p = quadProgram_;
  p.Use();
  const glm::mat4 transform =
      worldRuns ? frame_.viewProjection : glm::ortho(0.f, float(width_), 0.f, float(height_), -1.f, 1.f);
  glUniformMatrix4fv(p.Uniform("uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  if (worldRuns)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glBindVertexArray(quadVao_);
  for (const QuadRun& run : quads_.runs()) {
    if (run.world != worldRuns || run.quadCount == 0) continue;
    if (run.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounded outwards so partly covered pixels stay visible: x 10.4 with width 5.2 ends at
      // 15.6, giving pixels 10 to 16, a width of 6.
      const GLint x = GLint(std::floor(run.clip.x)), y = GLint(std::floor(run.clip.y));
      const GLint x1 = GLint(std::ceil(run.clip.x + run.clip.width)),
                  y1 = GLint(std::ceil(run.clip.y + run.clip.height));
      glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Six indices per quad, so a run starting at quad 3 begins at index 18, byte 72.
    glDrawElements(GL_TRIANGLES, GLsizei(run.quadCount * 6), GL_UNSIGNED_INT,
                   Offset(size_t(run.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

// Copies the last rendered picture to the CPU, top row first as WritePng expects. Returns false
// before the first Render has made a target.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!target_) return false;
  const size_t row = size_t(width_) * 4;
  rgba.resize(row * size_t(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's first row is the bottom one; images start at the top.
  std::vector<uint8_t> swap(row);
  // Swaps rows from both ends towards the middle; with 5 rows, 0 and 4, then 1 and 3, while row 2
  // stays.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(height_ - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  // The saved image is made fully opaque, whatever alpha blending left in the target.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

// Copies the target to the window's framebuffer, stretching it with linear filtering when the
// sizes differ. Leaves the window's framebuffer bound.
void Renderer::Present(int width, int height) const {
  if (!target_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A scissor rectangle would also clip the blit.
  glDisable(GL_SCISSOR_TEST);
  const bool same = width == width_ && height == height_;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace platform
