#include "game/panels/TargetCursorCtrl.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ContactFixture.h"
#include "game/actors/ActorBase.h"
#include "game/scene/CameraRigSelector.h"

using namespace game;
using engine::Ref;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;
using testing_support::ContactFixture;

namespace {

// On the default phone the cursor canvas is the whole 1080 x 1920 screen; a 90-unit cursor centred on its
// border puts the centres within +-495 by +-915.
constexpr float kBorderX = 495, kBorderY = 915;
constexpr float kDiag = 0.70710678f;

using Targets = std::vector<Ref<Transform>>;

engine::Camera& camera(ActorManager& am) {
  return *am.targetCursor->targetCamera;
}

Vec2 pointing(const engine::Component& c) {
  Vec3 up = c.transform().rotation() * Vec3(0, 1, 0);
  return {up.x, up.y};
}

void expectNear(Vec2 got, Vec2 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

// The empty arena with the camera held at the origin looking along +z: a point put at a viewport position
// through the camera projects back to exactly that position, so the view's edges can be hit exactly.
struct CursorFixture : ContactFixture {
  CursorFixture() {
    engine::Camera& cam = camera(am());
    cam.getComponent<engine::CameraFollow>()->setEnabled(false);
    cam.getComponent<CameraRigSelector>()->setEnabled(false);
    cam.transform().setPosition(Vec3(0.0f));
    cam.transform().setRotation(engine::kIdentityRotation);
  }

  TargetCursorCtrl& ctrl() { return *am().targetCursor; }
  engine::Image& cursor(std::size_t i) { return *ctrl().cursor[i]; }
  Vec3 worldAt(Vec3 viewport) { return camera(am()).viewportToWorldPoint(viewport); }

  Transform& marker(Vec3 viewport) {
    Transform& t = object("Target").transform();
    t.setPosition(worldAt(viewport));
    return t;
  }

  /// Leaves a cursor as the scene might: shown or not, somewhere, turned some way.
  void preset(std::size_t i, bool shown, Vec2 at, float degrees) {
    cursor(i).setEnabled(shown);
    cursor(i).rectTransform().setAnchoredPosition(at);
    cursor(i).transform().setRotation(engine::eulerDegrees({0, 0, degrees}));
  }
  void expectPreset(std::size_t i, bool shown, Vec2 at, float degrees) {
    SCOPED_TRACE("cursor " + std::to_string(i));
    EXPECT_EQ(cursor(i).enabled(), shown);
    expectNear(cursor(i).rectTransform().anchoredPosition(), at);
    float rad = glm::radians(degrees);
    expectNear(pointing(cursor(i)), {-std::sin(rad), std::cos(rad)});
  }
};

}  // namespace

TEST(TargetCursor, SceneGivesSixHiddenArrowsInTheEnemyColoursWatchingTheMainCamera) {
  testing_support::GameFixture fx;
  TargetCursorCtrl& ctrl = *fx.am().targetCursor;
  EXPECT_EQ(ctrl.targetCamera.get(), engine::Camera::main(fx.engine));
  ASSERT_EQ(ctrl.cursor.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("cursor " + std::to_string(i));
    engine::Image& c = *ctrl.cursor[i];
    EXPECT_FALSE(c.enabled());
    EXPECT_TRUE(c.sprite);
    EXPECT_FALSE(c.raycastTarget);
    EXPECT_EQ(c.color, fx.am().getTeamColor(10 + static_cast<int>(i)));
    EXPECT_EQ(c.rectTransform().size(), Vec2(90, 90));
  }
  EXPECT_NE(ctrl.cursor[0]->color, ctrl.cursor[1]->color);
}

TEST(TargetCursor, ArrowSitsOnTheBorderWhereTheClampedProjectionFallsAndPointsThere) {
  struct Case {
    const char* name;
    Vec3 viewport;
    bool shown;
    Vec2 at{};
    Vec2 dir{};
  };
  const Case cases[] = {
      {"in view", {0.5f, 0.5f, 10}, false},
      {"on the left edge: in view", {0, 0.5f, 10}, false},
      {"on the bottom edge: in view", {0.5f, 0, 10}, false},
      {"on the bottom-left corner: in view", {0, 0, 10}, false},
      {"on the right edge: out of view", {1, 0.5f, 10}, true, {kBorderX, 0}, {1, 0}},
      {"on the top edge: out of view", {0.5f, 1, 10}, true, {0, kBorderY}, {0, 1}},
      {"far right at mid height", {4, 0.5f, 10}, true, {kBorderX, 0}, {1, 0}},
      {"below, left of centre",
       {0.25f, -3, 10},
       true,
       {-kBorderX + 0.25f * 2 * kBorderX, -kBorderY},
       {-0.4472136f, -0.8944272f}},
      {"beyond the top-right corner", {3, 2, 10}, true, {kBorderX, kBorderY}, {kDiag, kDiag}},
      {"behind the camera: negated, so bottom-left",
       {0.3f, 0.6f, -5},
       true,
       {-kBorderX, -kBorderY},
       {-kDiag, -kDiag}},
      {"behind the camera, negated into view", {-0.5f, -0.5f, -5}, false},
  };
  CursorFixture fx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start from the opposite state so that every case has to set it.
    fx.preset(0, !c.shown, {1234, 567}, 33);
    fx.ctrl().setTarget({Ref<Transform>(fx.marker(c.viewport))});
    fx.frame();
    engine::Image& arrow = fx.cursor(0);
    EXPECT_EQ(arrow.enabled(), c.shown);
    if (!c.shown) continue;
    expectNear(arrow.rectTransform().anchoredPosition(), c.at);
    expectNear(pointing(arrow), c.dir);
  }
}

TEST(TargetCursor, FarRightArrowIsTurnedMinusNinetyDegreesInTheWorldWhateverItsParentDoes) {
  CursorFixture fx;
  fx.cursor(0).transform().parent()->setLocalRotation(engine::eulerDegrees({0, 0, 30}));
  fx.ctrl().setTarget({Ref<Transform>(fx.marker({4, 0.5f, 10}))});
  fx.frame();
  engine::Quat want = engine::eulerDegrees({0, 0, -90});
  EXPECT_NEAR(std::abs(glm::dot(fx.cursor(0).transform().rotation(), want)), 1.0f, 1e-5f);
}

TEST(TargetCursor, DestroyedMasterHidesItsCursorForGoodWhileTheOthersKeepFollowing) {
  CursorFixture fx;
  ActorBase& right = fx.team(10, fx.worldAt({4, 0.5f, 25}));
  ActorBase& left = fx.team(11, fx.worldAt({-3, 0.5f, 25}), 1);
  ActorBase& top = fx.team(12, fx.worldAt({0.5f, 4, 25}), 2);
  fx.ctrl().setTarget({Ref<Transform>(right.master->transform()), Ref<Transform>(left.master->transform()),
                       Ref<Transform>(top.master->transform())});
  fx.frame();
  fx.expectPreset(0, true, {kBorderX, 0}, -90);
  fx.expectPreset(1, true, {-kBorderX, 0}, 90);
  fx.expectPreset(2, true, {0, kBorderY}, 0);

  fx.engine.destroy(*left.master);
  fx.frame();
  fx.frame();
  EXPECT_FALSE(fx.cursor(1).enabled());
  // Shown again from outside, it is hidden again on the next frame: the dead target never comes back.
  fx.cursor(1).setEnabled(true);
  top.transform().setPosition(fx.worldAt({0.5f, -3, 25}));
  fx.frame();
  EXPECT_FALSE(fx.cursor(1).enabled());
  fx.expectPreset(0, true, {kBorderX, 0}, -90);
  fx.expectPreset(2, true, {0, -kBorderY}, 180);
  EXPECT_EQ(fx.ctrl().targets().size(), 3u);
}

TEST(TargetCursor, CursorsBeyondTheTargetsAndAllCursorsAfterInitTargetAreLeftAlone) {
  CursorFixture fx;
  for (std::size_t i = 2; i < 6; ++i) fx.preset(i, i % 2 == 0, {10.0f * i, -20.0f * i}, 15.0f * i);
  fx.ctrl().setTarget(
      {Ref<Transform>(fx.marker({4, 0.5f, 10})), Ref<Transform>(fx.marker({0.5f, 0.5f, 10}))});
  fx.step(0.1);
  fx.expectPreset(0, true, {kBorderX, 0}, -90);
  EXPECT_FALSE(fx.cursor(1).enabled());
  for (std::size_t i = 2; i < 6; ++i) fx.expectPreset(i, i % 2 == 0, {10.0f * i, -20.0f * i}, 15.0f * i);

  fx.ctrl().initTarget();
  EXPECT_TRUE(fx.ctrl().targets().empty());
  fx.preset(0, false, {1, 2}, 45);
  fx.preset(1, true, {3, 4}, 60);
  fx.step(0.1);
  fx.expectPreset(0, false, {1, 2}, 45);
  fx.expectPreset(1, true, {3, 4}, 60);
}

TEST(TargetCursor, SetTargetKeepsTheHandedOverListAndItsOwnCopyHandedBack) {
  CursorFixture fx;
  Targets list{Ref<Transform>(fx.marker({4, 0.5f, 10})), Ref<Transform>(fx.marker({-4, 0.5f, 10}))};
  const Ref<Transform>* storage = list.data();
  fx.ctrl().setTarget(std::move(list));
  EXPECT_EQ(fx.ctrl().targets().data(), storage);
  // By value, a list handed back is a copy made before the old one is cleared, so nothing is lost.
  Targets before = fx.ctrl().targets();
  fx.ctrl().setTarget(fx.ctrl().targets());
  EXPECT_EQ(fx.ctrl().targets(), before);
  fx.frame();
  EXPECT_TRUE(fx.cursor(1).enabled());
}

TEST(TargetCursor, RotateTurnsItsOwnObjectUpTowardsThePointer) {
  struct Case {
    const char* name;
    Vec2 offset;
    Vec2 up;
  };
  const Case cases[] = {
      {"above", {0, 300}, {0, 1}},
      {"right", {300, 0}, {1, 0}},
      {"below left", {-300, -300}, {-kDiag, -kDiag}},
  };
  CursorFixture fx;
  auto& pointer = fx.object("Pointer");
  pointer.transform().setPosition({0, 0, 10});
  auto& ctrl = pointer.addComponent<TargetCursorCtrl>();
  fx.frame();
  // Its own spot on the screen, through the main camera: the screen centre.
  Vec2 here =
      Vec2(fx.engine.system<engine::Screen>().width(), fx.engine.system<engine::Screen>().height()) * 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.engine.system<engine::Input>().pointerMove(0, here + c.offset);
    fx.frame();
    ctrl.Rotate({});
    expectNear(pointing(ctrl), c.up);
  }
}

namespace {

// The game scene built for the tall phone, whose safe area leaves out a notch and a gesture bar.
struct TallPhoneFixture : testing_support::SceneFixture {
  TallPhoneFixture() {
    engine::DeviceProfile::find("phone-tall")->applyTo(engine.system<engine::Screen>());
    game::registerGameScene();
    engine.loadScene("Main");
    frame();
    ActorManager::Instance->hideTitle();
    frame();
  }
};

}  // namespace

TEST(TargetCursor, ArrowsStayWholeInsideTheSafeAreaOfATallPhone) {
  TallPhoneFixture fx;
  ActorManager& am = *ActorManager::Instance;
  TargetCursorCtrl& ctrl = *am.targetCursor;
  const Vec3 viewports[6] = {{5, 0.5f, 20},  {-4, 0.5f, 20}, {0.5f, 5, 20},
                             {0.5f, -4, 20}, {5, 5, 20},     {-4, -4, 20}};
  Targets targets;
  for (Vec3 v : viewports) {
    auto& t = fx.object("Target").transform();
    t.setPosition(camera(am).viewportToWorldPoint(v));
    targets.emplace_back(t);
  }
  ctrl.setTarget(targets);
  fx.frame();

  engine::Rect safe = fx.engine.system<engine::Screen>().safeArea();
  ASSERT_LT(safe.height, 2340.0f);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("cursor " + std::to_string(i));
    engine::Image& c = *ctrl.cursor[i];
    ASSERT_TRUE(c.enabled());
    float half = 45 * c.rectTransform().canvas()->scaleFactor();
    Vec2 centre = c.rectTransform().localToScreen({0, 0});
    EXPECT_GE(centre.x - half, safe.x - 0.5f);
    EXPECT_LE(centre.x + half, safe.x + safe.width + 0.5f);
    EXPECT_GE(centre.y - half, safe.y - 0.5f);
    EXPECT_LE(centre.y + half, safe.y + safe.height + 0.5f);
  }
  // Each sits on its border: right, left, top (under the notch), bottom (above the gesture bar).
  auto centre = [&](std::size_t i) { return ctrl.cursor[i]->rectTransform().localToScreen({0, 0}); };
  float half = 45 * ctrl.cursor[0]->rectTransform().canvas()->scaleFactor();
  EXPECT_NEAR(centre(0).x + half, safe.x + safe.width, 0.5f);
  EXPECT_NEAR(centre(1).x - half, safe.x, 0.5f);
  EXPECT_NEAR(centre(2).y + half, safe.y + safe.height, 0.5f);
  EXPECT_NEAR(centre(3).y - half, safe.y, 0.5f);
  EXPECT_NEAR(centre(0).y, safe.y + safe.height * 0.5f, 0.5f);
}
