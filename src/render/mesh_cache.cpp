/*
 * Keeps one set of GPU buffers per mesh and refreshes it on demand. Get decides whether the stored
 * copy still matches the mesh and otherwise calls Upload, which checks the indices, interleaves
 * the vertices and records the attribute layout in a vertex array. Collect and the destructor
 * release the GL objects through Free.
 */
#include "render/mesh_cache.h"

#include <string>

#include "platform/log.h"
#include "render/shaders.h"

namespace platform {

MeshCache::~MeshCache() {
  for (auto& [mesh, entry] : entries_) Free(entry.gpu);
}

const GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
  auto [it, added] = entries_.try_emplace(mesh.get());
  Entry& e = it->second;
  // All three must hold: the entry existed, its mesh is still alive, and the version is unchanged.
  // Owner and version are stored before Upload, so a rejected mesh is not checked or logged again
  // until its version changes.
  if (!added && !e.owner.expired() && e.version == mesh->version) return &e.gpu;
  e.owner = mesh;
  e.version = mesh->version;
  Upload(*mesh, e.gpu);
  return &e.gpu;
}

size_t MeshCache::CpuBytes() const {
  size_t bytes = 0;
  for (const auto& [key, entry] : entries_)
    if (const std::shared_ptr<const Mesh> mesh = entry.owner.lock())
      bytes += mesh->positions.capacity() * sizeof(glm::vec3) + mesh->normals.capacity() * sizeof(glm::vec3) +
               mesh->colors.capacity() * sizeof(glm::vec4) + mesh->indices.capacity() * sizeof(uint32_t);
  return bytes;
}

void MeshCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    Free(it->second.gpu);
    it = entries_.erase(it);
  }
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
  ++uploads_;
  const size_t count = mesh.positions.size();
  // Cleared first, so the early returns below leave the mesh undrawn even when an older copy had
  // been drawable.
  gpu.drawable = false;
  for (uint32_t i : mesh.indices)
    if (i >= count) {
      Log::Error("[Renderer] mesh with " + std::to_string(count) + " vertices has index " + std::to_string(i) +
                 "; not drawn");
      return;
    }
  if (mesh.indices.size() < 3) return;

  // Colours count only when there is one per position; otherwise the mesh is white.
  gpu.hasColors = mesh.colors.size() == count;
  scratch_.clear();
  // Seven floats per vertex: 3 vertices take 21 floats, with a stride of 28 bytes and the colour
  // starting at byte 12.
  scratch_.reserve(count * 7);
  for (size_t i = 0; i < count; ++i) {
    const glm::vec3& p = mesh.positions[i];
    const glm::vec4 c = gpu.hasColors ? mesh.colors[i] : glm::vec4(1);
    scratch_.insert(scratch_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
  }

  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound before this line.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 7 * sizeof(float);
  glEnableVertexAttribArray(shaders::kMeshPosition);
  glVertexAttribPointer(shaders::kMeshPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  // Without colours the array stays off and the attribute reads the constant white set per frame.
  if (gpu.hasColors) {
    glEnableVertexAttribArray(shaders::kMeshColor);
    glVertexAttribPointer(shaders::kMeshColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
  } else {
    glDisableVertexAttribArray(shaders::kMeshColor);
  }
  // The instance attributes advance once per instance. Their pointers are not set here:
  // Renderer::DrawBatches sets them before each draw.
  for (GLuint a = shaders::kMeshModel0; a <= shaders::kMeshParams; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  gpu.indexCount = GLsizei(mesh.indices.size());
  gpu.drawable = true;
}

void MeshCache::Free(GpuMesh& gpu) {
  if (!gpu.vao) return;
  glDeleteVertexArrays(1, &gpu.vao);
  glDeleteBuffers(1, &gpu.vertices);
  glDeleteBuffers(1, &gpu.indices);
  gpu = {};
}

}  // namespace platform
