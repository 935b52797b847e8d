/*
 * Emits bursts of particles, ages them and turns each into a matrix or position for the renderer.
 * play() adds to particles_, simulate() moves and expires them, and the renderer reads what is
 * left. Particles are stored in world space or in the object's own space, as the settings say.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

ParticleSystem::ParticleSystem(ParticleSettings settings)
    : Component(Callbacks::None), s_(settings), rng_(settings.seed) {}

void ParticleSystem::play() {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const Transform& t = transform();
  Vec3 origin = s_.worldSpace ? t.position() : Vec3(0.0f);
  Quat frame = s_.worldSpace ? t.rotation() : kIdentityRotation;
  // Drawing the cosine evenly, not the angle, keeps directions from bunching around +y. A cone of
  // 90 gives cosines from 1 down to 0, a half sphere; 180 gives the whole sphere.
  float cosCone = std::cos(glm::radians(std::clamp(s_.coneAngle, 0.0f, 180.0f)));
  for (int i = 0; i < s_.burstCount; ++i) {
    // Uniform over the spherical cap around +y.
    float cosTheta = 1.0f - unit(rng_) * (1.0f - cosCone);
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = unit(rng_) * 6.2831853f;
    Vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    // Variation only slows: startSpeed 10 with variation 0.2 gives speeds from 8 to 10.
    float speed = s_.startSpeed * (1.0f - s_.speedVariation * unit(rng_));
    Vec3 axis = normalizedOrZero(Vec3(unit(rng_) - 0.5f, unit(rng_) - 0.5f, unit(rng_) - 0.5f));
    if (axis == Vec3(0.0f)) axis = Vec3(0, 1, 0);
    particles_.push_back({origin, frame * dir * speed, axis, glm::radians(s_.maxSpin) * unit(rng_), 0.0f});
  }
}

void ParticleSystem::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= s_.gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= s_.lifetime; });
}

Mat4 ParticleSystem::particleMatrix(const Particle& p, bool billboard, const Quat& facing) const {
  float life = s_.lifetime > 0 ? std::clamp(1.0f - p.age / s_.lifetime, 0.0f, 1.0f) : 0.0f;
  // Size shrinks in a straight line with age: startSize 0.4, a quarter through its life, gives
  // 0.3. The floor keeps the scale above zero.
  float size = std::max(s_.startSize * life, 1e-4f);
  Vec3 position = particlePosition(p);
  Quat rotation = billboard ? facing : glm::angleAxis(p.spinSpeed * p.age, p.spinAxis);
  return glm::scale(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation), Vec3(size));
}

// Local particles are placed on each read, so they follow the object as it moves.
Vec3 ParticleSystem::particlePosition(const Particle& p) const {
  return s_.worldSpace ? p.position : transform().transformPoint(p.position);
}

void ParticleSystem::onEnable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::add(r, *this, &ParticleSystem::slot_);
  if (s_.playOnEnable) play();
}

void ParticleSystem::onDisable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::remove(r, *this, &ParticleSystem::slot_);
  particles_.clear();
}

}  // namespace engine
