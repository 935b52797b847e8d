/*
 * Turns the triangles and solids of a NavGeometry into a one-tile Detour mesh and finds the
 * nearest place on it. build checks its input, derives a voxel grid from the agent's size, runs
 * the Recast stages into temporary buffers, flags the polygons and packs them into a tile that the
 * mesh takes over. A step that fails gives null and leaves its reason in error. nearest then works
 * on the finished mesh, whose surface lies lift_ above the ground.
 */
#include "navigation/NavMeshData.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "navigation/NavGeometry.h"

namespace engine {

namespace {
// Polygons that may be walked carry this flag; the default query filter includes every flag.
constexpr unsigned short kWalkFlag = 1;
// Detour polygons hold at most DT_VERTS_PER_POLYGON (6) vertices, and the tile builder refuses
// more, so this cannot be raised alone.
constexpr int kMaxVertsPerPoly = 6;
// Size of the query's node pool: a path search that runs out of nodes ends with a partial path.
constexpr int kQueryNodes = 2048;
// One tile's vertex indices are 16 bits; a grid past this many cells is too fine for the scene.
constexpr long long kMaxCells = 4096LL * 4096LL;

// Recast reports through a context; only its errors are worth a log line.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // A later error replaces an earlier one, so the last one reported is kept.
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
  }
};

// Working buffers of one build, freed together on every return path. The finished tile holds
// copies, so nothing in it points here.
struct RecastParts {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* polys = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

rcConfig configFor(const NavMeshBuildSettings& s, const NavGeometry& g) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounded against the agent, so the voxel one is no smaller and climbs no higher than the real
  // one. With cellHeight 0.25, a height of 1.8 is 7.2 cells and becomes 8, while a climb of 0.4 is
  // 1.6 cells and becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  // Region areas count cells, not world units: at a cell size of 0.25, 64 cells cover 4 square
  // units.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.detailSampleDist = 6.0f * s.cellSize;
  cfg.detailSampleMaxError = 1.0f * s.cellHeight;
  // The bounds come first, since the grid size is worked out from them; at least one vertex is
  // needed.
  rcCalcBounds(g.vertices().data(), g.vertexCount(), cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// Recast's usual pipeline: voxels, the walkable spans kept clear of walls by the agent's radius,
// regions, contours, convex polygons and a height detail for each.
bool buildPolygons(BuildContext& ctx, const rcConfig& cfg, const NavGeometry& g, RecastParts& p) {
  const float* verts = g.vertices().data();
  const int* tris = g.indices().data();
  int nv = g.vertexCount(), nt = g.triangleCount();
  if (!rcCreateHeightfield(&ctx, *p.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return false;
  // Triangles start as unwalkable and only those within the slope limit are marked. Steep ones are
  // still rasterized, so they block the way.
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris, nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris, areas.data(), nt, *p.solid, cfg.walkableClimb))
    return false;
  // The first filter can make spans walkable again, such as a kerb low enough to climb, so it runs
  // before the two that rule out ledges and low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid, *p.compact))
    return false;
  // Ground inside a solid is no ground; its top (a cell above the marked heights) stays walkable.
  for (const NavGeometry::Solid& s : g.solids()) {
    float outline[12];
    for (std::size_t i = 0; i < 4; ++i) {
      outline[3 * i] = s.outline[i].x;
      outline[3 * i + 1] = s.outline[i].y;
      outline[3 * i + 2] = s.outline[i].z;
    }
    // The max keeps a thin solid's range from turning over: with bottom 0, top 0.2 and ch 0.2, 0.2
    // - 0.3 is below the bottom, so 0 is used.
    float top = std::max(s.bottom, s.top - 1.5f * cfg.ch);
    rcMarkConvexPolyArea(&ctx, outline, 4, s.bottom - 0.5f * cfg.ch, top, RC_NULL_AREA, *p.compact);
  }
  // Erosion follows the marking of solids so that the agent's radius is kept clear around them
  // too, not just at the edges of the ground.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.compact)) return false;
  // The regions grow from this distance field, so it must exist before rcBuildRegions.
  if (!rcBuildDistanceField(&ctx, *p.compact)) return false;
  if (!rcBuildRegions(&ctx, *p.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
  if (!rcBuildContours(&ctx, *p.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.contours))
    return false;
  if (!rcBuildPolyMesh(&ctx, *p.contours, cfg.maxVertsPerPoly, *p.polys)) return false;
  return rcBuildPolyMeshDetail(&ctx, *p.polys, *p.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *p.detail);
}

// Only borrows the arrays in p, which must outlive the call that makes the tile. The agent's sizes
// go in as world units here, unlike the cell counts in cfg.
dtNavMeshCreateParams tileParams(const rcConfig& cfg, const NavMeshBuildSettings& s, const RecastParts& p) {
  dtNavMeshCreateParams params{};
  params.verts = p.polys->verts;
  params.vertCount = p.polys->nverts;
  params.polys = p.polys->polys;
  params.polyAreas = p.polys->areas;
  params.polyFlags = p.polys->flags;
  params.polyCount = p.polys->npolys;
  params.nvp = p.polys->nvp;
  params.detailMeshes = p.detail->meshes;
  params.detailVerts = p.detail->verts;
  params.detailVertsCount = p.detail->nverts;
  params.detailTris = p.detail->tris;
  params.detailTriCount = p.detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, p.polys->bmin);
  rcVcopy(params.bmax, p.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  return params;
}
}  // namespace

std::unique_ptr<NavMeshData> NavMeshData::build(const NavGeometry& geometry,
                                                const NavMeshBuildSettings& settings, std::string& error) {
  if (geometry.empty()) {
    error = "no static colliders";
    return nullptr;
  }
  // Written as a negated test so that a NaN is refused too; configFor divides by both values.
  if (!(settings.cellSize > 0.0f) || !(settings.cellHeight > 0.0f)) {
    error = "cell size and height must be positive";
    return nullptr;
  }
  rcConfig cfg = configFor(settings, geometry);
  // Widened before multiplying: 70000 x 70000 cells would overflow an int. The check comes before
  // the grid's memory is allocated.
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
    error = "the scene is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
            " cells; use a larger cell size";
    return nullptr;
  }
  BuildContext ctx;
  RecastParts parts;
  if (!buildPolygons(ctx, cfg, geometry, parts)) {
    error = "Recast: " + (ctx.lastError.empty() ? std::string("build failed") : ctx.lastError);
    return nullptr;
  }
  // Recast can succeed with no polygons at all. Detour would refuse such a mesh below, and the
  // error would wrongly blame its size.
  if (parts.polys->npolys == 0) {
    error = "no walkable ground";
    return nullptr;
  }
  // Recast leaves the flags for the caller to fill, and the query filter passes over a polygon
  // with none set.
  for (int i = 0; i < parts.polys->npolys; ++i)
    parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params = tileParams(cfg, settings, parts);
  unsigned char* tile = nullptr;
  int tileSize = 0;
  if (!dtCreateNavMeshData(&params, &tile, &tileSize)) {
    error = "Detour: the polygon mesh does not fit one tile";
    return nullptr;
  }
  // From here the destructor frees whichever Detour objects exist, so the early returns below need
  // not.
  std::unique_ptr<NavMeshData> data(new NavMeshData());
  data->mesh_ = dtAllocNavMesh();
  // Once the tile is in, the mesh owns its data (DT_TILE_FREE_DATA); until then it is ours to free.
  if (!data->mesh_ || dtStatusFailed(data->mesh_->init(tile, tileSize, DT_TILE_FREE_DATA))) {
    dtFree(tile);
    error = "Detour: cannot make the navigation mesh";
    return nullptr;
  }
  data->query_ = dtAllocNavMeshQuery();
  if (!data->query_ || dtStatusFailed(data->query_->init(data->mesh_, kQueryNodes))) {
    error = "Detour: cannot make the query";
    return nullptr;
  }
  data->polygons_ = parts.polys->npolys;
  data->lift_ = cfg.ch;
  return data;
}

NavMeshData::~NavMeshData() {
  // The query refers to the mesh, so it goes first. Either may be null after a failed build, which
  // both calls accept.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::optional<NavMeshData::Place> NavMeshData::nearest(Vec3 point, Vec3 halfExtents) const {
  dtPolyRef ref = 0;
  float found[3];
  Vec3 center = toMesh(point);
  // The search can succeed and still find nothing, which shows as a zero ref. Passing &center.x
  // relies on Vec3 being three floats in a row.
  if (dtStatusFailed(query_->findNearestPoly(&center.x, &halfExtents.x, &filter_, &ref, found)) || ref == 0)
    return std::nullopt;
  // Detour searches the polygons whose boxes reach into the search box, and their nearest point may
  // lie outside it.
  Vec3 at(found[0], found[1], found[2]);
  // Checked on each axis: with a half extent of 1 around x = 5, a nearest point at x = 6.5 is
  // refused and one at x = 6 is kept.
  if (glm::any(glm::greaterThan(glm::abs(at - center), halfExtents))) return std::nullopt;
  return Place{ref, at};
}

}  // namespace engine
