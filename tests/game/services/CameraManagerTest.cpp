/*
 * Starts the game at a chosen screen size and checks what the camera manager measured from it:
 * width, height, their ratio, and the tall and portrait answers drawn from them. Each fixture is a
 * fresh game, so CameraManager::Instance has to be read after the fixture is built. The later
 * tests change the Screen system under a running game, once to show that the measures stay and
 * once to give a second manager different numbers from the first.
 */
#include "game/services/CameraManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"

using game::CameraManager;
using testing_support::GameFixture;

namespace {

// Looks the rig up by name on each call and dereferences the result directly, so the loaded scene
// must hold an object called TitleCamRig.
engine::Transform& titleRig(GameFixture& fx) {
  return fx.engine.findObject("TitleCamRig")->transform();
}

TEST(CameraManager, MeasuresTheScreenAndRaisesTheTitleRigOnTallScreens) {
  struct Case {
    const char* name;
    int width, height;
    // Height over width: 1920 / 1080 = 1.7778, while a landscape screen falls below 1.
    float rate;
    bool tall, portrait;
    float titleRigY;  // the scene places it at 15
  };
  for (const Case& c : {
           Case{"16:9 phone", 1080, 1920, 1.7777778f, false, true, 15.0f},
           Case{"exactly 1.78 stays low", 1000, 1780, 1.78f, false, true, 15.0f},
           Case{"just above 1.78", 1000, 1781, 1.781f, true, true, 21.5f},
           Case{"18:9 phone", 1080, 2160, 2.0f, true, true, 21.5f},
           Case{"19.5:9 phone", 1080, 2340, 2.1666667f, true, true, 21.5f},
           Case{"tablet", 1536, 2048, 1.3333334f, false, true, 15.0f},
           Case{"square counts as portrait", 1000, 1000, 1.0f, false, true, 15.0f},
           Case{"landscape phone", 2340, 1080, 0.46153846f, false, false, 15.0f},
       }) {
    SCOPED_TRACE(c.name);
    GameFixture fx(c.width, c.height);
    CameraManager& cm = *CameraManager::Instance;
    EXPECT_EQ(cm.Width, static_cast<float>(c.width));
    EXPECT_EQ(cm.Height, static_cast<float>(c.height));
    EXPECT_FLOAT_EQ(cm.Rate, c.rate);
    EXPECT_EQ(cm.IsIPhoneX(), c.tall);
    EXPECT_EQ(cm.IsPortrait(), c.portrait);
    EXPECT_EQ(cm.IsLandscape(), !c.portrait);
    EXPECT_EQ(cm.mainCam.get(), fx.engine.findObject("Main Camera")->getComponent<engine::Camera>());
    EXPECT_FLOAT_EQ(titleRig(fx).localPosition().y, c.titleRigY);
    EXPECT_FLOAT_EQ(titleRig(fx).localPosition().z, -15.0f);
    // The title stays where it is: the rig rose once, before the first frame.
    fx.step(1.0);
    EXPECT_FLOAT_EQ(titleRig(fx).localPosition().y, c.titleRigY);
  }
}

TEST(CameraManager, KeepsWhatItMeasuredWhenTheScreenTurns) {
  GameFixture fx(1080, 2340);
  // Turned after loading, with half a second of frames to follow. A manager that measured again
  // would get 1080 / 2340 = 0.46, and the size, tall and portrait checks would all fail.
  fx.engine.system<engine::Screen>().setSize(2340, 1080);
  fx.step(0.5);
  CameraManager& cm = *CameraManager::Instance;
  EXPECT_EQ(cm.Width, 1080.0f);
  EXPECT_EQ(cm.Height, 2340.0f);
  EXPECT_TRUE(cm.IsIPhoneX());
  EXPECT_TRUE(cm.IsPortrait());
  EXPECT_FLOAT_EQ(titleRig(fx).localPosition().y, 21.5f);

  // The player's rig is raised by the same measure, so a match started now still frames the tall view.
  game::GameManager::instance->GameEndFlag = true;
  fx.am().enemyNum = 1;
  fx.am().mobCount = 0;
  fx.am().startGame();
  EXPECT_FLOAT_EQ(fx.am().vcamInitY, 19.5f);
}

TEST(CameraManager, ADuplicateMeasuresThenLeavesWithItsObject) {
  GameFixture fx(1080, 1920);
  CameraManager* first = CameraManager::Instance.get();
  fx.engine.system<engine::Screen>().setSize(1080, 2340);

  auto& other = fx.object("CameraManager");
  auto& duplicate = other.addComponent<CameraManager>();
  // The duplicate sees a tall screen, so if it raised the rig it was handed, the rig would no
  // longer stand at 15.
  duplicate.vcamMain = titleRig(fx);
  // The Ref turns false once the object is destroyed, so it can still be asked after the frame,
  // when the plain references may no longer be used.
  engine::Ref<engine::GameObject> otherRef(other);
  EXPECT_EQ(duplicate.Height, 2340.0f);
  EXPECT_TRUE(duplicate.IsIPhoneX());
  EXPECT_EQ(CameraManager::Instance.get(), first);
  EXPECT_TRUE(otherRef) << "removed at the end of the frame, not at once";

  fx.frame();
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(CameraManager::Instance.get(), first);
  EXPECT_EQ(first->Height, 1920.0f);
  EXPECT_FLOAT_EQ(titleRig(fx).localPosition().y, 15.0f) << "the duplicate raised no rig";
}

}  // namespace
