/*
 * Turns mesh data into small integer ids and keeps, under each id, a copy of the data, its local
 * box and its GPU buffers. resolve() looks for an equal mesh by hash and adds an entry when there
 * is none; gpu() uploads an entry on its first use in the current GL context. Ids index entries_,
 * which is not reordered or shrunk here, so an id stays good for the library's life.
 */
#include "render/MeshLibrary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/GlContext.h"
#include "render/GlProgram.h"

namespace engine {

namespace {

template <class T>
void mix(std::uint64_t& h, const std::vector<T>& data) {
  // Each array's bytes hashed whole (its length counts, so [a][bc] and [ab][c] differ), folded in
  // FNV-style. Every new renderer resolves its mesh, so this runs thousands of times at a match start.
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size() * sizeof(T));
  h = (h ^ std::hash<std::string_view>{}(bytes)) * 1099511628211ull;
}

std::uint64_t contentHash(const Mesh& m) {
  std::uint64_t h = 14695981039346656037ull;
  mix(h, m.positions);
  mix(h, m.normals);
  mix(h, m.uvs);
  mix(h, m.indices);
  return h;
}

bool sameContent(const Mesh& a, const Mesh& b) {
  return a.positions == b.positions && a.normals == b.normals && a.uvs == b.uvs && a.indices == b.indices;
}

// Starts from the first point, not from zero, so a mesh lying away from the origin still gets a
// tight box.
Bounds boundsOf(const Mesh& m) {
  if (m.positions.empty()) return {};
  Vec3 lo = m.positions.front(), hi = lo;
  for (Vec3 p : m.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::fromMinMax(lo, hi);
}

}  // namespace

MeshLibrary::MeshLibrary() {
  cube_ = resolve(*Mesh::cube());
  quad_ = resolve(*Mesh::quad());
}

// Different meshes may share a hash, so candidates are compared in full before an id is reused. A
// new entry can reallocate entries_: don't hold a reference from localBounds() or gpu() across
// this call.
int MeshLibrary::resolve(const Mesh& mesh) {
  std::uint64_t h = contentHash(mesh);
  auto [first, last] = byHash_.equal_range(h);
  for (auto it = first; it != last; ++it)
    if (sameContent(entries_[std::size_t(it->second)].mesh, mesh)) return it->second;
  int id = int(entries_.size());
  entries_.push_back({mesh, boundsOf(mesh), {}, 0});
  byHash_.emplace(h, id);
  return id;
}

const MeshLibrary::GpuMesh& MeshLibrary::gpu(int id, GLuint instanceBuffer) {
  Entry& e = entries_[std::size_t(id)];
  std::uint64_t context = GlContext::current();
  if (e.context == context && e.gpu.vao) return e.gpu;
  // Names made in another context mean nothing in this one, so they are dropped without a delete.
  e.gpu = {};
  e.context = context;

  const Mesh& m = e.mesh;
  std::vector<float> interleaved;
  interleaved.reserve(m.positions.size() * 8);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i];
    // Short normal or uv arrays are filled up (normal +y, uv 0), so the eight-float layout holds
    // for every vertex.
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }

  GpuMesh& g = e.gpu;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  GlProgram::describeVertices(8 * sizeof(float), {{0, 3, GL_FLOAT, GL_FALSE, 0},
                                                  {1, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float)},
                                                  {2, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float)}});

  // A mat4 attribute takes four locations, one per column, and divisor 1 steps it per instance.
  // The pointers record the array buffer bound at this moment, so the instance buffer must be
  // bound first.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  for (GLuint col = 0; col < 4; ++col) {
    glEnableVertexAttribArray(3 + col);
    glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(col * sizeof(Vec4)));
    glVertexAttribDivisor(3 + col, 1);
  }

  // The index buffer binding belongs to the vertex array, so it is made before that array is
  // unbound.
  glGenBuffers(1, &g.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  g.indexCount = GLsizei(m.indices.size());
  glBindVertexArray(0);
  return g;
}

// Ids and mesh copies stay, so a later gpu() simply uploads again.
void MeshLibrary::releaseGpu() {
  std::uint64_t context = GlContext::current();
  for (Entry& e : entries_) {
    if (e.gpu.vao && e.context == context) {
      glDeleteVertexArrays(1, &e.gpu.vao);
      glDeleteBuffers(1, &e.gpu.vertexBuffer);
      glDeleteBuffers(1, &e.gpu.indexBuffer);
    }
    e.gpu = {};
    e.context = 0;
  }
}

}  // namespace engine
