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
  /// The parts awake would look up, handed over by the build that just made them (a match start
  /// builds two thousand cubes): awake then looks for nothing. The collider is tagged with the cube, as
  /// awake tags it otherwise: an enemy's look around reads the cubes from the tags.
  void takeParts(engine::MeshRenderer& bodyRenderer, engine::MeshRenderer& faceRenderer,
                 engine::Rigidbody& rigidbody, engine::BoxCollider& collider);

  void awake() override;
  void onDestroy() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void onCollisionEnter(engine::Collider& other) override;

 private:
  void pushBackFromWall(engine::Collider& wall);
  // The trail and the collider are looked up where they are used (drops, rare), not kept from awake: a
  // lookup reads the object's list of types, and a Ref would cost every copy a handle. The body is
  // kept: the physics holds a Ref to it, and its handle is best made here, with the copy.
  engine::TrailRenderer* tr() const;
  engine::BoxCollider* bc() const;

  engine::Ref<engine::Rigidbody> rb;
  // Set when a contact destroyed this cube; its removal waits for the end of the frame.
  bool lostContact_ = false;
};

}  // namespace game
