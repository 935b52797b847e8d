/*
 * Builds the two stock meshes, a cube and a quad of side 1 centred on the origin, in plain memory
 * with no GPU work.
 */
#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Mesh> Mesh::cube() {
  auto m = std::make_shared<Mesh>();
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[6] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Face& f : faces) {
    // Faces share no vertices, since each needs its own normal: 24 vertices and 36 indices in all.
    // As u cross v equals n, the corners run counter-clockwise in right-handed axes. For the +z
    // face, corner (0, 0) lands at (-0.5, -0.5, 0.5).
    auto base = static_cast<std::uint32_t>(m->positions.size());
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vec2 c : corners) {
      m->positions.push_back(0.5f * f.n + (c.x - 0.5f) * f.u + (c.y - 0.5f) * f.v);
      m->normals.push_back(f.n);
      m->uvs.push_back(c);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::quad() {
  auto m = std::make_shared<Mesh>();
  m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  m->normals.assign(4, Vec3(0, 0, 1));
  m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace engine
