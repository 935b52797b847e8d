#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/navigation/Navigation.h"

namespace engine {

class NavGeometry;

/// One built navigation mesh (a single Detour tile) and the query object agents plan on.
class NavMeshData {
 public:
  /// None, with the reason in error, when the geometry has no walkable ground or Recast fails.
  static std::unique_ptr<NavMeshData> build(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                            std::string& error);
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  dtNavMesh& mesh() { return *mesh_; }
  dtNavMeshQuery& query() { return *query_; }
  const dtQueryFilter& filter() const { return filter_; }
  int polygonCount() const { return polygons_; }

  struct Place {
    dtPolyRef poly;
    Vec3 point;  // on the mesh
  };
  /// The nearest polygon within halfExtents of a world point, and the nearest point on it.
  std::optional<Place> nearest(Vec3 point, Vec3 halfExtents) const;

  /// Recast lays its surface one cell above the ground it samples; these move between the two.
  Vec3 toGround(Vec3 onMesh) const { return onMesh - Vec3(0.0f, lift_, 0.0f); }
  Vec3 toMesh(Vec3 onGround) const { return onGround + Vec3(0.0f, lift_, 0.0f); }

 private:
  NavMeshData() = default;

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
  int polygons_ = 0;
  float lift_ = 0.0f;
};

}  // namespace engine
