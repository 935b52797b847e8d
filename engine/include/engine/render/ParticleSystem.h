#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct ParticleSettings {
  /// Particles emitted by each play().
  int burstCount = 12;
  /// Seconds each particle lives.
  float lifetime = 0.6f;
  /// Units per second, along a random direction inside the cone below.
  float startSpeed = 4.0f;
  /// Each particle's speed is startSpeed times a random factor in [1 - speedVariation, 1].
  float speedVariation = 0.4f;
  /// Size of each particle at birth; it shrinks to nothing at the end of its life.
  float startSize = 0.15f;
  /// Downward acceleration, units per second squared.
  float gravity = 9.81f;
  /// Half-angle in degrees of the cone of directions around the object's up axis: 0 straight up, 90 the
  /// upper hemisphere, 180 every direction.
  float coneAngle = 90.0f;
  /// Particles tumble at up to this many degrees per second.
  float maxSpin = 360.0f;
  /// Emit once when the object becomes active.
  bool playOnEnable = false;
  /// Positions in world space: particles stay where they were emitted when the object moves.
  bool worldSpace = true;
  /// Seeds the system's own generator, so bursts never draw from the game's random sequence.
  std::uint32_t seed = 1;
};

/// Bursts of small cubes or quads (drawn by the ParticleSystemRenderer on the same object, with its
/// material's colour). Simulated on scaled frame time in the render phase, headless too.
class ParticleSystem : public Component {
 public:
  explicit ParticleSystem(ParticleSettings settings = {});

  ParticleSettings& settings() { return s_; }
  /// Emits a burst of burstCount particles from the object's position.
  void play();
  void stop() { particles_.clear(); }
  bool isPlaying() const { return !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 spinAxis;
    float spinSpeed;  // radians per second
    float age;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  /// Advances every particle by dt seconds and drops the dead.
  void simulate(float dt);
  /// A particle's world-space model matrix: tumbling, or turned to facing (quads toward a camera).
  Mat4 particleMatrix(const Particle& p, bool billboard, const Quat& facing) const;
  /// Where particleMatrix puts the particle: its world position.
  Vec3 particlePosition(const Particle& p) const;

  void onEnable() override;
  void onDisable() override;

 private:
  ParticleSettings s_;
  std::vector<Particle> particles_;
  std::mt19937 rng_;
  std::int64_t slot_ = -1;
};

}  // namespace engine
