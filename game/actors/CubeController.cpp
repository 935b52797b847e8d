#include "game/actors/CubeController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/timing/Tween.h"
#include "game/actors/ActorBase.h"
#include "game/actors/GetAllChildren.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/SoundManager.h"

namespace game {

namespace {
// A recruit swells by a third, dips once and settles within 0.3 s: seen at phone size, over before
// the next recruit of a fast-growing team.
constexpr float kPopPunch = 0.35f;
constexpr float kPopDuration = 0.3f;
constexpr int kPopVibrato = 10;
constexpr float kPopElasticity = 0.5f;

bool gameEnded() {
  return GameManager::instance && GameManager::instance->GameEndFlag;
}
bool onWallLayer(const engine::Collider& c) {
  return c.gameObject().layer() == engine::Layers::kWall;
}
}  // namespace

void CubeController::takeParts(engine::MeshRenderer& bodyRenderer, engine::MeshRenderer& faceRenderer,
                               engine::Rigidbody& rigidbody, engine::BoxCollider& collider) {
  body = bodyRenderer;
  face = faceRenderer;
  rb = rigidbody;
  collider.setQueryTag(this);
}

void CubeController::awake() {
  // Handed over by the build (takeParts), there is nothing to look up, and the collider is tagged.
  if (body) return;
  body = getComponent<engine::MeshRenderer>();
  engine::Transform* f = transform().find("Face");
  face = f ? f->gameObject().getComponent<engine::MeshRenderer>() : nullptr;
  rb = getComponent<engine::Rigidbody>();
  if (auto* collider = bc(); collider && !collider->queryTag()) collider->setQueryTag(this);
}

void CubeController::onDestroy() {
  // Leaving with its object, the collider goes too; only one that stays must not keep the tag.
  if (gameObject().destroyRequested()) return;
  if (auto* collider = bc(); collider && collider->queryTag() == this) collider->setQueryTag(nullptr);
}

engine::TrailRenderer* CubeController::tr() const {
  return getComponent<engine::TrailRenderer>();
}
engine::BoxCollider* CubeController::bc() const {
  return getComponent<engine::BoxCollider>();
}

void CubeController::onTriggerEnter(engine::Collider& other) {
  // The first step of a wall contact arrives here, not as a stay, and it must push back as well.
  if (isMaster && onWallLayer(other)) pushBackFromWall(other);
  if (gameEnded()) return;
  // A mob stays passive toward cubes: recruiting happens in the team cube's callback, so here a
  // mob reacts to walls alone.
  if (teamID == -1) {
    if (onWallLayer(other)) destroy(gameObject());
    return;
  }
  auto* cube = other.gameObject().getComponent<CubeController>();
  if (!cube) return;
  // A member ignores a master on its side. When a member of team 1 meets the master of team 2, the
  // member survives and the master's own callback destroys the master.
  if (!isMaster && cube->isMaster) return;
  ActorManager& am = *ActorManager::Instance;
  if (cube->teamID == -1) {
    // The mob changes team at once, so another cube touching it in the same step already sees a
    // team member and can't recruit it again.
    addFriend(*cube);
    am.updateScore();
    return;
  }
  if (cube->teamID == teamID) return;
  // Several foreign cubes can touch this one in the same step; it is destroyed, paid for and
  // reported once.
  if (lostContact_) return;
  lostContact_ = true;

  // Removal is delayed to the end of the frame, so the subtree can still be counted below: a cube
  // with 3 cubes under it gives a loss of 4.
  destroy(gameObject());
  // This cube and everything below it go together.
  int lost = GetAllChildren::Count(gameObject()) + 1;
  // Once the result panel has banked the match's coins, nothing more is earned until the next match.
  bool paid = cube->teamID == 0 && !am.matchEnded();
  // Coins are credited whether or not the cube is on screen; visibility decides only about
  // effects, sound, vibration and the popup.
  if (paid) am.crntEarnedCoinNum = engine::addSaturated(am.crntEarnedCoinNum, lost);
  if (body && body->isVisible()) {
    am.createMobFx(transform().position(), teamID);
    SoundManager::cue(SoundManager::Cue::Destroyed, lost);
    if (teamID == 0) am.Vibrate(3);
    if (paid) am.createCoinPopup(transform().position(), lost);
  } else {
    engine::Log::info("not visible to create fx teamID:" + std::to_string(teamID));
  }
  // Comes after the coins are added, because the death of the player's master ends the match
  // inside this call.
  if (isMaster) am.masterDied(teamID, cube->teamID);
  am.updateScore();
}

// Repeats the push for as long as the contact lasts, since the team root may be steered into the
// wall again each frame.
void CubeController::onTriggerStay(engine::Collider& other) {
  if (!isMaster || !onWallLayer(other)) return;
  pushBackFromWall(other);
}

void CubeController::pushBackFromWall(engine::Collider& wall) {
  if (teamID == 0) engine::Log::info("ddddddddddddddddd");
  ActorManager& am = *ActorManager::Instance;
  ActorBase* actor = am.getTeamActor(teamID);
  if (!actor) return;
  // The team root is moved, not the cube, so the whole team shifts together and the master keeps
  // its place in it.
  engine::Transform& root = actor->transform();
  engine::Vec3 p = root.position();
  const std::string& name = wall.gameObject().name();
  if (teamID == 0) engine::Log::info("壁名:" + name);
  // With a wall size of 20 the limit is 19.2: wall0 sets z to 19.2, wall2 sets it to -19.2, and x
  // stays as it was.
  float inside = am.getWallSize() - 0.8f;
  if (name == "wall0")
    p.z = inside;
  else if (name == "wall1")
    p.x = inside;
  else if (name == "wall2")
    p.z = -inside;
  else if (name == "wall3")
    p.x = -inside;
  root.setPosition(p);
}

// drop() makes the collider solid, and the first solid contact then ends the fall.
void CubeController::onCollisionEnter(engine::Collider& /*other*/) {
  dropDone();
}

void CubeController::setTeamID(int id) {
  teamID = id;
  // Shifts the ID by one so that mobs get group 0 and the player's team group 1. The collider is
  // looked up here, so this doesn't depend on awake() having filled bc.
  if (auto* collider = getComponent<engine::BoxCollider>()) collider->setCollisionGroup(id >= 0 ? id + 1 : 0);
}

void CubeController::addFriend(CubeController& cc) {
  cc.transform().setParent(&transform(), true);
  cc.setTeamID(teamID);
  cc.gameObject().setName(teamID == 0 ? "PCube" : "ECube");
  ActorManager& am = *ActorManager::Instance;
  cc.changeMaterial(am.getMaterial_Team(teamID), am.getMaterial_Face(teamID));
  if (auto* trail = cc.tr()) trail->setEnabled(false);
  if (teamID == 0) SoundManager::cue(SoundManager::Cue::Recruit);
  cc.pop();
}

void CubeController::pop() {
  if (!body) return;
  // The callback holds Refs and tests them on each call, because the cube may be destroyed while
  // the pop is still running.
  engine::Ref<engine::MeshRenderer> b = body, f = face;
  // The face plate swells about the cube's centre, so it stays on the swollen face instead of sinking in.
  engine::Vec3 pivot =
      face ? face->transform().inverseTransformPoint(transform().position()) : engine::Vec3(0);
  // Ends a pop already running on this body, so that two tweens don't drive the same draw scale.
  engine::Tween::kill(*body, true);
  engine::Tween::punch(*body, kPopPunch, kPopDuration, kPopVibrato, kPopElasticity,
                       [b, f, pivot](float offset) {
                         if (b) b->setDrawScale(1.0f + offset);
                         if (f) f->setDrawScale(1.0f + offset, pivot);
                       });
}

void CubeController::changeMaterial(std::shared_ptr<engine::Material> bodyMat,
                                    std::shared_ptr<engine::Material> faceMat) {
  if (body) body->setMaterial(std::move(bodyMat));
  if (face) face->setMaterial(std::move(faceMat));
}

void CubeController::drop() {
  if (auto* trail = tr()) trail->setEnabled(true);
  if (auto* collider = bc()) collider->setTrigger(false);
  if (rb) {
    rb->setUseGravity(true);
    rb->setConstraints(engine::Constraints::None);
    rb->setConstraints(engine::Constraints::FreezeRotation);
  }
}

void CubeController::dropDone() {
  auto found = engine().system<engine::Physics>().overlapBox(transform().position(), engine::Vec3(0.25f),
                                                             engine::kIdentityRotation,
                                                             engine::Layers::bit(engine::Layers::kMob));
  if (found.empty()) {
    destroy(gameObject());
    return;
  }
  if (rb) rb->setUseGravity(false);
  if (auto* collider = bc()) collider->setTrigger(true);
  if (rb) rb->setConstraints(engine::Constraints::FreezePosition);
  engine::Vec3 local = transform().localPosition();
  transform().setLocalPosition({local.x, 0.0f, local.z});
}

}  // namespace game
