#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "support/SceneFixture.h"

namespace physics_test {

using namespace engine;

/// One physics step per frame.
constexpr float kStepFrame = Time::kFixedDeltaTime;

struct Event {
  std::string receiver;
  std::string kind;  // "enter", "stay", "collision"
  std::string other;
  bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.receiver << " " << e.kind << " " << e.other;
}

/// Writes every physics callback of its object to a shared log.
struct Recorder : Component {
  explicit Recorder(std::vector<Event>* log) : log(log) {}
  void onTriggerEnter(Collider& other) override { add("enter", other); }
  void onTriggerStay(Collider& other) override { add("stay", other); }
  void onCollisionEnter(Collider& other) override { add("collision", other); }
  void add(const char* kind, Collider& other) {
    log->push_back({gameObject().name(), kind, other.gameObject().name()});
  }
  std::vector<Event>* log;
};

/// Throws "broken <hook>" from the one physics callback it is told, every time it comes.
struct Thrower : Component {
  explicit Thrower(const char* hook) : hook(hook) {}
  void onTriggerEnter(Collider&) override { fail("onTriggerEnter"); }
  void onTriggerStay(Collider&) override { fail("onTriggerStay"); }
  void onCollisionEnter(Collider&) override { fail("onCollisionEnter"); }
  void fail(const std::string& now) const {
    if (now == hook) throw std::runtime_error("broken " + now);
  }
  std::string hook;
};

struct BoxShape {
  bool trigger = true;
  bool rigidbody = true;
  bool gravity = false;
  int layer = Layers::kDefault;
  Vec3 size{1.0f};
};

/// An object with a box collider (and a rigid body, unless told otherwise) at a world position.
inline GameObject& addBox(testing_support::SceneFixture& fx, std::string name, Vec3 position,
                          BoxShape box = {}, Transform* parent = nullptr) {
  GameObject& o = fx.object(std::move(name), parent);
  o.setLayer(box.layer);
  o.transform().setPosition(position);
  if (box.rigidbody) o.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = box.gravity});
  o.addComponent<BoxCollider>(BoxCollider::Settings{.size = box.size, .isTrigger = box.trigger});
  return o;
}

/// "meshFloor": a quad mesh collider facing +y, size units across, centred on the origin.
inline GameObject& addMeshFloor(testing_support::SceneFixture& fx, float size) {
  GameObject& floor = fx.object("meshFloor");
  floor.transform().setRotation(eulerDegrees({-90, 0, 0}));
  floor.transform().setLocalScale(Vec3(size));
  floor.addComponent<MeshCollider>(Mesh::quad());
  return floor;
}

inline std::vector<std::string> names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->gameObject().name());
  return out;
}

}  // namespace physics_test
