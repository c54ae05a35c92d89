#pragma once
// GPU copies of meshes, keyed by the Mesh's address and `version`.
//
// A mesh is uploaded the first time it is drawn and again whenever its
// version changes. Each entry also keeps a weak reference to the mesh: a
// mesh freed and replaced by a new one at the same address (same version
// too, often 0) is told apart and uploaded afresh instead of drawing the old
// triangles. Entries whose mesh is gone are freed by Collect.
//
// A mesh whose indices point past its positions is bad data: it is logged
// once and never drawn (a GPU read out of bounds may take the process down).
// Needs a current GL context for its whole life.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/mesh.h"

namespace platform {

struct GpuMesh {
  GLuint vao = 0;       // position + colour arrays; instance arrays are pointed per draw
  GLuint vertices = 0;  // interleaved position (3 floats) + colour (4 floats)
  GLuint indices = 0;   // uint32 triangles
  GLsizei indexCount = 0;
  bool hasColors = false;
  bool drawable = false;  // false for bad data (nothing is bound)
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The GPU copy of `mesh`, uploading it when new or changed. The pointer
  // stays valid until the next Get or Collect.
  const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
  // Frees the copies of meshes that no longer exist.
  void Collect();

  size_t size() const { return entries_.size(); }
  // Bytes the CPU side of the cached meshes still holds (their vectors' capacity).
  size_t CpuBytes() const;
  uint64_t uploads() const { return uploads_; }  // uploads so far (a steady scene stops adding)

 private:
  struct Entry {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    GpuMesh gpu;
  };
  void Upload(const Mesh& mesh, GpuMesh& gpu);
  static void Free(GpuMesh& gpu);

  std::unordered_map<const Mesh*, Entry> entries_;
  std::vector<float> scratch_;  // interleaved vertices being uploaded
  uint64_t uploads_ = 0;
};

}  // namespace platform
