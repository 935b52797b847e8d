#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class NavMeshAgent;
class NavMeshData;

struct NavMeshBuildSettings {
  /// Size of the grid the scene is sampled on, across and up; finer costs more to build. Heights are
  /// rounded up to whole cells, so a power of two keeps floors at whole and half units exact.
  float cellSize = 0.1f;
  float cellHeight = 0.0625f;
  /// The agents the mesh is made for: it keeps agentRadius away from every wall and obstacle, needs
  /// agentHeight of clearance, steps up at most agentMaxClimb and walks slopes up to agentMaxSlope degrees.
  float agentRadius = 0.3f;
  float agentHeight = 1.0f;
  float agentMaxClimb = 0.25f;
  float agentMaxSlope = 45.0f;
  /// Colliders on these layers make up the walkable ground and the obstacles.
  LayerMask layers = Layers::kEverything;
};

/// The scene's navigation mesh (Recast and Detour) and the agents that walk it.
///
/// The mesh is made from the static colliders: active, enabled, solid (not triggers), with no active
/// Rigidbody on their object or above it, and not on an object that carries a NavMeshAgent (or below one).
/// Upward faces within the slope limit are ground; everything else blocks. A box turned only about the
/// vertical is solid; spheres and meshes count by their surfaces (the floor inside one is ground no
/// agent outside can reach). It is built on first use (the first agent that needs it, once the scene's
/// first starts have run) and again after invalidate() or a scene load, which also returns the build
/// settings to their defaults. Agents move after every component's update, in the order they were
/// enabled.
class Navigation final : public System {
 public:
  explicit Navigation(Engine& engine);
  ~Navigation() override;

  const NavMeshBuildSettings& buildSettings() const { return settings_; }
  /// Takes effect with the next build (the current mesh is dropped).
  void setBuildSettings(const NavMeshBuildSettings& settings);

  /// Builds the mesh from the scene as it is now; false (with a log line) when there is no walkable
  /// ground or the build fails, and then there is no mesh until the next build.
  bool build();
  /// The scene's static colliders changed: build again on next use.
  void invalidate();
  /// Builds on first use; false when there is no mesh.
  bool ensureBuilt();
  bool hasNavMesh() const { return mesh_ != nullptr; }
  /// Walkable polygons of the current mesh (0 without one).
  int polygonCount() const;
  /// Bumped by every build and drop, so agents know their place on the old mesh is gone.
  std::uint64_t generation() const { return generation_; }

  /// The nearest point on the mesh within halfExtents of point (searched box), or none.
  std::optional<Vec3> samplePosition(Vec3 point, Vec3 halfExtents = Vec3(1.0f, 2.0f, 1.0f));

  /// Engine-internal (its type is only complete inside engine/src); valid until the next build or drop.
  NavMeshData* data() { return mesh_.get(); }

  void afterUpdate() override;
  void sceneUnloaded() override;
  void shutdown() override;

 private:
  friend class NavMeshAgent;
  void add(NavMeshAgent& agent);
  void remove(NavMeshAgent& agent);
  void drop();

  NavMeshBuildSettings settings_;
  std::unique_ptr<NavMeshData> mesh_;
  bool built_ = false;  // a build was tried since the last drop (it may have failed)
  std::uint64_t generation_ = 1;
  std::vector<NavMeshAgent*> agents_;  // enabled agents; each removes itself on disable
};

}  // namespace engine
