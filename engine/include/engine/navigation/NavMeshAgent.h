#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Navigation;

struct NavMeshAgentSettings {
  /// Top speed in units per second, and how quickly it gets there (and slows for the end of a path).
  float speed = 3.5f;
  float acceleration = 8.0f;
  /// Degrees per second the object turns to face the way it moves (yaw only), when updateRotation.
  float angularSpeed = 360.0f;
  bool updateRotation = true;
  /// It stops this far short of the end of its path.
  float stoppingDistance = 0.0f;
  /// Height of the object's pivot above the mesh surface it stands on.
  float baseOffset = 0.0f;
};

/// Walks its object over the scene's navigation mesh toward a destination: Detour finds the path over
/// the mesh's polygons and straightens it; the agent steers along it at its speed and acceleration and
/// writes its object's world position (and yaw) once a frame, after the updates (see Navigation).
///
/// It takes its place on the mesh from its object's position, when it first needs the mesh and again
/// whenever other code moves the object. Path, remaining distance and desired velocity are brought up to
/// date by setDestination and by every move, so they can be read in the same update that set them.
class NavMeshAgent : public Component {
 public:
  NavMeshAgent();
  explicit NavMeshAgent(NavMeshAgentSettings settings);
  ~NavMeshAgent() override;

  NavMeshAgentSettings& settings() { return s_; }

  /// Plans a path from where the agent stands to the point of the mesh nearest target (the closest
  /// reachable point when the mesh does not connect them). False, with the old path dropped, when
  /// there is no mesh or the agent or target is not near it.
  bool setDestination(Vec3 target);
  /// The end of the current path (on the mesh), or the agent's own position without one.
  Vec3 destination() const;
  bool hasPath() const;
  /// Length along the path from where the agent stands to its end; 0 without a path.
  float remainingDistance() const { return remaining_; }
  /// The velocity its path asks for from where it stands: toward the next corner at its speed, slowing
  /// over the last stretch, zero at the end or without a path. stop() leaves it as it is.
  Vec3 desiredVelocity() const { return desired_; }
  /// How it moved in its last step; zero while stopped.
  Vec3 velocity() const { return velocity_; }

  /// Halts it where it stands; it keeps its path and destination, which setDestination keeps up to date.
  void stop();
  /// Moves on along its path.
  void resume();
  bool isStopped() const { return stopped_; }

  /// Stands on the mesh (it found its place there).
  bool isOnNavMesh() const;
  /// Places it on the mesh at the point nearest position, dropping its path. False when none is near.
  bool warp(Vec3 position);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Navigation;
  struct Path;  // the Detour corridor, only complete inside engine/src

  /// One step of dt seconds (the navigation system, after the updates).
  void tick(float dt);
  /// On the current mesh, from the object's position; false when there is no mesh or no place on it.
  bool ensurePlaced();
  /// At the point of the mesh nearest position; plans again when a destination was asked for.
  bool place(Vec3 position);
  bool plan();
  void dropPath();
  void refreshPath();
  void moveTransform();
  void turnToward(Vec3 direction, float dt);

  NavMeshAgentSettings s_;
  std::unique_ptr<Path> path_;
  std::uint64_t generation_ = 0;  // the Navigation mesh generation the agent is placed on; 0: nowhere
  Vec3 written_{0.0f};            // the world position it last gave its object
  float remaining_ = 0.0f;
  Vec3 desired_{0.0f};
  Vec3 velocity_{0.0f};
  bool endInView_ = false;  // the last corner found is the end of the path
  bool stopped_ = false;
  std::int64_t slot_ = -1;
};

}  // namespace engine
