#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class BoxCollider;
class Material;
class MeshRenderer;
class Rigidbody;
class TrailRenderer;
}  // namespace engine

namespace game {

/// Every cube: mobs, team members and masters. Carries the contact rules: recruiting, mutual
/// destruction, mobs vanishing at walls, masters pushed back from walls, landing of dropped mobs.
class CubeController final : public engine::Component {
 public:
  CubeController() : Component(Callbacks::None) {}

  int teamID = 0;
  bool isMaster = false;
  engine::Ref<engine::MeshRenderer> body;
  engine::Ref<engine::MeshRenderer> face;

  /// Sets teamID and puts the cube's collider in its team's collision group: cubes of one team never
  /// meet (the contact rules ignore them), so the physics does not pair them at all. Mobs (-1) meet all.
  void setTeamID(int id);
  void addFriend(CubeController& cc);
  void changeMaterial(std::shared_ptr<engine::Material> bodyMat, std::shared_ptr<engine::Material> faceMat);
  void drop();
  void dropDone();
  /// A short swell and settle of the drawn cube and its face; the cube's transform and collider keep
  /// their size, so the pop changes nothing in the match.
  void pop();

  void awake() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void onCollisionEnter(engine::Collider& other) override;

 private:
  void pushBackFromWall(engine::Collider& wall);
  // The trail is looked up where it is used, not kept from awake: among the cube's own components that
  // costs a few compares, and no one else keeps a Ref to it (the physics does to the body and the
  // collider, so those are kept, made with the copy).
  engine::TrailRenderer* tr() const;

  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::BoxCollider> bc;
  // Set when a contact destroyed this cube; its removal waits for the end of the frame.
  bool lostContact_ = false;
};

}  // namespace game
