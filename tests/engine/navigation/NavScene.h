#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "support/SceneFixture.h"

namespace nav_test {

using namespace engine;

/// A box collider of size at a world position (a floor, a wall, a pillar).
inline GameObject& addBlock(testing_support::SceneFixture& fx, std::string name, Vec3 center, Vec3 size,
                            BoxCollider::Settings box = {}) {
  GameObject& o = fx.object(std::move(name));
  o.transform().setPosition(center);
  box.size = size;
  o.addComponent<BoxCollider>(box);
  return o;
}

/// A 20 x 20 floor whose top is at y = 0.
inline GameObject& addFloor(testing_support::SceneFixture& fx) {
  return addBlock(fx, "Floor", {0, -0.5f, 0}, {20, 1, 20});
}

/// A unit cube's object standing on the floor at (x, z), with an agent whose pivot is at its centre.
inline NavMeshAgent& addWalker(testing_support::SceneFixture& fx, float x, float z,
                               NavMeshAgentSettings s = {}) {
  GameObject& o = fx.object("Walker");
  o.transform().setPosition({x, 0.5f, z});
  s.baseOffset = 0.5f;
  return o.addComponent<NavMeshAgent>(s);
}

}  // namespace nav_test
