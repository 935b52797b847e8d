#include "engine/navigation/NavMeshAgent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/navigation/Navigation.h"
#include "navigation/NavMeshData.h"

namespace engine {

namespace {
constexpr int kMaxPath = 256;
constexpr int kMaxCorners = 32;
// How far from the mesh an agent's object or a destination may be and still find its place on it.
const Vec3 kSearchExtents{2.0f, 4.0f, 2.0f};
// Farther than this from where the agent last put its object, and somebody else moved it.
constexpr float kMovedBy = 1e-3f;
}  // namespace

struct NavMeshAgent::Path {
  Path() { corridor.init(kMaxPath); }
  dtPathCorridor corridor;
  bool active = false;   // a planned path (the corridor otherwise holds only where the agent stands)
  bool wanted = false;   // setDestination asked for one; it is planned again when the agent is re-placed
  Vec3 requested{0.0f};  // what setDestination was given
  Vec3 pos() const { return Vec3(corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]); }
};

NavMeshAgent::NavMeshAgent() : NavMeshAgent(NavMeshAgentSettings{}) {}

NavMeshAgent::NavMeshAgent(NavMeshAgentSettings settings)
    : Component(Callbacks::None), s_(settings), path_(std::make_unique<Path>()) {}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::onEnable() {
  engine().system<Navigation>().add(*this);
}

void NavMeshAgent::onDisable() {
  if (Navigation* nav = engine().findSystem<Navigation>()) nav->remove(*this);
  // Wherever it is enabled again, it takes its place from its object then.
  generation_ = 0;
  velocity_ = Vec3(0.0f);
}

bool NavMeshAgent::isOnNavMesh() const {
  Navigation* nav = engine().findSystem<Navigation>();
  return nav && generation_ != 0 && generation_ == nav->generation();
}

bool NavMeshAgent::hasPath() const {
  return isOnNavMesh() && path_->active;
}

Vec3 NavMeshAgent::destination() const {
  if (!isOnNavMesh()) return transform().position();
  NavMeshData& d = *engine().findSystem<Navigation>()->data();
  if (!path_->active) return d.toGround(path_->pos());
  const float* t = path_->corridor.getTarget();
  return d.toGround(Vec3(t[0], t[1], t[2]));
}

void NavMeshAgent::stop() {
  stopped_ = true;
  velocity_ = Vec3(0.0f);
}

void NavMeshAgent::resume() {
  stopped_ = false;
}

bool NavMeshAgent::setDestination(Vec3 target) {
  path_->requested = target;
  path_->wanted = true;
  if (!ensurePlaced()) return false;
  return plan();
}

bool NavMeshAgent::warp(Vec3 position) {
  path_->wanted = false;
  return place(position);
}

bool NavMeshAgent::ensurePlaced() {
  Navigation& nav = engine().system<Navigation>();
  if (!nav.ensureBuilt()) {
    generation_ = 0;
    dropPath();
    return false;
  }
  bool moved = glm::distance(transform().position(), written_) > kMovedBy;
  if (generation_ == nav.generation() && !moved) return true;
  return place(transform().position());
}

bool NavMeshAgent::place(Vec3 position) {
  Navigation& nav = engine().system<Navigation>();
  if (!nav.ensureBuilt()) return false;
  auto at = nav.data()->nearest(position - Vec3(0.0f, s_.baseOffset, 0.0f), kSearchExtents);
  if (!at) {
    generation_ = 0;
    dropPath();
    return false;
  }
  path_->corridor.reset(at->poly, &at->point.x);
  path_->active = false;
  generation_ = nav.generation();
  velocity_ = Vec3(0.0f);
  moveTransform();
  if (path_->wanted) return plan();
  refreshPath();
  return true;
}

bool NavMeshAgent::plan() {
  NavMeshData& d = *engine().system<Navigation>().data();
  dtPathCorridor& c = path_->corridor;
  auto end = d.nearest(path_->requested, kSearchExtents);
  if (!end) {
    dropPath();
    return false;
  }
  if (path_->active && end->poly == c.getLastPoly()) {
    // Still in the polygon the path ends in: only the end point moves.
    c.moveTargetPosition(&end->point.x, &d.query(), &d.filter());
  } else {
    dtPolyRef polys[kMaxPath];
    int n = 0;
    dtStatus st = d.query().findPath(c.getFirstPoly(), end->poly, c.getPos(), &end->point.x, &d.filter(),
                                     polys, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) {
      dropPath();
      return false;
    }
    // Not connected: the path ends at the reachable point nearest the destination.
    Vec3 target = end->point;
    if (polys[n - 1] != end->poly)
      d.query().closestPointOnPoly(polys[n - 1], &end->point.x, &target.x, nullptr);
    c.setCorridor(&target.x, polys, n);
  }
  path_->active = true;
  refreshPath();
  return true;
}

void NavMeshAgent::dropPath() {
  if (path_->active) path_->corridor.reset(path_->corridor.getFirstPoly(), path_->corridor.getPos());
  path_->active = false;
  refreshPath();
}

void NavMeshAgent::refreshPath() {
  remaining_ = 0.0f;
  desired_ = Vec3(0.0f);
  endInView_ = true;
  if (!path_->active) return;
  NavMeshData& d = *engine().system<Navigation>().data();
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  int n = path_->corridor.findCorners(verts, flags, polys, kMaxCorners, &d.query(), &d.filter());
  Vec3 pos = path_->pos();
  Vec3 prev = pos;
  float sum = 0.0f;
  for (std::size_t i = 0; i < std::size_t(std::max(n, 0)); ++i) {
    Vec3 corner(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
    sum += glm::distance(prev, corner);
    prev = corner;
  }
  // No corners left: the corridor dropped the end as reached.
  endInView_ = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
  remaining_ = endInView_ ? sum : std::numeric_limits<float>::infinity();
  if (n == 0 || (endInView_ && remaining_ <= s_.stoppingDistance)) return;

  Vec3 toCorner = Vec3(verts[0], verts[1], verts[2]) - pos;
  float speed = s_.speed;
  if (endInView_) {
    // Slows over the distance it needs to brake, and over two of its radii at least, so the last
    // corner does not throw it wide.
    float brake = s_.acceleration > 0.0f ? s_.speed * s_.speed / (2.0f * s_.acceleration) : 0.0f;
    float slowDown = std::max(brake, 2.0f * engine().system<Navigation>().buildSettings().agentRadius);
    float left = remaining_ - s_.stoppingDistance;
    if (left < slowDown) speed *= left / slowDown;
  }
  desired_ = normalizedOrZero(toCorner) * speed;
}

void NavMeshAgent::tick(float dt) {
  if (!ensurePlaced()) {
    velocity_ = Vec3(0.0f);
    return;
  }
  if (stopped_ || !path_->active || dt <= 0.0f) {
    velocity_ = Vec3(0.0f);
    return;
  }
  Vec3 change = desired_ - velocity_;
  float most = s_.acceleration * dt;
  if (float len = glm::length(change); len > most) change *= most / len;
  Vec3 step = (velocity_ + change) * dt;
  if (endInView_) {
    // Never past the end.
    float left = std::max(0.0f, remaining_ - s_.stoppingDistance);
    if (float len = glm::length(step); len > left) step *= left / len;
  }
  NavMeshData& d = *engine().system<Navigation>().data();
  Vec3 from = path_->pos();
  Vec3 to = from + step;
  path_->corridor.movePosition(&to.x, &d.query(), &d.filter());
  // What it really did, after the mesh's edges held it back.
  velocity_ = (path_->pos() - from) / dt;
  if (s_.updateRotation) turnToward(velocity_, dt);
  refreshPath();
  moveTransform();
}

void NavMeshAgent::moveTransform() {
  Vec3 ground = engine().system<Navigation>().data()->toGround(path_->pos());
  transform().setPosition(ground + Vec3(0.0f, s_.baseOffset, 0.0f));
  written_ = transform().position();
}

void NavMeshAgent::turnToward(Vec3 direction, float dt) {
  if (direction.x * direction.x + direction.z * direction.z < 1e-8f) return;
  Vec3 f = transform().forward();
  float yaw = std::atan2(f.x, f.z);
  float delta = std::remainder(std::atan2(direction.x, direction.z) - yaw, 2.0f * kPi);
  float most = s_.angularSpeed * kPi / 180.0f * dt;
  delta = std::clamp(delta, -most, most);
  transform().setRotation(glm::angleAxis(yaw + delta, Vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace engine
