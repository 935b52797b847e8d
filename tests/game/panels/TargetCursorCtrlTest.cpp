/*
 * Places targets through a camera and checks the arrows that mark what lies out of view: where
 * each sits on the border, which way it points, when it hides, and the tag beside it with the
 * enemy team's size. Targets are put at chosen viewport positions and handed over with setTarget;
 * the next frame then updates cursor i from target i. Many checks use canvas units on the default
 * phone with the camera held still. Others build different screens and check in pixels that arrows
 * and tags stay inside the safe area, off the HUD and off each other.
 */
#include "game/panels/TargetCursorCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
#include "engine/ui/Text.h"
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

// Turns the local up axis by the world rotation and drops z. An unturned arrow gives (0, 1); one
// at -90 degrees about z gives (1, 0), to the right.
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
    // Left on, these two could move or switch the camera on a later frame, and targets already
    // placed would then project elsewhere.
    cam.getComponent<engine::CameraFollow>()->setEnabled(false);
    cam.getComponent<CameraRigSelector>()->setEnabled(false);
    cam.transform().setPosition(Vec3(0.0f));
    cam.transform().setRotation(engine::kIdentityRotation);
  }

  TargetCursorCtrl& ctrl() { return *am().targetCursor; }
  engine::Image& cursor(std::size_t i) { return *ctrl().cursor[i]; }
  Vec3 worldAt(Vec3 viewport) { return camera(am()).viewportToWorldPoint(viewport); }

  // The viewport's z is the distance along the view: positive values lie ahead of the camera,
  // negative ones behind it.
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
    // Compares directions, so -90 and 270 count as the same turn. Turning up by d gives (-sin d,
    // cos d): 90 degrees gives (-1, 0), to the left.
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
    // Off, so an arrow does not catch touches meant for what lies beneath it.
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
  // The view counts 0 as inside and 1 as outside. Outside it, the projection is clamped to 0..1
  // and spread over the border: 0.25 gives -495 + 0.25 x 990 = -247.5. The direction comes from
  // the clamped viewport offset, not from canvas units: (0.25, 0) lies (-0.25, -0.5) from the
  // centre, which normalises to (-0.447, -0.894). Behind the camera x and y are negated first, so
  // (0.3, 0.6) becomes (-0.3, -0.6) and clamps to the bottom-left corner.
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
  // With the parent turned by 30, the arrow needs a local turn of -120 to end at -90 in the world;
  // a local rotation of -90 would show as -60.
  fx.cursor(0).transform().parent()->setLocalRotation(engine::eulerDegrees({0, 0, 30}));
  fx.ctrl().setTarget({Ref<Transform>(fx.marker({4, 0.5f, 10}))});
  fx.frame();
  engine::Quat want = engine::eulerDegrees({0, 0, -90});
  // q and -q are the same rotation, so a dot product of 1 or -1 is equally right.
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
  // Moving the whole team carries its master along, which shows that the list is still followed
  // past the dead entry.
  top.transform().setPosition(fx.worldAt({0.5f, -3, 25}));
  fx.frame();
  EXPECT_FALSE(fx.cursor(1).enabled());
  fx.expectPreset(0, true, {kBorderX, 0}, -90);
  fx.expectPreset(2, true, {0, -kBorderY}, 180);
  // The dead entry keeps its slot. Dropping it would shift target 2 to cursor 1 and leave cursor 2
  // without a target.
  EXPECT_EQ(fx.ctrl().targets().size(), 3u);
}

TEST(TargetCursor, CursorsBeyondTheTargetsAndAllCursorsAfterInitTargetAreLeftAlone) {
  CursorFixture fx;
  // Each gets its own state: cursor 3, for one, is hidden at (30, -60) and turned by 45 degrees,
  // so a write to an unused cursor shows up.
  for (std::size_t i = 2; i < 6; ++i) fx.preset(i, i % 2 == 0, {10.0f * i, -20.0f * i}, 15.0f * i);
  fx.ctrl().setTarget(
      {Ref<Transform>(fx.marker({4, 0.5f, 10})), Ref<Transform>(fx.marker({0.5f, 0.5f, 10}))});
  fx.step(0.1);
  fx.expectPreset(0, true, {kBorderX, 0}, -90);
  EXPECT_FALSE(fx.cursor(1).enabled());
  for (std::size_t i = 2; i < 6; ++i) fx.expectPreset(i, i % 2 == 0, {10.0f * i, -20.0f * i}, 15.0f * i);

  // With an empty list no cursor is touched: 0 and 1, driven until now, keep whatever is set from
  // outside.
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
  // The address of the list's buffer, noted before the move. Finding it again in targets() proves
  // that the buffer was handed on and the elements were not copied.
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
  // On the camera's axis, ten units ahead, so the object projects to the screen centre, the point
  // the offsets start from.
  pointer.transform().setPosition({0, 0, 10});
  auto& ctrl = pointer.addComponent<TargetCursorCtrl>();
  fx.frame();
  // Its own spot on the screen, through the main camera: the screen centre.
  Vec2 here =
      Vec2(fx.engine.system<engine::Screen>().width(), fx.engine.system<engine::Screen>().height()) * 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame lets the input system take in the new position before Rotate is called. Just the
    // direction of the offset counts: (-300, -300) turns up to the lower left at 45 degrees.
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
  // In order right, left, top, bottom, top-right and bottom-left; the checks by index further down
  // rely on it.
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
  // If the safe area were not cut down, the bounds below would prove nothing about the notch and
  // the bar.
  ASSERT_LT(safe.height, 2340.0f);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("cursor " + std::to_string(i));
    engine::Image& c = *ctrl.cursor[i];
    ASSERT_TRUE(c.enabled());
    float half = 45 * c.rectTransform().canvas()->scaleFactor();
    Vec2 centre = c.rectTransform().localToScreen({0, 0});
    // Half a pixel of slack absorbs rounding between canvas units and pixels.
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

namespace {

using engine::Rect;

// A shown arrow's own square (not the bounds of the turned image) and its tag, in screen pixels.
Rect arrowRect(const engine::Image& arrow) {
  // 45 is half of the 90-unit cursor, scaled to pixels. The square is taken unturned: at 45
  // degrees its bounds would grow to about 127 units and report overlaps with the empty corners
  // around the arrow.
  float half = 45 * arrow.rectTransform().canvas()->scaleFactor();
  Vec2 c = arrow.rectTransform().localToScreen({0, 0});
  return {c.x - half, c.y - half, 2 * half, 2 * half};
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. With one
// ending at x = 90 and the next starting there, 90 < 90 fails.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
         std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)) + ")";
}

class CursorLayoutOnDevice : public testing::TestWithParam<const char*> {};

// A match at 57 s with a kill made: the countdown, the kill counter, the scoreboard and the wall banner
// all show, and six enemy masters lie off screen in the places that used to pile arrows up.
TEST_P(CursorLayoutOnDevice, ArrowsAndTagsKeepClearOfTheHudAndOfEachOtherAllAroundTheScreen) {
  struct Case {
    const char* name;
    Vec3 viewport[6];
  };
  // Targets of the straight-up group all clamp to (0.5, 1), and those of the bottom-left group and
  // of the one behind the camera all clamp to (0, 0), so plain clamping would stack six arrows on
  // one spot. The layout has to spread them.
  const Case cases[] = {
      {"one on every side and corner",
       {{5, 0.5f, 20}, {-4, 0.5f, 20}, {0.5f, 5, 20}, {0.5f, -4, 20}, {5, 5, 20}, {-4, -4, 20}}},
      {"all straight up, behind the countdown",
       {{0.5f, 5, 20}, {0.5f, 6, 20}, {0.5f, 7, 20}, {0.5f, 8, 20}, {0.5f, 9, 20}, {0.5f, 10, 20}}},
      {"all up and right, behind the scoreboard",
       {{5, 5, 20}, {6, 6, 20}, {0.9f, 3, 20}, {3, 0.9f, 20}, {0.8f, 4, 20}, {4, 0.95f, 20}}},
      {"all up and left, behind the kill counter",
       {{-4, 5, 20}, {-5, 6, 20}, {0.1f, 3, 20}, {-3, 0.9f, 20}, {0.2f, 4, 20}, {-4, 0.95f, 20}}},
      {"all in the bottom-left corner",
       {{-4, -4, 20}, {-5, -5, 20}, {-6, -6, 20}, {-3, -4, 20}, {-4, -3, 20}, {-8, -8, 20}}},
      {"all behind the camera",
       {{0.3f, 0.6f, -5},
        {0.7f, 0.6f, -5},
        {0.5f, 0.2f, -5},
        {0.5f, 0.8f, -5},
        {0.1f, 0.5f, -5},
        {0.9f, 0.5f, -5}}},
  };
  testing_support::GameFixture fx(*engine::DeviceProfile::find(GetParam()));
  fx.duringNextFrame([&] { fx.am().startGame(); });
  fx.am().killCountPanel->setActive(true);
  fx.am().crntTime = 57;
  fx.frame();
  std::vector<std::pair<std::string, Rect>> hud;
  for (const char* n : {"TimerBG", "KillCount", "ScoreBoard", "Banner"}) {
    engine::GameObject* o = fx.engine.findObject(n);
    // A plate that is missing or hidden would make its overlap checks pass for nothing, so the
    // test stops here.
    ASSERT_TRUE(o && o->activeInHierarchy()) << n;
    hud.emplace_back(n, o->getComponent<engine::RectTransform>()->screenRect());
  }
  TargetCursorCtrl& ctrl = *fx.am().targetCursor;
  engine::Camera& cam = camera(fx.am());
  engine::Rect safe = fx.engine.system<engine::Screen>().safeArea();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Targets targets;
    for (Vec3 v : c.viewport) {
      auto& t = fx.object("Target").transform();
      t.setPosition(cam.viewportToWorldPoint(v));
      targets.emplace_back(t);
    }
    ctrl.setTarget(targets);
    fx.frame();

    std::vector<std::pair<std::string, Rect>> shown;
    for (std::size_t i = 0; i < 6; ++i) {
      ASSERT_TRUE(ctrl.cursor[i]->enabled()) << "cursor " << i;
      ASSERT_TRUE(ctrl.sizeTag[i]->gameObject().activeInHierarchy()) << "tag " << i;
      shown.emplace_back("arrow " + std::to_string(i), arrowRect(*ctrl.cursor[i]));
      shown.emplace_back("tag " + std::to_string(i), ctrl.sizeTag[i]->rectTransform().screenRect());
    }
    // shown holds arrow i at 2i and tag i at 2i + 1. The inner loop starts at the next pair, (a /
    // 2 + 1) * 2: for a = 2 or 3 that is 4. Earlier pairs have already been compared from their
    // own side.
    for (std::size_t a = 0; a < shown.size(); ++a) {
      const auto& [name, r] = shown[a];
      EXPECT_GE(r.x, safe.x - 0.5f) << name;
      EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f) << name;
      EXPECT_GE(r.y, safe.y - 0.5f) << name;
      EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f) << name;
      for (const auto& [plate, p] : hud)
        EXPECT_FALSE(overlaps(r, p)) << name << " " << describe(r) << " over the " << plate << " "
                                     << describe(p);
      // An arrow's own tag lies beside it, so only other arrows' pieces count.
      for (std::size_t b = (a / 2 + 1) * 2; b < shown.size(); ++b)
        EXPECT_FALSE(overlaps(r, shown[b].second))
            << name << " " << describe(r) << " over " << shown[b].first << " " << describe(shown[b].second);
    }
    // The loop leaves out each arrow against its own tag; this covers it for the first pair.
    EXPECT_FALSE(overlaps(shown[0].second, shown[1].second)) << "arrow 0 over its own tag";
    // Removes this case's targets before the next six are made; the cursor's list holds dead
    // entries only until setTarget replaces it.
    for (auto& t : targets) fx.engine.destroy(t->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, CursorLayoutOnDevice, testing::Values("phone", "phone-tall", "tablet"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold letters, digits and underscores only, so
                           // phone-tall becomes phone_tall.
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A team that outgrows the player's is one to flee: the tag says its size with a red plate and an
// up mark; one the player outgrows is one to chase, green and down; an even one is grey.
TEST(TargetCursor, TagShowsTheEnemyTeamsSizeAndFlipsWhenThePlayersTeamGrowsPastIt) {
  CursorFixture fx;
  ActorBase& player = fx.team(0, fx.worldAt({0.5f, 0.5f, 25}));
  ActorBase& enemy = fx.team(10, fx.worldAt({4, 0.5f, 25}));
  fx.ctrl().setTarget({Ref<Transform>(enemy.master->transform())});
  engine::Image& tag = *fx.ctrl().sizeTag[0];
  const engine::Text& label = *fx.ctrl().sizeText[0];
  // Calls addFriend on the master's controller directly, so a team grows by one without waiting
  // for a contact.
  auto recruit = [&](ActorBase& team, Vec3 offset) {
    CubeController& m = fx.mob(team.transform().position() + offset);
    team.master->getComponent<CubeController>()->addFriend(m);
  };

  struct Step {
    const char* name;
    int playerRecruits, enemyRecruits;
    const char* text;
    engine::Color plate;
  };
  // Recruits add to the step before, so player against enemy runs 2 to 3, 3 to 3, 4 to 3 and 4 to
  // 5. The strings are split before the digit because a hex escape would otherwise take it in as
  // one more hex digit.
  const Step steps[] = {
      {"the enemy starts bigger", 0, 0,
       "\xE2\x96\xB2"
       "3",
       TargetCursorCtrl::kFlee},
      {"the player catches up", 1, 0, "=3", TargetCursorCtrl::kEven},
      {"the player grows past it", 1, 0,
       "\xE2\x96\xBC"
       "3",
       TargetCursorCtrl::kChase},
      {"the enemy grows past the player again", 0, 2,
       "\xE2\x96\xB2"
       "5",
       TargetCursorCtrl::kFlee},
  };
  // Kept across steps, so the four recruits get z offsets of 5, 7, 9 and 11 and no two share one.
  float z = 3;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (int i = 0; i < s.playerRecruits; ++i) recruit(player, {0, 0, z += 2});
    for (int i = 0; i < s.enemyRecruits; ++i) recruit(enemy, {0, 0, z += 2});
    fx.frame();
    ASSERT_TRUE(tag.gameObject().activeSelf());
    EXPECT_EQ(label.text(), s.text);
    EXPECT_EQ(tag.color, s.plate);
  }
  EXPECT_EQ(player.ChildCount(), 4);
  EXPECT_EQ(enemy.ChildCount(), 5);

  // Beside its arrow on the side towards the screen centre: left of an arrow on the right border.
  Vec2 arrowAt = fx.cursor(0).rectTransform().anchoredPosition();
  Vec2 tagAt = tag.rectTransform().anchoredPosition();
  EXPECT_NEAR(arrowAt.x, kBorderX, 1e-3f);
  EXPECT_NEAR(tagAt.y, arrowAt.y, 1e-3f);
  // 495 - 45 - 62 = 388: the tag's middle must lie well clear of the arrow's own 45-unit half.
  EXPECT_LT(tagAt.x, arrowAt.x - 45 - 62);

  // In view the arrow hides and its tag with it; so once its master is gone.
  enemy.transform().setPosition(fx.worldAt({0.7f, 0.5f, 25}));
  fx.frame();
  EXPECT_FALSE(tag.gameObject().activeSelf());
  // Back out of view first: the tag must be showing before the master goes, or its hiding would
  // prove nothing.
  enemy.transform().setPosition(fx.worldAt({4, 0.5f, 25}));
  fx.frame();
  EXPECT_TRUE(tag.gameObject().activeSelf());
  fx.engine.destroy(*enemy.master);
  fx.frame();
  fx.frame();
  EXPECT_FALSE(tag.gameObject().activeSelf());
}

}  // namespace
