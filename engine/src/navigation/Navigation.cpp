/*
 * Holds the scene's navigation mesh and ticks the registered agents after each update. The mesh is
 * built on request or by the first query that needs it. Changed settings, invalidation, scene
 * unload and shutdown all go through drop, which also raises generation_, so a number saved
 * earlier no longer matches.
 */
#include "engine/navigation/Navigation.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "navigation/NavGeometry.h"
#include "navigation/NavMeshData.h"

namespace engine {

Navigation::Navigation(Engine& engine) : System(engine) {}

Navigation::~Navigation() = default;

void Navigation::setBuildSettings(const NavMeshBuildSettings& settings) {
  settings_ = settings;
  drop();
}

bool Navigation::build() {
  drop();
  // Set before the outcome is known: a failed build counts as done, so ensureBuilt does not repeat
  // it on every query until the next drop.
  built_ = true;
  NavGeometry geometry = NavGeometry::fromScene(engine_, settings_.layers);
  std::string error;
  mesh_ = NavMeshData::build(geometry, settings_, error);
  if (!mesh_) {
    Log::error("navigation: no navigation mesh: " + error);
    return false;
  }
  Log::info("navigation: " + std::to_string(mesh_->polygonCount()) + " polygons from " +
            std::to_string(geometry.triangleCount()) + " triangles");
  return true;
}

void Navigation::invalidate() {
  drop();
}

bool Navigation::ensureBuilt() {
  if (!built_) build();
  return mesh_ != nullptr;
}

int Navigation::polygonCount() const {
  return mesh_ ? mesh_->polygonCount() : 0;
}

std::optional<Vec3> Navigation::samplePosition(Vec3 point, Vec3 halfExtents) {
  if (!ensureBuilt()) return std::nullopt;
  auto place = mesh_->nearest(point, halfExtents);
  if (!place) return std::nullopt;
  return mesh_->toGround(place->point);
}

void Navigation::afterUpdate() {
  if (agents_.empty()) return;
  float dt = engine_.time().deltaTime();
  // A step only moves its own object; no callback runs that could add or remove an agent.
  for (NavMeshAgent* a : agents_) a->tick(dt);
}

void Navigation::sceneUnloaded() {
  settings_ = {};
  drop();
}

void Navigation::shutdown() {
  drop();
}

void Navigation::add(NavMeshAgent& agent) {
  agent.slot_ = static_cast<std::int64_t>(agents_.size());
  agents_.push_back(&agent);
}

void Navigation::remove(NavMeshAgent& agent) {
  // A negative slot means not registered, so a second removal does nothing.
  if (agent.slot_ < 0) return;
  agents_.erase(agents_.begin() + agent.slot_);
  // Erasing keeps the tick order but shifts the later agents: with slot 1 of 4 removed, slots 2
  // and 3 become 1 and 2.
  for (std::size_t i = static_cast<std::size_t>(agent.slot_); i < agents_.size(); ++i)
    agents_[i]->slot_ = static_cast<std::int64_t>(i);
  agent.slot_ = -1;
}

void Navigation::drop() {
  mesh_.reset();
  built_ = false;
  ++generation_;
}

}  // namespace engine
