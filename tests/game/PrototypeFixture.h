#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/SceneFixture.h"

namespace testing_support {

/// A headless scene for the early prototype components: cubes with real colliders that touch through
/// the physics layer, one physics step a frame.
struct PrototypeFixture : SceneFixture {
  std::shared_ptr<engine::Material> grey = engine::Material::create({.name = "grey"});

  /// A unit cube with a renderer and a box collider; a body makes it the moving side of a contact.
  engine::GameObject& cube(std::string name, engine::Vec3 at, bool trigger = true, bool body = false,
                           engine::Transform* parent = nullptr) {
    engine::GameObject& o = object(std::move(name), parent);
    o.transform().setPosition(at);
    o.addComponent<engine::MeshRenderer>(nullptr, grey);
    if (body)
      o.addComponent<engine::Rigidbody>(
          engine::Rigidbody::Settings{.useGravity = false, .isKinematic = true});
    o.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.isTrigger = trigger});
    return o;
  }

  /// The floor a follower walks on: 20 x 20, its top at y = 0.
  engine::GameObject& floor() {
    engine::GameObject& o = object("Floor");
    o.transform().setPosition({0, -0.5f, 0});
    o.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.size = {20, 1, 20}});
    return o;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) frame(0.02f);
  }
};

}  // namespace testing_support
