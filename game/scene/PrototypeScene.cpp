#include "game/scene/PrototypeScene.h"

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/prototype/EnemyManager.h"
#include "game/prototype/Following.h"
#include "game/prototype/PlayerController.h"
#include "game/prototype/PlayerManager.h"
#include "game/prototype/ReverseCollider.h"
#include "game/prototype/TestManager.h"
#include "game/scene/PrototypeSteering.h"
#include "game/scene/ScenePalette.h"
#include "game/scene/SceneTemplates.h"

namespace game {

namespace {
using engine::Vec3;

// The room is 16 x 16 inside, its floor's top at y = 0; cubes are 0.5 across, as in the game.
constexpr float kRoom = 16.0f;
constexpr float kRoomHeight = 2.5f;
constexpr float kCubeY = 0.25f;
constexpr float kMasterY = 0.3f;  // the larger master cube's centre
// The player's idle walk: a square well inside the walls, round the obstacles in the middle.
const Vec3 kLoop[4] = {
    {-5.5f, kCubeY, -5.5f}, {5.5f, kCubeY, -5.5f}, {5.5f, kCubeY, 5.5f}, {-5.5f, kCubeY, 5.5f}};

engine::GameObject& block(engine::Engine& e, const char* name, Vec3 center, Vec3 size, const ScenePalette& p,
                          const std::shared_ptr<engine::Material>& material) {
  auto& o = SceneTemplates::object(e, name, center);
  o.transform().setLocalScale(size);
  o.addComponent<engine::MeshRenderer>(p.unitCube, material);
  o.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{});
  return o;
}

void buildRoom(engine::Engine& e, const ScenePalette& p) {
  auto floorMat = engine::Material::create({.name = "proto_floor",
                                            .color = {1, 1, 1, 1},
                                            .mainTexture = p.floor->mainTexture(),
                                            .textureScale = {3.2f, 3.2f}});
  // Just inside the room's walls, so no face of the two lies in the same plane.
  block(e, "Floor", {0, -0.25f, 0}, {kRoom - 0.02f, 0.5f, kRoom - 0.02f}, p, floorMat);

  // Darker ground outside, where the camera looks past the room's cut-away near wall.
  auto& rim = SceneTemplates::object(e, "Rim", {0, -0.8f, 0});
  rim.transform().setLocalScale({80, 1, 80});
  rim.addComponent<engine::MeshRenderer>(p.unitCube, p.rim);

  // The room shares the unit cube with the floor and the obstacles; turning it inside out takes a copy.
  auto& room = SceneTemplates::object(e, "Room", {0, kRoomHeight / 2 - 0.5f, 0});
  room.transform().setLocalScale({kRoom, kRoomHeight, kRoom});
  room.addComponent<engine::MeshRenderer>(
      p.unitCube, engine::Material::create({.name = "proto_room", .color = {0.93f, 0.86f, 0.78f, 1}}));
  room.addComponent<ReverseCollider>();

  auto stone = engine::Material::create({.name = "proto_obstacle", .color = {0.55f, 0.53f, 0.56f, 1}});
  block(e, "Obstacle", {-1.0f, 0.75f, 0.5f}, {7.0f, 1.5f, 0.6f}, p, stone);
  block(e, "Obstacle", {2.25f, 0.75f, -2.0f}, {0.6f, 1.5f, 4.0f}, p, stone);
}

engine::GameObject& buildPlayer(engine::Engine& e, const ScenePalette& p, engine::Joystick& stick) {
  auto& player = SceneTemplates::object(e, "Player", {kLoop[0].x, kMasterY, kLoop[0].z});
  player.addComponent<engine::MeshRenderer>(p.masterCube, p.playerMaster);
  player.addComponent<engine::Rigidbody>(
      engine::Rigidbody::Settings{.constraints = engine::Constraints::FreezeRotation});
  player.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.size = engine::Vec3(0.6f)});
  player.addComponent<PlayerController>().PlayerMaterial = p.playerTeam;
  auto& steering = player.addComponent<PrototypeSteering>();
  steering.joystick = engine::Ref<engine::Joystick>(stick);
  steering.loop.assign(std::begin(kLoop), std::end(kLoop));

  // Companions wait, hidden, stacked on the player's head.
  auto& manager = player.addComponent<PlayerManager>();
  for (int i = 0; i < 3; ++i) {
    auto& t = SceneTemplates::object(e, "Tsure", {0, 0.55f + 0.5f * float(i), 0}, &player.transform());
    t.transform().setLocalScale(Vec3(0.8f));
    t.addComponent<engine::MeshRenderer>(p.cube, p.crown);
    t.setActive(false);
    manager.Tsure.emplace_back(t);
  }
  SceneTemplates::object(e, "TestManager", Vec3(0.0f)).addComponent<TestManager>().TsureHuman = manager.Tsure;

  // Behind and above, looking down at 55 degrees.
  auto& rig = SceneTemplates::object(e, "PlayerCamRig", {0, 10, -7}, &player.transform());
  rig.transform().setLocalRotation(engine::eulerDegrees({55, 0, 0}));
  return player;
}

void buildPickups(engine::Engine& e, const ScenePalette& p) {
  // Along the player's walk, so it takes them in; three named as the game's sky mobs are.
  const Vec3 mobs[] = {{-2.5f, kCubeY, -5.6f}, {0.0f, kCubeY, -5.4f}, {2.5f, kCubeY, -5.6f},
                       {5.6f, kCubeY, -2.0f},  {5.4f, kCubeY, 1.0f},  {5.6f, kCubeY, 3.5f},
                       {2.0f, kCubeY, 5.4f},   {-1.0f, kCubeY, 5.6f}, {-5.6f, kCubeY, 2.5f},
                       {-5.4f, kCubeY, -1.0f}};
  for (std::size_t i = 0; i < std::size(mobs); ++i) {
    auto& m = SceneTemplates::object(e, i % 3 == 2 ? "Mob_sky" : "Mob", mobs[i]);
    m.setLayer(engine::Layers::kMob);
    m.addComponent<engine::MeshRenderer>(p.cube, p.mob);
    m.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
  }
  // Three at the far corners of the walk and one half way back up its last side: the fourth finds
  // every companion already out. Their colours stay clear of the follower's and the companions'.
  const Vec3 enemies[] = {
      {5.7f, kMasterY, -5.7f}, {5.7f, kMasterY, 5.7f}, {-5.7f, kMasterY, 5.7f}, {-5.6f, kMasterY, 0.8f}};
  const std::size_t colours[] = {0, 1, 4, 5};
  for (int i = 0; i < 4; ++i) {
    auto& enemy = SceneTemplates::object(e, "Enemy", enemies[i]);
    enemy.addComponent<engine::MeshRenderer>(p.masterCube, p.enemyTeam[colours[i]]);
    enemy.addComponent<engine::BoxCollider>(
        engine::BoxCollider::Settings{.size = Vec3(0.6f), .isTrigger = true});
    enemy.addComponent<EnemyManager>();
  }
}

void buildFollower(engine::Engine& e, const ScenePalette& p, engine::GameObject& player) {
  auto& follower = SceneTemplates::object(e, "Follower", {5.0f, kMasterY, 4.0f});
  constexpr float kSpeed = 4.5f;
  follower.addComponent<engine::NavMeshAgent>(engine::NavMeshAgentSettings{
      .speed = kSpeed, .acceleration = 14.0f, .angularSpeed = 540.0f, .baseOffset = kMasterY});
  // The visible body is a child, so the walk's bob and lean ride on top of the agent's moves.
  auto& body = SceneTemplates::object(e, "Body", Vec3(0.0f), &follower.transform());
  body.addComponent<engine::MeshRenderer>(p.masterCube, p.enemyTeam[2]);
  auto& animator = follower.addComponent<engine::Animator>();
  animator.addMotion(body.transform(), engine::WalkMotion{.parameter = "Speed",
                                                          .fullAt = kSpeed,
                                                          .bob = {0, 0.14f, 0},
                                                          .lean = {12, 0, 0},
                                                          .stepsPerSecond = 4.0f,
                                                          .blendTime = 0.12f});
  auto& following = follower.addComponent<Following>();
  following.player = engine::Ref<engine::GameObject>(player);
  // It keeps a step behind rather than walking into the player.
  following.arrivedDistance = 1.2f;
  following.followDistance = 2.0f;
}

engine::Joystick& buildHud(engine::Engine& e) {
  auto& canvas = e.createObject("Canvas");
  canvas.setLayer(engine::Layers::kUI);
  canvas.addComponent<engine::Canvas>();
  engine::RectTransform::of(canvas);
  auto& stick = e.createObject("Joystick", &canvas.transform());
  stick.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(stick);
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 0.55f};
  rt.sizeDelta = {0, 0};
  return stick.addComponent<engine::Joystick>();
}

void buildCamera(engine::Engine& e, engine::GameObject& player) {
  auto& cam = SceneTemplates::object(e, "Main Camera", Vec3(0.0f));
  cam.addComponent<engine::Camera>(engine::CameraSettings{.fieldOfView = 55,
                                                          .nearClipPlane = 0.3f,
                                                          .farClipPlane = 200,
                                                          .backgroundColor = {0.36f, 0.34f, 0.33f, 1}});
  auto& follow = cam.addComponent<engine::CameraFollow>(
      engine::CameraFollowSettings{.positionSharpness = 5, .rotationSharpness = 5});
  follow.setRig(player.transform().find("PlayerCamRig"), true);
}

void buildPrototype(engine::Engine& e) {
  ScenePalette palette = ScenePalette::create(e);
  buildRoom(e, palette);
  engine::Joystick& stick = buildHud(e);
  engine::GameObject& player = buildPlayer(e, palette, stick);
  buildPickups(e, palette);
  buildFollower(e, palette, player);
  buildCamera(e, player);
}
}  // namespace

void registerPrototypeScene() {
  engine::Engine::registerScene("Prototype", buildPrototype);
}

}  // namespace game
