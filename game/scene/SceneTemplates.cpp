#include "game/scene/SceneTemplates.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CountChild.h"
#include "game/actors/CubeController.h"
#include "game/actors/EnemyController.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/actors/TitleActorCtrl.h"
#include "game/match/MobFxCtrl.h"
#include "game/scene/RigLookAt.h"

namespace game {

namespace {
// Collider edge and grid step in one, so neighbouring members touch without a gap. It has to match
// the 0.5 used for the palette's cube mesh, or the drawn cubes and their colliders drift apart.
constexpr float kCube = 0.5f;

// A cube's body and box settings, made once: built as a temporary for each of a match start's two
// thousand cubes, each went through the stack in pieces that the wider loads handing it on waited for.
const engine::Rigidbody::Settings kCubeBodySettings{
    .useGravity = false, .isKinematic = false, .constraints = engine::Constraints::FreezeAll};
const engine::BoxCollider::Settings kCubeBoxSettings{.size = engine::Vec3(kCube), .isTrigger = true};

engine::GameObject& child(engine::GameObject& parent, const char* name, engine::Vec3 local) {
  engine::GameObject& o = parent.engine().createObject(name, &parent.transform());
  o.transform().setLocalPosition(local);
  return o;
}

// A team: a kinematic root with the actor, and a master with members at grid offsets below it.
engine::GameObject& buildTeam(engine::GameObject& root, const ScenePalette& p, int teamID,
                              const std::vector<engine::Vec2>& members,
                              const std::shared_ptr<engine::Material>& master,
                              const std::shared_ptr<engine::Material>& team,
                              const std::shared_ptr<engine::Material>& face, const char* memberName) {
  // Gravity and forces don't move a kinematic body, so the team's position is set by code and the
  // cubes follow as children.
  root.addComponent<engine::Rigidbody>(engine::Rigidbody::Settings{.useGravity = false, .isKinematic = true});
  auto& actor = root.addComponent<ActorBase>();
  actor.teamID = teamID;
  root.addComponent<CountChild>();
  engine::GameObject& m = child(root, "Master", engine::Vec3(0.0f));
  // buildCube has to come first: it adds the CubeController and MeshRenderer that the next lines
  // fetch and use without a null check.
  SceneTemplates::buildCube(m, p, true, master, face);
  m.getComponent<CubeController>()->setTeamID(teamID);
  m.getComponent<CubeController>()->isMaster = true;
  actor.master = engine::Ref<engine::GameObject>(m);
  // This is the renderer of the master cube's own body, not the one on its Face child.
  actor.face = m.getComponent<engine::MeshRenderer>();
  for (engine::Vec2 g : members) {
    // Grid y becomes world depth: {0, -2} lands at z = -1.0, two cubes behind the master. Members
    // hang under the master, not the root, so they move and turn with it.
    engine::GameObject& c = child(m, memberName, {g.x * kCube, 0, g.y * kCube});
    SceneTemplates::buildCube(c, p, false, team, face);
    c.getComponent<CubeController>()->setTeamID(teamID);
  }
  return m;
}

// The rig the camera follows: behind the team and above it, looking down at about 55 degrees.
void addCameraRig(engine::GameObject& root, JoystickPlayerController& jpc) {
  // From 13 up, a 55 degree slope meets the ground about 9.1 units ahead, almost exactly at the
  // team's root 9 units in front. Change height, distance and angle together to keep the team
  // centred.
  engine::GameObject& rig = child(root, "vcamPlayer", {0, 13.0f, -9.0f});
  rig.transform().setLocalRotation(engine::eulerDegrees({55, 0, 0}));
  rig.addComponent<RigLookAt>();
  jpc.vcamPlayer = engine::Ref<engine::Transform>(rig.transform());
}
}  // namespace

engine::GameObject& SceneTemplates::object(engine::Engine& e, const char* name, engine::Vec3 pos,
                                           engine::Transform* parent) {
  engine::GameObject& o = e.createObject(name, parent);
  o.transform().setLocalPosition(pos);
  return o;
}

void SceneTemplates::buildCube(engine::GameObject& obj, const ScenePalette& p, bool master,
                               const std::shared_ptr<engine::Material>& body,
                               const std::shared_ptr<engine::Material>& face) {
  obj.setLayer(engine::Layers::kMob);
  auto& bodyRenderer = obj.addComponent<engine::MeshRenderer>(master ? p.masterCube : p.cube, body);
  auto& rigidbody = obj.addComponent<engine::Rigidbody>(kCubeBodySettings);
  auto& collider = obj.addComponent<engine::BoxCollider>(kCubeBoxSettings);
  // Off until the cube drops: made so, not switched off once added.
  obj.addComponent<engine::TrailRenderer>(engine::TrailSettings{.time = 0.35f, .width = 0.22f}, false);
  auto& cube = obj.addComponent<CubeController>();

  // The face looks back at the camera, which stays behind the teams (-z).
  float half = (master ? 0.6f : kCube) * 0.5f + 0.004f;
  engine::GameObject& f = obj.engine().createObject("Face", &obj.transform());
  // Worked out once: a match start builds two thousand cubes.
  static const engine::Quat kFacingBack = engine::eulerDegrees({0, 180, 0});
  f.transform().setLocalPositionAndRotation({0, 0.02f, -half}, kFacingBack);
  // Awake runs when the copy is done, and would find just these.
  cube.takeParts(bodyRenderer, f.addComponent<engine::MeshRenderer>(p.facePlate, face), rigidbody, collider);
  if (master) {
    // A crown plate on top: names with "Face" are left out of every team walk.
    engine::GameObject& crown = child(obj, "CrownFace", {0, 0.33f, 0});
    crown.addComponent<engine::MeshRenderer>(p.crownPlate, p.crown);
  }
}

// Offsets are in cubes from the master, which sits at {0, 0} and isn't listed: the bar has three
// entries but makes four cubes. An entry of {0, 0} would bury a member inside the master.
const std::vector<std::vector<engine::Vec2>>& SceneTemplates::enemyShapes() {
  static const std::vector<std::vector<engine::Vec2>> shapes = {
      {{0, 1}, {0, 2}, {0, -1}},            // bar
      {{1, 0}, {2, 0}, {0, 1}, {0, 2}},     // corner
      {{-1, 0}, {1, 0}, {0, -1}, {0, -2}},  // T
      {{1, 0}, {0, 1}, {1, 1}},             // block
      {{1, 0}, {-1, 0}, {0, 1}, {0, -1}},   // cross
      {{-1, 1}, {1, 1}, {-2, 2}, {2, 2}},   // wedge
  };
  return shapes;
}

engine::Template SceneTemplates::mob() const {
  // Capturing a local copy rather than palette_ keeps this object's pointer out of the lambda, so
  // the template still works after the SceneTemplates is gone.
  ScenePalette p = palette_;
  return {"Mob", [p](engine::GameObject& root) { buildCube(root, p, false, p.mob, p.mob); }};
}

engine::Template SceneTemplates::player() const {
  ScenePalette p = palette_;
  return {"Player", [p](engine::GameObject& root) {
            buildTeam(root, p, 0, {{-1, 0}, {1, 0}}, p.playerMaster, p.playerTeam, p.playerFace, "PCube");
            // The controller is created as the argument, before the rig exists, and addCameraRig
            // then stores the rig in its vcamPlayer.
            addCameraRig(root, root.addComponent<JoystickPlayerController>());
          }};
}

std::vector<engine::Template> SceneTemplates::enemies() const {
  std::vector<engine::Template> out;
  for (const auto& shape : enemyShapes()) {
    ScenePalette p = palette_;
    // One template per shape, in the order of enemyShapes. Id 10 lies outside the palette's 0 to
    // 6, so an uncloned enemy doesn't share an id with the player's team 0.
    out.push_back({"Enemy", [p, shape](engine::GameObject& root) {
                     // Recoloured by setTeamID once cloned; enemy 0's look until then.
                     buildTeam(root, p, 10, shape, p.enemyMaster[0], p.enemyTeam[0], p.enemyFace[0], "ECube");
                     root.addComponent<EnemyController>();
                   }});
  }
  return out;
}

// A master with no members, steered like the player: it gets the joystick controller and a camera
// rig, not an EnemyController.
engine::Template SceneTemplates::emptyEnemy() const {
  ScenePalette p = palette_;
  return {"actor_enemy_type", [p](engine::GameObject& root) {
            buildTeam(root, p, 10, {}, p.enemyMaster[0], p.enemyTeam[0], p.enemyFace[0], "ECube");
            addCameraRig(root, root.addComponent<JoystickPlayerController>());
          }};
}

engine::Template SceneTemplates::titleActor() const {
  ScenePalette p = palette_;
  return {
      "TitleActor", [p](engine::GameObject& root) {
        // Four cubes: the player's row of three with one more in front, at z = 0.5. No rig or
        // joystick is attached.
        buildTeam(root, p, 0, {{-1, 0}, {1, 0}, {0, 1}}, p.playerMaster, p.playerTeam, p.playerFace, "PCube");
        root.addComponent<TitleActorCtrl>();
      }};
}

engine::Template SceneTemplates::burst() const {
  ScenePalette p = palette_;
  return {"MobFx", [p](engine::GameObject& root) {
            // Big enough to read at phone size from the camera's height: chunks of about half a cube
            // that fly wide and linger for a second.
            root.addComponent<engine::ParticleSystem>(engine::ParticleSettings{.burstCount = 26,
                                                                               .lifetime = 1.1f,
                                                                               .startSpeed = 7.5f,
                                                                               .startSize = 0.3f,
                                                                               .gravity = 12.0f,
                                                                               .playOnEnable = true});
            auto& psr = root.addComponent<engine::ParticleSystemRenderer>(
                engine::ParticleRendererSettings{.material = p.mob, .shape = engine::ParticleShape::Cube});
            // The controller is handed the renderer, which starts with the neutral mob material.
            root.addComponent<MobFxCtrl>().psr = engine::Ref<engine::ParticleSystemRenderer>(psr);
          }};
}

engine::Template SceneTemplates::confetti() const {
  ScenePalette p = palette_;
  return {"Confetti", [p](engine::GameObject& root) {
            // One burst per team colour, so the confetti shows every colour of the match.
            for (std::size_t i = 0; i < p.confetti.size(); ++i) {
              // A renderer takes one material, so each colour needs its own child. Seven colours
              // at 40 pieces make 280, and the seeds 11 to 17 differ so the bursts don't fly in
              // identical patterns.
              engine::GameObject& part = child(root, "ConfettiPart", {0, 0, 0});
              part.addComponent<engine::ParticleSystem>(
                  engine::ParticleSettings{.burstCount = 40,
                                           .lifetime = 3.0f,
                                           .startSpeed = 7.0f,
                                           .startSize = 0.14f,
                                           .gravity = 4.0f,
                                           .coneAngle = 60.0f,
                                           .maxSpin = 540.0f,
                                           .playOnEnable = true,
                                           .worldSpace = false,
                                           .seed = static_cast<std::uint32_t>(11 + i)});
              part.addComponent<engine::ParticleSystemRenderer>(engine::ParticleRendererSettings{
                  .material = p.confetti[i], .shape = engine::ParticleShape::Quad});
            }
          }};
}

}  // namespace game
