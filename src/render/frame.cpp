#include "render/frame.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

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

  if (out.hasCamera)
    for (const Transform* root : scene.roots()) Walk(*root, out);
  if (out.shadows) FitShadow(out);
  SortLists(out);
  if (frames_ % 600 == 0) DropStaleBounds();
}

void FrameGatherer::Walk(const Transform& t, FrameData& out) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy() || go.IsDestroying()) return;
  for (const auto& c : go.components()) {
    if (!c->enabled() || c->IsDestroying()) continue;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
      Visit(*r, out);
    } else if (auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
      if (p->particleCount() > 0) out.particleSystems.push_back(p);
    } else if (auto* w = dynamic_cast<WorldText*>(c.get())) {
      if (!w->text().empty()) out.worldTexts.push_back(w);
    }
  }
  for (const Transform* child : t.children()) Walk(*child, out);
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

void FrameGatherer::Visit(const MeshRenderer& r, FrameData& out) {
  if (!r.mesh) return;
  const Bounds& b = LocalBounds(r.mesh);
  if (!b.drawable) return;
  const Material& m = r.material;
  if (m.color.a <= 0) return;  // fully faded: nothing to see, nothing to shade

  MeshInstance inst;
  inst.renderer = &r;
  inst.model = r.transform().localToWorldMatrix();
  inst.color = m.color;
  inst.emission = std::clamp(m.emission, 0.f, 1.f);
  inst.unlit = m.unlit;
  inst.center = glm::vec3(inst.model * glm::vec4(b.center, 1));
  inst.radius = b.radius * MaxAxisScale(inst.model);
  inst.depth = glm::dot(inst.center - out.cameraPosition, out.cameraForward);

  const bool transparent = m.color.a < 1;
  if (out.shadows && m.castShadows && !transparent) candidates_.push_back(inst);
  if (!SphereInside(frustum_, inst.center, inst.radius)) return;
  (transparent ? out.transparent : out.opaque).push_back(inst);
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

  float zNear = c.z - radius, zFar = c.z + radius;
  for (const MeshInstance& inst : candidates_) {
    const glm::vec3 lc = glm::vec3(lightView * glm::vec4(inst.center, 1));
    if (std::abs(lc.x - c.x) > radius + inst.radius || std::abs(lc.y - c.y) > radius + inst.radius) continue;
    if (lc.z - inst.radius > zFar) continue;  // wholly beyond the lit slice: shades nothing shown
    zNear = std::min(zNear, lc.z - inst.radius);
    out.casters.push_back(inst);
  }
  const glm::mat4 lightProj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, zNear, zFar);
  out.lightViewProjection = lightProj * lightView;
  out.shadowTexelWorld = texel;
}

void FrameGatherer::SortLists(FrameData& out) {
  auto byMesh = [](const MeshInstance& a, const MeshInstance& b) {
    return a.renderer->mesh.get() < b.renderer->mesh.get();
  };
  std::sort(out.opaque.begin(), out.opaque.end(), byMesh);
  std::sort(out.casters.begin(), out.casters.end(), byMesh);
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
