#include "navigation/NavGeometry.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "physics/ShapeMath.h"

namespace engine {

namespace {

void addBox(NavGeometry& g, const shapes::Obb& box) {
  auto corner = [&](int i) {
    Vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    return box.center + box.axis[0] * (s.x * box.half.x) + box.axis[1] * (s.y * box.half.y) +
           box.axis[2] * (s.z * box.half.z);
  };
  // Each face as two triangles wound counter-clockwise seen from outside (the axes are right-handed).
  const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                           {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& f : faces) {
    g.addTriangle(corner(f[0]), corner(f[1]), corner(f[2]));
    g.addTriangle(corner(f[0]), corner(f[2]), corner(f[3]));
  }
  // Only a box turned about the vertical fills exactly the prism over its outline; a tilted one (a
  // ramp) would lose its walkable top to it.
  if (std::fabs(box.axis[1].y) > 0.9999f) {
    float halfHeight = box.half.y * std::fabs(box.axis[1].y);
    g.addSolid(
        {{corner(0), corner(1), corner(5), corner(4)}, box.center.y - halfHeight, box.center.y + halfHeight});
  }
}

// A sphere blocks like the polyhedron around it, which is all the grid of a navigation mesh resolves.
void addBall(NavGeometry& g, const shapes::Ball& ball) {
  constexpr int kSlices = 12, kStacks = 6;
  // The ring vertices sit a little outside the radius so the faces between them do not cut into it.
  const float r = ball.radius / std::cos(kPi / kSlices);
  auto at = [&](int stack, int slice) {
    float polar = kPi * float(stack) / kStacks;
    float azimuth = 2.0f * kPi * float(slice) / kSlices;
    return ball.center + r * Vec3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                  -std::sin(polar) * std::sin(azimuth));
  };
  for (int st = 0; st < kStacks; ++st)
    for (int sl = 0; sl < kSlices; ++sl) {
      Vec3 a = at(st, sl), b = at(st + 1, sl), c = at(st + 1, sl + 1), d = at(st, sl + 1);
      if (st > 0) g.addTriangle(a, b, d);
      if (st < kStacks - 1) g.addTriangle(b, c, d);
    }
}

void addMesh(NavGeometry& g, const Mesh& mesh, const Mat4& m) {
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // The physics world refuses a mesh with indices out of range; so does the navigation.
    if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size()) continue;
    auto world = [&](std::uint32_t k) { return Vec3(m * Vec4(mesh.positions[k], 1.0f)); };
    g.addTriangle(world(a), world(b), world(c));
  }
}
}  // namespace

NavGeometry NavGeometry::fromScene(Engine& engine, LayerMask mask) {
  NavGeometry g;
  for (GameObject* root : engine.roots())
    root->visit([&](const GameObject& o) {
      if (!o.activeInHierarchy() || o.getComponent<NavMeshAgent>()) return false;
      if (mask & Layers::bit(o.layer())) g.addObject(o);
      return true;
    });
  return g;
}

void NavGeometry::addObject(const GameObject& object) {
  for (const auto& c : object.components()) {
    Collider* col = Collider::of(*c);
    if (!col || !col->isActiveAndEnabled() || col->isTrigger() || col->attachedRigidbody()) continue;
    const Mat4& m = object.transform().localToWorld();
    if (auto* box = dynamic_cast<BoxCollider*>(col)) {
      addBox(*this, shapes::boxOf(m, shapes::frameOf(m), box->center(), box->size()));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(col)) {
      addBall(*this, shapes::ballOf(m, shapes::frameOf(m), sphere->center(), sphere->radius()));
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(col); mesh && mesh->mesh()) {
      addMesh(*this, *mesh->mesh(), m);
    }
  }
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c) {
  indices_.push_back(addVertex(a));
  indices_.push_back(addVertex(b));
  indices_.push_back(addVertex(c));
}

int NavGeometry::addVertex(Vec3 v) {
  vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
  return vertexCount() - 1;
}

}  // namespace engine
