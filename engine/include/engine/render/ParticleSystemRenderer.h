#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

enum class ParticleShape { Cube, Quad };

struct ParticleRendererSettings {
  std::shared_ptr<Material> material{};
  ParticleShape shape = ParticleShape::Cube;
};

/// How the ParticleSystem on the same object is drawn: its particles join the instanced batch of
/// their shape and material. Quads face the camera.
class ParticleSystemRenderer : public Component {
 public:
  explicit ParticleSystemRenderer(ParticleRendererSettings settings = {})
      : Component(Callbacks::None), s_(std::move(settings)) {}

  const std::shared_ptr<Material>& material() const { return s_.material; }
  void setMaterial(std::shared_ptr<Material> material) { s_.material = std::move(material); }
  ParticleShape shape() const { return s_.shape; }
  void setShape(ParticleShape shape) { s_.shape = shape; }

 private:
  ParticleRendererSettings s_;
};

}  // namespace engine
