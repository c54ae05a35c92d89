#include "render/frame.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Frustum planes of a clip matrix (GL depth -1..1), normalised, pointing inwards.
void ExtractPlanes(const glm::mat4& m, std::vector<glm::vec4>& planes) {
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes.clear();
  for (const glm::vec4& p : {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2}) {
    const float len = glm::length(glm::vec3(p));
    planes.push_back(len > 0 ? p / len : p);
  }
}

bool SphereInside(const std::vector<glm::vec4>& planes, const glm::vec3& c, float r) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

float MaxAxisScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

glm::vec3 LightUp(const glm::vec3& dir) { return std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0); }

}  // namespace

void FrameGatherer::Gather(Scene& scene, int width, int height, FrameData& out) {
  ++frames_;
  out.width = std::max(1, width);
  out.height = std::max(1, height);
  out.settings = RenderSettings::Of(scene);
  out.opaque.clear();
  out.transparent.clear();
  out.casters.clear();
  out.particleSystems.clear();
  out.worldTexts.clear();
  candidates_.clear();

  const Camera* camera = Camera::main(scene);
  out.hasCamera = camera != nullptr;
  if (camera) {
    const Transform& t = camera->transform();
    out.view = camera->ViewMatrix();
    out.projection = camera->ProjectionMatrix();
    out.viewProjection = out.projection * out.view;
    out.cameraPosition = t.position();
    out.cameraForward = t.forward();
    out.cameraRight = t.right();
    out.cameraUp = t.up();
    out.cameraRotation = glm::mat4_cast(t.rotation());
    ExtractPlanes(out.viewProjection, frustum_);
  }

  const DirectionalLight* sun = DirectionalLight::main(scene);
  out.hasSun = sun != nullptr;
  out.shadows = false;
  if (sun) {
    const glm::vec3 d = sun->direction();
    out.sunDirection = glm::length(d) > 0 ? glm::normalize(d) : glm::vec3(0, -1, 0);
    out.sunColor = sun->color * std::max(0.f, sun->intensity);
    out.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
    out.shadows = sun->shadows && out.hasCamera && out.shadowStrength > 0 && out.settings.shadowDistance > 0;
  }

  settledDirty_ = false;
  if (!out.shadows) settledValid_ = false;
  out.settledRedraw = false;
  out.settledCasters.clear();
  out.moverRect = {1, 1, 0, 0};
  if (out.hasCamera) {
    GatherRenderers(scene, out);
    if (const auto* particles = scene.FindSystem<ParticleSimulation>())
      for (const ParticleSystem* p : particles->systems())
        if (p->isActiveAndEnabled() && p->particleCount() > 0) out.particleSystems.push_back(p);
    if (const UISystem* ui = scene.FindSystem<UISystem>())
      for (WorldText* w : ui->WorldTexts())
        if (!w->text().empty()) out.worldTexts.push_back(w);
  }
  if (out.shadows) FitShadow(out);
  out.settledShadows = out.shadows && settledValid_ && settledCount_ > 0;
  out.settledLightViewProjection = settledLightViewProjection_;
  out.settledCount = out.settledShadows ? settledCount_ : 0;
  SortLists(out);
  if (frames_ % 600 == 0) DropStaleBounds();
}

void FrameGatherer::GatherRenderers(Scene& scene, FrameData& out) {
  const MeshRenderers* registry = scene.FindSystem<MeshRenderers>();
  if (!registry) return;
  if (registry->serial() != registrySerial_) {  // another scene: nothing of the old one is known
    registrySerial_ = registry->serial();
    tracks_.clear();
    settledValid_ = false;
  }
  const auto& slots = registry->slots();
  if (tracks_.size() < slots.size()) tracks_.resize(slots.size());
  for (uint32_t i = 0; i < slots.size(); ++i) {
    const MeshRenderers::Slot& slot = slots[i];
    Track& track = tracks_[i];
    if (!slot.renderer || track.generation != slot.generation) {  // left, or another renderer took the slot
      Unsettle(track);
      track = Track{};
      track.generation = slot.generation;
    }
    if (slot.renderer) Visit(*slot.renderer, i, track, out);
  }
}

const FrameGatherer::Bounds& FrameGatherer::LocalBounds(const std::shared_ptr<const Mesh>& mesh) {
  Bounds& b = bounds_[mesh.get()];
  if (!b.owner.expired() && b.version == mesh->version) return b;
  b.owner = mesh;
  b.version = mesh->version;
  b.drawable = mesh->indices.size() >= 3 && !mesh->positions.empty();
  const glm::vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
  b.center = (lo + hi) * 0.5f;
  b.radius = glm::length(hi - lo) * 0.5f;
  return b;
}

void FrameGatherer::Visit(const MeshRenderer& r, uint32_t slot, Track& track, FrameData& out) {
  const Bounds* b = r.mesh ? &LocalBounds(r.mesh) : nullptr;
  const Material& m = r.material;
  if (!b || !b->drawable || m.color.a <= 0) {  // fully faded: nothing to see, nothing to shade
    Unsettle(track);
    return;
  }

  MeshInstance inst;
  inst.renderer = &r;
  inst.model = r.transform().localToWorldMatrix();
  inst.color = m.color;
  inst.emission = std::clamp(m.emission, 0.f, 1.f);
  inst.unlit = m.unlit;
  inst.center = glm::vec3(inst.model * glm::vec4(b->center, 1));
  inst.radius = b->radius * MaxAxisScale(inst.model);
  inst.depth = glm::dot(inst.center - out.cameraPosition, out.cameraForward);
  inst.slot = slot;

  const bool transparent = m.color.a < 1;
  if (out.shadows && m.castShadows && !transparent) {
    Follow(track, r, inst.model);
    candidates_.push_back(inst);
  } else {
    Unsettle(track);
  }
  if (!SphereInside(frustum_, inst.center, inst.radius)) return;
  (transparent ? out.transparent : out.opaque).push_back(inst);
}

// Counts the frames a caster keeps its matrix and mesh; any change starts the count again.
void FrameGatherer::Follow(Track& track, const MeshRenderer& r, const glm::mat4& model) {
  const std::weak_ptr<const Mesh>& seen = track.mesh;
  const bool sameMesh = !seen.owner_before(r.mesh) && !r.mesh.owner_before(seen) && !seen.expired() &&
                        track.meshVersion == r.mesh->version;
  if (sameMesh && std::memcmp(&track.model, &model, sizeof(model)) == 0) {
    if (track.stillFrames < kSettleFrames && settling_) ++track.stillFrames;
    return;
  }
  Unsettle(track);
  track.mesh = r.mesh;
  track.meshVersion = r.mesh->version;
  track.model = model;
}

void FrameGatherer::Unsettle(Track& track) {
  track.stillFrames = 0;
  if (!track.settled) return;
  track.settled = false;
  settledDirty_ = true;  // its depth is still in the settled map
}

// Fits the sun's orthographic box around the sphere enclosing the part of the
// camera's frustum shadows are shown in. A sphere keeps the box size steady
// while the camera turns, and snapping the box to whole texels keeps shadow
// edges from crawling while it moves.
void FrameGatherer::FitShadow(FrameData& out) {
  const float nearD = 0;
  const float farD = out.settings.shadowDistance;
  // Corners of the slice [nearD, farD] in camera space, from the inverse projection.
  const glm::mat4 invProj = glm::inverse(out.projection);
  float radius = 0;
  glm::vec3 corners[8];
  int k = 0;
  for (float ndcZ : {-1.f, 1.f})
    for (float x : {-1.f, 1.f})
      for (float y : {-1.f, 1.f}) {
        glm::vec4 p = invProj * glm::vec4(x, y, ndcZ, 1);
        corners[k++] = glm::vec3(p) / p.w;
      }
  // Rays from the near corners through the far corners, cut at the slice's depths.
  glm::vec3 slice[8];
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 a = corners[i], b = corners[i + 4];
    const float dz = b.z - a.z;
    auto at = [&](float z) { return std::abs(dz) > 1e-6f ? a + (b - a) * ((z - a.z) / dz) : a; };
    slice[i] = at(std::max(nearD, a.z));
    slice[i + 4] = at(std::min(farD, b.z));
  }
  glm::vec3 center(0);
  for (const glm::vec3& p : slice) center += p;
  center /= 8.f;
  // Symmetric about the view axis: centre on it so the radius does not depend on rotation.
  center.x = 0;
  center.y = 0;
  for (const glm::vec3& p : slice) radius = std::max(radius, glm::length(p - center));
  radius = std::max(radius, 0.01f);

  const glm::mat4 camToWorld = glm::inverse(out.view);
  const glm::vec3 worldCenter = glm::vec3(camToWorld * glm::vec4(center, 1));
  const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), out.sunDirection, LightUp(out.sunDirection));

  const float texel = 2 * radius / float(kShadowMapSize);
  glm::vec3 c = glm::vec3(lightView * glm::vec4(worldCenter, 1));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;

  // The settled map: the same view and texel grid, kSettledMargin texels wider
  // on every side (and as much deeper), centred where the frame's box was
  // when it was last placed.
  const float margin = float(kSettledMargin) * texel;
  const float slack = margin + 0.5f * texel;  // the centres differ by whole texels
  const glm::vec3& sc = settledCenter_;
  if (!settledValid_ || settledSun_ != out.sunDirection || settledTexel_ != texel || std::abs(c.x - sc.x) > slack ||
      std::abs(c.y - sc.y) > slack || std::abs(c.z - sc.z) > margin) {
    settledValid_ = true;
    settledSun_ = out.sunDirection;
    settledTexel_ = texel;
    settledCenter_ = c;
    settledDirty_ = true;
  }
  const float reach = radius + margin;  // half the settled map's side, in light space
  const float settledFar = sc.z + reach;

  const float zFar = c.z + radius;
  float moverNear = c.z - radius;
  glm::vec2 moverMin(1e30f), moverMax(-1e30f);
  settledNow_.clear();
  for (uint32_t i = 0; i < candidates_.size(); ++i) {
    const MeshInstance& inst = candidates_[i];
    const glm::vec3 lc = glm::vec3(lightView * glm::vec4(inst.center, 1));
    Track& track = tracks_[inst.slot];
    if (track.stillFrames >= kSettleFrames) {
      // The frame's box lies inside the settled one: a settled caster outside
      // the latter shades nothing shown.
      if (std::abs(lc.x - sc.x) > reach + inst.radius || std::abs(lc.y - sc.y) > reach + inst.radius ||
          lc.z - inst.radius > settledFar)
        continue;
      if (!track.settled) settledDirty_ = true;  // it joins the map
      settledNow_.push_back(i);
      continue;
    }
    if (std::abs(lc.x - c.x) > radius + inst.radius || std::abs(lc.y - c.y) > radius + inst.radius) continue;
    if (lc.z - inst.radius > zFar) continue;  // wholly beyond the lit slice: shades nothing shown
    moverNear = std::min(moverNear, lc.z - inst.radius);
    moverMin = glm::min(moverMin, glm::vec2(lc) - inst.radius);
    moverMax = glm::max(moverMax, glm::vec2(lc) + inst.radius);
    out.casters.push_back(inst);
  }
  // Both maps share one depth range, so the settled depth copied under the
  // movers is what drawing it there would give. A mover nearer the sun than
  // the range reaches widens it (the settled map is drawn again).
  if (moverNear < settledNear_) settledDirty_ = true;
  if (settledDirty_) {
    for (Track& track : tracks_) track.settled = false;
    settledNear_ = std::min(sc.z - reach, moverNear);
    for (uint32_t i : settledNow_) {
      const MeshInstance& inst = candidates_[i];
      tracks_[inst.slot].settled = true;
      const glm::vec3 lc = glm::vec3(lightView * glm::vec4(inst.center, 1));
      settledNear_ = std::min(settledNear_, lc.z - inst.radius);
      out.settledCasters.push_back(inst);
    }
    settledCount_ = out.settledCasters.size();
    settledLightViewProjection_ =
        glm::orthoLH_NO(sc.x - reach, sc.x + reach, sc.y - reach, sc.y + reach, settledNear_, settledFar) * lightView;
    out.settledRedraw = true;
  }
  const glm::mat4 lightProj =
      glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, settledNear_, settledFar);
  out.lightViewProjection = lightProj * lightView;
  out.shadowFar = (zFar - settledNear_) / (settledFar - settledNear_);
  out.shadowTexelWorld = texel;
  out.settledOffset = glm::ivec2(glm::round((glm::vec2(c) - glm::vec2(sc)) / texel)) + kSettledMargin;
  if (!out.casters.empty()) {
    const glm::vec2 origin(c.x - radius, c.y - radius);
    const glm::vec2 lo = glm::clamp((moverMin - origin) / (2 * radius), 0.f, 1.f);
    const glm::vec2 hi = glm::clamp((moverMax - origin) / (2 * radius), 0.f, 1.f);
    out.moverRect = {lo.x, lo.y, hi.x, hi.y};
  }
}

void FrameGatherer::SortLists(FrameData& out) {
  auto byMesh = [](const MeshInstance& a, const MeshInstance& b) {
    return a.renderer->mesh.get() < b.renderer->mesh.get();
  };
  std::sort(out.opaque.begin(), out.opaque.end(), byMesh);
  std::sort(out.casters.begin(), out.casters.end(), byMesh);
  std::sort(out.settledCasters.begin(), out.settledCasters.end(), byMesh);
  // std::sort, not stable_sort: the latter takes a scratch buffer every call.
  std::sort(out.transparent.begin(), out.transparent.end(), [](const MeshInstance& a, const MeshInstance& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.renderer < b.renderer;
  });
}

void FrameGatherer::DropStaleBounds() {
  for (auto it = bounds_.begin(); it != bounds_.end();)
    it = it->second.owner.expired() ? bounds_.erase(it) : std::next(it);
}

}  // namespace platform
