#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class ParticleSystemRenderer;
}  // namespace engine

namespace game {

/// The burst where a cube is destroyed; its particles take the team's body material.
class MobFxCtrl : public engine::Component {
 public:
  MobFxCtrl() : Component(Callbacks::None) {}

  engine::Ref<engine::ParticleSystemRenderer> psr;

  void setMesh(std::shared_ptr<engine::Material> mat);
};

}  // namespace game
