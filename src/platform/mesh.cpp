/*
 * Registers enabled mesh renderers in reusable slots, edits triangle meshes and builds the
 * primitive shapes. Triangles wind clockwise seen from outside, so cross(b - a, c - a) points
 * outward, and the normal calculations here rely on that. The builders lay down positions and
 * indices, most of them letting OrientedTriangle choose the winding and MakeFlat set the final
 * normals. The primitives are built once per size and shared as const meshes, while each rock is a
 * new mesh its caller may change.
 */
#include "platform/mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <tuple>

namespace platform {

// ------------------------------------------------------------ renderers --

void MeshRenderer::OnEnable() {
  Component::OnEnable();
  scene().GetSystem<MeshRenderers>().Add(this);
}

void MeshRenderer::OnDisable() {
  Component::OnDisable();
  // Uses FindSystem because the scene may have no registry, in which case there is no slot to give
  // back.
  if (MeshRenderers* registry = scene().FindSystem<MeshRenderers>()) registry->Remove(this);
}

// Takes the most recently freed slot, or grows the array when none is free. The renderer keeps its
// slot number, so Remove finds it without a search.
void MeshRenderers::Add(MeshRenderer* renderer) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].renderer = renderer;
  renderer->slot_ = slot;
}

void MeshRenderers::Remove(MeshRenderer* renderer) {
  const uint32_t slot = renderer->slot_;
  // A renderer that is not in its recorded slot is ignored. Without this a second Remove would put
  // the slot on the free list twice, and two renderers would later share it.
  if (slot >= slots_.size() || slots_[slot].renderer != renderer) return;
  slots_[slot].renderer = nullptr;
  // The generation goes up on each release, so the slot's next occupant can be told from this one.
  ++slots_[slot].generation;
  free_.push_back(slot);
}

// --------------------------------------------------------------- meshes --

glm::vec3 Mesh::BoundsMin() const {
  if (positions.empty()) return {0, 0, 0};
  // Starts from a real vertex, not from zero, so a mesh lying away from the origin doesn't have
  // the origin pulled into its bounds.
  glm::vec3 m = positions[0];
  for (auto& p : positions) m = glm::min(m, p);
  return m;
}

glm::vec3 Mesh::BoundsMax() const {
  if (positions.empty()) return {0, 0, 0};
  glm::vec3 m = positions[0];
  for (auto& p : positions) m = glm::max(m, p);
  return m;
}

// Gives each triangle three vertices of its own, all carrying the face normal, so no edge is
// smoothed. The vertex count becomes the index count: a cube of 24 vertices and 36 indices ends
// with 36 of each. Colours, when present, must cover every indexed vertex.
void Mesh::MakeFlat() {
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec4> col;
  std::vector<uint32_t> idx;
  pos.reserve(indices.size());
  // Written as i + 2 < size so that an empty list can't underflow; one or two leftover indices are
  // dropped.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    // Clockwise winding seen from outside in a left-handed frame.
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // A triangle with almost no area has no usable direction, so it gets straight up instead of a
    // division by zero.
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    for (int k = 0; k < 3; ++k) {
      pos.push_back(positions[indices[i + k]]);
      nrm.push_back(n);
      if (!colors.empty()) col.push_back(colors[indices[i + k]]);
      // No vertex is shared any more, so the indices simply count 0, 1, 2 and so on.
      idx.push_back(uint32_t(idx.size()));
    }
  }
  positions.swap(pos);
  normals.swap(nrm);
  colors.swap(col);
  indices.swap(idx);
  ++version;
}

// Smooths normals across shared vertices by summing the normals of the triangles that use each
// one. Vertices that MakeFlat has split no longer share anything, so they come out flat again.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    glm::vec3 n = glm::cross(b - a, c - a);
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // faces pull the shared normal further their way.
    for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
  ++version;
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform, const glm::vec4& color) {
  const uint32_t base = uint32_t(positions.size());
  // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, which
  // the plain matrix would not. It needs a transform that can be inverted, so no axis may be
  // scaled to zero.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // Every appended vertex gets a colour, so vertices already here without one are first filled
  // with white. Otherwise the new colours would line up with the wrong vertices.
  const bool hadColors = !colors.empty() || positions.empty();
  if (!hadColors) colors.assign(positions.size(), glm::vec4(1));
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1)));
    glm::vec3 n = i < other.normals.size() ? other.normals[i] : glm::vec3(0, 1, 0);
    normals.push_back(glm::normalize(normalMatrix * n));
    glm::vec4 c = i < other.colors.size() ? other.colors[i] : glm::vec4(1);
    colors.push_back(c * color);
  }
  // The other mesh counts its vertices from 0; with 24 already here, its index 5 becomes 29.
  for (uint32_t ix : other.indices) indices.push_back(base + ix);
  ++version;
}

namespace {
using MeshPtr = std::shared_ptr<Mesh>;

// Splits the corners a, b, c, d along the a-c diagonal; with base 4 the indices are 4, 5, 6 and 4,
// 6, 7. The corners must come clockwise seen from the side n points to, as nothing here reorders
// them.
void Quad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  uint32_t base = uint32_t(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Triangle with clockwise winding seen from the side its normal points to.
void OrientedTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
  glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, outward) >= 0)
    m.indices.insert(m.indices.end(), {a, b, c});
  else
    m.indices.insert(m.indices.end(), {a, c, b});
}

MeshPtr BuildCube() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
  // Each face: corners ordered clockwise seen from outside.
  Quad(*m, p[0], p[3], p[2], p[1], {0, 0, -1});
  Quad(*m, p[5], p[6], p[7], p[4], {0, 0, 1});
  Quad(*m, p[4], p[7], p[3], p[0], {-1, 0, 0});
  Quad(*m, p[1], p[2], p[6], p[5], {1, 0, 0});
  Quad(*m, p[3], p[7], p[6], p[2], {0, 1, 0});
  Quad(*m, p[4], p[0], p[1], p[5], {0, -1, 0});
  return m;
}

MeshPtr BuildPlane() {
  auto m = std::make_shared<Mesh>();
  Quad(*m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
  return m;
}

// Makes (rings + 1) rows of (segments + 1) vertices. The last column repeats the first one's
// positions, and each pole is a whole row at one point. MakeFlat is not called, so the radial
// normals stay and the sphere shades smoothly.
MeshPtr BuildUVSphere(int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / float(rings);
    float phi = v * glm::pi<float>();
    for (int s = 0; s <= segments; ++s) {
      float u = float(s) / float(segments);
      float theta = u * glm::two_pi<float>();
      glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      m->positions.push_back(n * 0.5f);
      m->normals.push_back(n);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // b lies directly below a in the next row: with 8 segments a row holds 9 vertices, so r = 1,
      // s = 2 gives a = 11 and b = 20.
      uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
      // The centre is the origin, so the sum of two opposite corners points outward.
      glm::vec3 out = m->positions[a] + m->positions[b + 1];
      OrientedTriangle(*m, a, b, a + 1, out);
      OrientedTriangle(*m, a + 1, b, b + 1, out);
    }
  return m;
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each face into four per
// subdivision: one pass gives 80 faces on 42 points, which MakeFlat turns into 240 vertices.
MeshPtr BuildIcoSphere(int subdivisions) {
  auto m = std::make_shared<Mesh>();
  const float t = (1.f + std::sqrt(5.f)) / 2.f;
  std::vector<glm::vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  std::vector<glm::uvec3> f = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
    auto middle = [&](uint32_t a, uint32_t b) {
      // Sorting the pair lets both faces along an edge find the same midpoint, whichever way each
      // one runs it.
      auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalising pushes the midpoint out to the unit sphere; left on the edge, subdividing
      // would add faces but no roundness.
      v.push_back(glm::normalize(v[a] + v[b]));
      return mid[key] = uint32_t(v.size() - 1);
    };
    std::vector<glm::uvec3> nf;
    for (auto& tri : f) {
      uint32_t a = middle(tri.x, tri.y), b = middle(tri.y, tri.z), c = middle(tri.z, tri.x);
      nf.insert(nf.end(), {{tri.x, a, c}, {tri.y, b, a}, {tri.z, c, b}, {a, b, c}});
    }
    f.swap(nf);
  }
  for (auto& p : v) {
    m->positions.push_back(p * 0.5f);
    m->normals.push_back(p);
  }
  for (auto& tri : f) OrientedTriangle(*m, tri.x, tri.y, tri.z, v[tri.x] + v[tri.y] + v[tri.z]);
  m->MakeFlat();
  return m;
}

// A solid of revolution around Y from rings of (radius, y); flat caps where the radius is non-zero.
MeshPtr BuildLathe(const std::vector<glm::vec2>& profile, int segments, bool caps) {
  auto m = std::make_shared<Mesh>();
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      float a0 = glm::two_pi<float>() * float(s) / float(segments);
      float a1 = glm::two_pi<float>() * float(s + 1) / float(segments);
      auto at = [&](size_t ring, float a) {
        return glm::vec3(profile[ring].x * std::cos(a), profile[ring].y, profile[ring].x * std::sin(a));
      };
      uint32_t base = uint32_t(m->positions.size());
      glm::vec3 p[4] = {at(r, a0), at(r, a1), at(r + 1, a1), at(r + 1, a0)};
      for (auto& q : p) {
        m->positions.push_back(q);
        // A placeholder that keeps the arrays equal in length; MakeFlat replaces it.
        m->normals.push_back(glm::vec3(0, 1, 0));
      }
      float amid = (a0 + a1) / 2;
      glm::vec3 out(std::cos(amid), 0, std::sin(amid));
      OrientedTriangle(*m, base, base + 1, base + 2, out);
      OrientedTriangle(*m, base, base + 2, base + 3, out);
    }
  }
  if (caps) {
    // The first ring is capped facing down and the last facing up, so a capped profile must run
    // from bottom to top. A ring of radius 0 is already closed.
    for (size_t ring : {size_t(0), profile.size() - 1}) {
      if (profile[ring].x <= 0) continue;
      glm::vec3 out(0, ring == 0 ? -1.f : 1.f, 0);
      uint32_t centre = uint32_t(m->positions.size());
      m->positions.push_back({0, profile[ring].y, 0});
      m->normals.push_back(out);
      for (int s = 0; s < segments; ++s) {
        float a = glm::two_pi<float>() * float(s) / float(segments);
        m->positions.push_back({profile[ring].x * std::cos(a), profile[ring].y, profile[ring].x * std::sin(a)});
        m->normals.push_back(out);
      }
      for (int s = 0; s < segments; ++s)
        OrientedTriangle(*m, centre, centre + 1 + s, centre + 1 + (s + 1) % segments, out);
    }
  }
  m->MakeFlat();
  return m;
}

std::shared_ptr<const Mesh> BuildCapsule(int segments, int rings) {
  std::vector<glm::vec2> profile;
  // Angles run from -90 to 0 degrees around a centre at y = -0.5. The top half mirrors this, and
  // the band between the two halves becomes the straight side, for a height of 2 and a radius of
  // 0.5.
  for (int i = 0; i <= rings; ++i) {  // bottom hemisphere
    float a = -glm::half_pi<float>() + glm::half_pi<float>() * float(i) / float(rings);
    profile.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i <= rings; ++i) {  // top hemisphere
    float a = glm::half_pi<float>() * float(i) / float(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  // The cosine of a float half pi is not exactly 0, so the tips are set to close to a point.
  profile.front().x = 0;
  profile.back().x = 0;
  return BuildLathe(profile, segments, false);
}

// The built-in shapes are immutable, so every caller of one size shares one
// mesh: a spawn that asks for a sphere allocates nothing, and the renderer
// holds one GPU copy.
template <class Build>
std::shared_ptr<const Mesh> Shared(char kind, int a, int b, Build&& build) {
  // Each caller passes its own lambda type, so each shape has its own lock and map. The lock is
  // held through the build: a second thread asking for the same size waits and gets the same mesh.
  static std::mutex lock;
  static std::map<std::tuple<char, int, int>, std::shared_ptr<const Mesh>> made;
  const std::lock_guard<std::mutex> guard(lock);
  std::shared_ptr<const Mesh>& m = made[{kind, a, b}];
  if (!m) m = build();
  return m;
}
}  // namespace

std::shared_ptr<const Mesh> Meshes::Cube() {
  static auto m = BuildCube();
  return m;
}
std::shared_ptr<const Mesh> Meshes::Plane() {
  static auto m = BuildPlane();
  return m;
}
std::shared_ptr<const Mesh> Meshes::UVSphere(int segments, int rings) {
  return Shared('u', segments, rings, [&] { return BuildUVSphere(segments, rings); });
}
std::shared_ptr<const Mesh> Meshes::IcoSphere(int subdivisions) {
  return Shared('i', subdivisions, 0, [&] { return BuildIcoSphere(subdivisions); });
}
std::shared_ptr<const Mesh> Meshes::Cylinder(int segments) {
  return Shared('y', segments, 0, [&] { return BuildLathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, segments, true); });
}
// The base sits at y = 0 and the tip at y = 1, unlike the cylinder, which is centred on the
// origin.
std::shared_ptr<const Mesh> Meshes::Cone(int segments) {
  return Shared('o', segments, 0, [&] { return BuildLathe({{0.5f, 0}, {0, 1}}, segments, true); });
}
std::shared_ptr<const Mesh> Meshes::Capsule(int segments, int rings) {
  return Shared('c', segments, rings, [&] { return BuildCapsule(segments, rings); });
}
// The same seed and roughness give the same rock, because factors are drawn in vertex order from a
// generator seeded here.
std::shared_ptr<Mesh> Meshes::Rock(uint32_t seed, float roughness) {
  auto base = BuildIcoSphere(1);
  // Displace the shared vertices consistently: same position, same offset.
  std::mt19937 rng(seed);
  // Roughness 0.2 scales each point by 0.8 to 1.1, so dents go deeper than bumps.
  std::uniform_real_distribution<float> d(1.f - roughness, 1.f + roughness * 0.5f);
  std::map<std::tuple<int, int, int>, float> offset;
  auto key = [](glm::vec3 p) {
    // Flat shading left several copies of each corner. Rounding to thousandths gives them one key,
    // and so one factor; separate factors would tear the surface open.
    return std::make_tuple(int(std::round(p.x * 1000)), int(std::round(p.y * 1000)), int(std::round(p.z * 1000)));
  };
  auto m = std::make_shared<Mesh>(*base);
  for (auto& p : m->positions) {
    // The key is taken before the point moves, while its copies still coincide.
    auto k = key(p);
    auto it = offset.find(k);
    float f = it != offset.end() ? it->second : (offset[k] = d(rng));
    p *= f;
    p.y *= 0.8f;
  }
  // The copied normals still describe the sphere, so they are rebuilt from the moved points.
  m->MakeFlat();
  return m;
}

}  // namespace platform
