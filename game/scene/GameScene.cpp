#include "game/scene/GameScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/services/ServiceKeys.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/match/ActorManager.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"
#include "game/scene/CameraRigSelector.h"
#include "game/scene/FaceSkins.h"
#include "game/scene/SceneHud.h"
#include "game/scene/ScenePalette.h"
#include "game/scene/SceneTemplates.h"
#include "game/scene/SettingsHud.h"
#include "game/scene/SkinShop.h"
#include "game/services/AdManager.h"
#include "game/services/CameraManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/SoundManager.h"
#include "game/services/TenjinManager.h"

namespace game {

namespace {
using engine::Vec3;

void buildArena(engine::Engine& e, const ScenePalette& p, ActorManager& am) {
  // The field is 100 x 100 with its top at the cubes' bottom face; a darker rim lies outside it.
  auto& floor = SceneTemplates::object(e, "Floor", {0, -0.75f, 0});
  floor.transform().setLocalScale({100, 1, 100});
  floor.addComponent<engine::MeshRenderer>(p.unitCube, p.floor);
  floor.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{});
  auto& rim = SceneTemplates::object(e, "Rim", {0, -0.8f, 0});
  rim.transform().setLocalScale({260, 1, 260});
  rim.addComponent<engine::MeshRenderer>(p.unitCube, p.rim);

  auto& walls = SceneTemplates::object(e, "Walls");
  for (int i = 0; i < 4; ++i) {
    std::string name = "wall" + std::to_string(i);
    auto& wall = SceneTemplates::object(e, name.c_str(), Vec3(0.0f), &walls.transform());
    wall.setLayer(engine::Layers::kWall);
    if (i % 2 == 1) wall.transform().setLocalRotation(engine::eulerDegrees({0, 90, 0}));
    // Placed at full size, as the match controller expects to find them before the first match.
    const Vec3 sides[4] = {{0, 0, 50}, {50, 0, 0}, {0, 0, -50}, {-50, 0, 0}};
    wall.transform().setLocalPosition(sides[i]);
    wall.transform().setLocalScale({100, 2, 0.2f});
    wall.addComponent<engine::MeshRenderer>(p.unitCube, p.wall);
    wall.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.isTrigger = true});
    am.boxWalls.emplace_back(wall.transform());
  }
  am.WallContainer = engine::Ref<engine::Transform>(walls.transform());

  auto& logo = SceneTemplates::object(e, "TitleLogoOnGround", {0, -0.24f, 0});
  logo.transform().setLocalScale({11, 0.02f, 11});
  logo.transform().setLocalRotation(engine::eulerDegrees({0, 45, 0}));
  logo.addComponent<engine::MeshRenderer>(p.unitCube, p.logo);
  am.TitleLogoOnGround = engine::Ref<engine::GameObject>(logo);
}

// The sun stands high behind the cameras (which look along +z), a little to the left: the cubes' faces,
// on their -z side, are the brightest side the player sees, so their dark features read; the tops come
// next and the sides last, so a cube's three visible faces still differ.
void light(engine::Engine& e) {
  engine::LightingSettings& l = e.system<engine::Renderer>().lighting();
  l.sunDirection = glm::normalize(Vec3(0.3f, -0.72f, 0.95f));
  // Strong enough that the floor, lit from higher up than before, stays pale sand.
  l.sunColor = {0.78f, 0.76f, 0.71f, 1};
  l.ambient = {0.52f, 0.53f, 0.57f, 1};
}

// The screen classifier comes after the camera, so it finds the main camera when it measures.
void buildCamera(engine::Engine& e, ActorManager& am) {
  auto& titleRig = SceneTemplates::object(e, "TitleCamRig", {0, 15, -15});
  titleRig.transform().setLocalRotation(engine::eulerDegrees({45, 0, 0}));
  auto& cam = SceneTemplates::object(e, "Main Camera", titleRig.transform().localPosition());
  cam.transform().setLocalRotation(titleRig.transform().localRotation());
  cam.addComponent<engine::Camera>(engine::CameraSettings{.fieldOfView = 55,
                                                          .nearClipPlane = 0.3f,
                                                          .farClipPlane = 400,
                                                          .backgroundColor = {0.36f, 0.34f, 0.33f, 1}});
  cam.addComponent<engine::CameraFollow>(
      engine::CameraFollowSettings{.positionSharpness = 5, .rotationSharpness = 5});
  cam.addComponent<CameraRigSelector>().titleRig = engine::Ref<engine::Transform>(titleRig.transform());
  // Confetti rains in front of the camera, wherever it looks.
  auto& fxCam = SceneTemplates::object(e, "FxCamParent", {0, 0, 6}, &cam.transform());
  am.FxCamParent = engine::Ref<engine::Transform>(fxCam.transform());
  SceneTemplates::object(e, "CameraManager").addComponent<CameraManager>().vcamMain =
      engine::Ref<engine::Transform>(titleRig.transform());
}

void wireTemplates(const ScenePalette& p, ActorManager& am) {
  SceneTemplates t(p);
  am.mobPrefab = t.mob();
  am.playerPrefab = t.player();
  am.enemyPrefabs = t.enemies();
  am.emptyEnemyPrefab = t.emptyEnemy();
  am.titleActorPrefab = t.titleActor();
  am.mobFxPrefab = t.burst();
  am.confettiPrefab = t.confetti();
  am.mob_mat = p.mob;
  am.p_Team_mat = p.playerTeam;
  am.p_Master_mat = p.playerMaster;
  am.p_Face_mat = p.playerFace;
  am.e_Team_mat = p.enemyTeam;
  am.e_Master_mat = p.enemyMaster;
  am.e_Face_mat = p.enemyFace;
}

void wireHud(const SceneHud& hud, ActorManager& am) {
  am.headerPnl = hud.headerPnl;
  am.timerText = hud.timerText;
  am.killCountPanel = hud.killCountPanel;
  am.killCountText = hud.killCountText;
  am.scoreBoard = hud.scoreBoard;
  am.scorePanels = hud.scorePanels;
  am.PopupParent = hud.popupParent;
  am.popupPrefab = hud.popupPrefab;
  am.coinPopupPrefab = hud.coinPopupPrefab;
  am.joystick = hud.joystick;
  am.titlePnl = hud.titlePnl;
  am.gameoverPnl = hud.gameoverPnl;
  am.clearPnl = hud.clearPnl;
  am.targetCursor = hud.targetCursor;
}

// Six start points on a ring well inside the walls, away from the player at the centre.
void buildSpawnPoints(engine::Engine& e, ActorManager& am) {
  auto& holder = SceneTemplates::object(e, "EnemySpawnPos");
  const Vec3 points[6] = {{-30, 0, 30}, {30, 0, 30}, {38, 0, -4}, {26, 0, -34}, {-26, 0, -34}, {-38, 0, -4}};
  for (const Vec3& pt : points) {
    auto& sp = SceneTemplates::object(e, "SpawnPoint", pt, &holder.transform());
    am.enemySpawnPos.emplace_back(sp.transform());
  }
}

void buildMain(engine::Engine& e) {
  ScenePalette palette = ScenePalette::create(e);

  // The progress store comes first: components start in creation order, so its load has run when
  // the match controller builds the first title, which shows the stored face and the badge.
  auto& skins = SceneTemplates::object(e, "SkinManager").addComponent<SkinManager>();
  skins.skinList = FaceSkins::build();
  auto& amObj = SceneTemplates::object(e, "ActorManager");
  auto& am = amObj.addComponent<ActorManager>();
  SceneTemplates::object(e, "GameManager").addComponent<GameManager>();
  auto& ads = SceneTemplates::object(e, "AdManager").addComponent<AdManager>();
  // The ad units are build settings, not values written into the scene.
  ads.Android_Interstitial = engine::ServiceKeys::adUnit();
  ads.ios_Interstitial = ads.Android_Interstitial;
  SceneTemplates::object(e, "FirebaseManager").addComponent<FirebaseManager>();
  SceneTemplates::object(e, "SoundManager").addComponent<SoundManager>();
  SceneTemplates::object(e, "TenjinManager").addComponent<TenjinManager>();

  buildArena(e, palette, am);
  light(e);
  buildCamera(e, am);
  am.ActorParent = engine::Ref<engine::Transform>(SceneTemplates::object(e, "ActorParent").transform());
  am.MobParent = engine::Ref<engine::Transform>(SceneTemplates::object(e, "MobParent").transform());
  am.FxParent = engine::Ref<engine::Transform>(SceneTemplates::object(e, "FxParent").transform());
  am.TitleActor = engine::Ref<engine::GameObject>(SceneTemplates::object(e, "TitleActor"));
  buildSpawnPoints(e, am);
  wireTemplates(palette, am);
  SceneHud hud = SceneHud::build(e);
  wireHud(hud, am);
  if (hud.titlePnl) SettingsHud::build(e, hud.titlePnl->transform());

  // Built over the HUD, so the open panel covers whatever the HUD still shows.
  engine::Transform* safeArea = hud.canvas->transform().find("SafeArea");
  engine::GameObject* camera = e.findObject("Main Camera");
  if (!safeArea || !camera) return;
  SkinShop shop =
      SkinShop::build(e, *safeArea, camera->transform(), palette, static_cast<int>(skins.skinList.size()));
  skins.skinPnl = shop.panel;
  skins.SkinActor = shop.skinActor;
}
}  // namespace

void registerGameScene() {
  engine::Engine::registerScene("Main", buildMain);
}

}  // namespace game
