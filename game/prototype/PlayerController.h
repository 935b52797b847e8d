#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace game {

/// Early player cube: takes in what it touches by name, as a child in its own colour.
class PlayerController : public engine::Component {
 public:
  PlayerController() : Component(Callbacks::None) {}

  std::shared_ptr<engine::Material> PlayerMaterial;

  void onTriggerEnter(engine::Collider& col) override;

 private:
  void takeIn(engine::GameObject& obj);
};

}  // namespace game
