#pragma once
// Meshes as data, and the component that shows one.
//
// A Mesh is plain geometry (positions, normals, optional vertex colours,
// triangle indices) shared between renderers through shared_ptr. The
// renderer draws every active MeshRenderer; physics builds convex hulls from
// the same positions. Primitives are centred at the origin, sized 1.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene.h"

namespace platform {

struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // one per position
  std::vector<glm::vec4> colors;   // empty, or one per position (multiplied with the material colour)
  std::vector<uint32_t> indices;   // triangles, clockwise seen from outside (left-handed)
  uint64_t version = 0;            // bump after editing so GPU copies refresh

  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
  // Splits shared vertices so every triangle has its own flat normal (the low-poly look).
  void MakeFlat();
  void RecalculateNormals();  // smooth normals from the triangles
  void Append(const Mesh& other, const glm::mat4& transform, const glm::vec4& color = {1, 1, 1, 1});
};

namespace Meshes {
std::shared_ptr<const Mesh> Cube();                                       // 1×1×1
std::shared_ptr<const Mesh> Plane();                                      // 1×1 in XZ, facing +Y
std::shared_ptr<const Mesh> UVSphere(int segments = 16, int rings = 10);  // diameter 1
std::shared_ptr<const Mesh> IcoSphere(int subdivisions = 1);              // diameter 1, faceted
std::shared_ptr<const Mesh> Cylinder(int segments = 16);                  // diameter 1, height 1
std::shared_ptr<const Mesh> Cone(int segments = 16);                      // base diameter 1, height 1, apex +Y
std::shared_ptr<const Mesh> Capsule(int segments = 16, int rings = 8);    // diameter 1, height 2 (along Y)
// A rough rock: an icosphere with its vertices pushed in and out by `seed`.
std::shared_ptr<Mesh> Rock(uint32_t seed, float roughness = 0.25f);
}  // namespace Meshes

struct Material {
  glm::vec4 color{1, 1, 1, 1};  // alpha < 1 draws transparent
  float emission = 0;           // 0..1: how much the colour ignores lighting
  bool castShadows = true;
  bool unlit = false;
};

// Shows a mesh at its object's transform. It is drawn while it is enabled on
// an active object: it joins the scene's MeshRenderers in OnEnable and leaves
// in OnDisable (deactivation and destruction included).
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> mesh, const glm::vec4& color) : mesh(std::move(mesh)) {
    material.color = color;
  }
  std::shared_ptr<const Mesh> mesh;
  Material material;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class MeshRenderers;
  uint32_t slot_ = 0;  // in MeshRenderers while enabled
};

// The enabled mesh renderers of one scene, so the renderer reads a list
// instead of walking the hierarchy every frame.
//
// Slots keep their index while a renderer is registered; a freed slot is
// reused by the next renderer to join, with its generation moved on. Someone
// keeping per-renderer data beside the slots (the renderer's shadow cache)
// tells a new occupant from the old one by the generation, and the serial
// tells one registry from another (a new scene's). Main thread only.
class MeshRenderers : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Meshes;
  explicit MeshRenderers(Scene& /*scene*/) : serial_(++nextSerial_) {}

  struct Slot {
    MeshRenderer* renderer = nullptr;  // null while free
    uint32_t generation = 0;           // moves on each time the slot is freed
  };
  const std::vector<Slot>& slots() const { return slots_; }  // free ones included
  size_t count() const { return slots_.size() - free_.size(); }
  uint64_t serial() const { return serial_; }

 private:
  friend class MeshRenderer;
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  uint64_t serial_;
  static inline uint64_t nextSerial_ = 0;
};

}  // namespace platform
