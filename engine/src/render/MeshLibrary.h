#pragma once

#include "platform/Gl.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"

namespace engine {

/// Every distinct mesh content the renderer has seen, under a small id: meshes with equal data share
/// an id, so they share a batch and a GPU copy however many Mesh objects hold that data.
class MeshLibrary {
 public:
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
  };

  MeshLibrary();

  /// The id of this content (a copy is kept, so later edits to the mesh need a new resolve).
  int resolve(const Mesh& mesh);
  int cube() const { return cube_; }
  int quad() const { return quad_; }
  const Bounds& localBounds(int id) const { return entries_[std::size_t(id)].bounds; }
  int size() const { return int(entries_.size()); }

  /// The GPU copy, made on first use in the live context. Instance attributes (a model matrix at
  /// locations 3 to 6, one per instance) read from instanceBuffer; their offset is set per draw.
  const GpuMesh& gpu(int id, GLuint instanceBuffer);
  /// Deletes the GPU copies (the context is current).
  void releaseGpu();

 private:
  struct Entry {
    Mesh mesh;
    Bounds bounds;
    GpuMesh gpu;
    std::uint64_t context = 0;
  };
  std::vector<Entry> entries_;
  std::unordered_multimap<std::uint64_t, int> byHash_;
  int cube_ = -1;
  int quad_ = -1;
};

}  // namespace engine
