#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/Template.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using testing_support::RenderScene;

namespace {
constexpr TrailSettings kShortTrail{.time = 0.25f, .minVertexDistance = 0.1f};

// How a trail starts: on, switched off once added, or made off (as a match's cube has it).
enum class Start { On, SwitchedOff, MadeOff };

TrailRenderer& addTrail(GameObject& o, Start start) {
  if (start == Start::MadeOff) return o.addComponent<TrailRenderer>(kShortTrail, false);
  auto& trail = o.addComponent<TrailRenderer>(kShortTrail);
  trail.setEnabled(start == Start::On);
  return trail;
}

// A mover in a copy of a template.
Template moverWithTrail(Start start) {
  return {"Mover", [start](GameObject& root) { addTrail(root, start); }};
}

// Moves along +x by step a frame for frames frames, starting from x0.
void slide(RenderScene& fx, GameObject& mover, float x0, int frames, float step = 0.05f) {
  for (int i = 0; i < frames; ++i) {
    mover.transform().setPosition({x0 + step * float(i), 0, 0});
    fx.frame();
  }
}

// What a recorded path always holds: oldest first, none older than the trail's time, a point per
// minVertexDistance moved, and the newest one where the mover stands (it moves every frame).
void expectAFreshPath(RenderScene& fx, const TrailRenderer& trail) {
  auto points = trail.points();
  ASSERT_FALSE(points.empty());
  double now = fx.engine.time().time();
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(now - points[i].time, double(kShortTrail.time) + 1e-9);
    if (i == 0) continue;
    EXPECT_LT(points[i - 1].time, points[i].time);
    EXPECT_GE(glm::distance(points[i - 1].position, points[i].position),
              kShortTrail.minVertexDistance - 1e-5f);
  }
  EXPECT_LE(glm::distance(points.back().position, trail.transform().position()),
            kShortTrail.minVertexDistance);
}
}  // namespace

// A trail that never records (a mob's, until it joins a team) takes nothing of its copy beyond the
// component itself: a thousand of them make no thousand path buffers.
TEST(Trails, ADisabledTrailInACopyTakesNoRoomForItsPath) {
  for (Start start : {Start::SwitchedOff, Start::MadeOff}) {
    SCOPED_TRACE(start == Start::MadeOff ? "made off" : "switched off");
    RenderScene fx;
    Template bare{"Bare", [](GameObject&) {}};
    Template withTrail = moverWithTrail(start);
    fx.engine.instantiate(bare);
    GameObject& mover = fx.engine.instantiate(withTrail);
    ASSERT_GT(bare.cloneBytes, 0u);
    // The component and its arena header; its object's list of components may grow a step for it.
    EXPECT_LE(withTrail.cloneBytes - bare.cloneBytes, sizeof(TrailRenderer) + 128);
    EXPECT_TRUE(mover.getComponent<TrailRenderer>()->points().empty());
  }
}

// However it was made and whenever it is turned on, a trail records from its first enabled frame, keeps
// only the last seconds of the path over a long run, and starts afresh after being turned off.
TEST(Trails, RecordFromTheirFirstEnabledFrameAndAfreshAfterADisable) {
  struct Case {
    const char* name;
    bool fromCopy;
    Start start;
  };
  const Case cases[] = {
      {"added to a scene object", false, Start::On},
      {"made off on a scene object and enabled late", false, Start::MadeOff},
      {"switched off on a scene object and enabled late", false, Start::SwitchedOff},
      {"copied enabled", true, Start::On},
      {"copied switched off and enabled late", true, Start::SwitchedOff},
      {"copied made off and enabled late", true, Start::MadeOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScene fx;
    fx.camera({0, 10, -10}, {0, 0, 0});
    Template tmpl = moverWithTrail(c.start);
    GameObject& mover = c.fromCopy ? fx.engine.instantiate(tmpl) : fx.object("sky mob");
    if (!c.fromCopy) addTrail(mover, c.start);
    auto& trail = *mover.getComponent<TrailRenderer>();
    EXPECT_EQ(trail.enabled(), c.start == Start::On);
    EXPECT_EQ(trail.isActiveAndEnabled(), c.start == Start::On);
    GameObject& idle = fx.engine.instantiate(moverWithTrail(Start::MadeOff));

    if (!trail.enabled()) {
      slide(fx, mover, -3, 20);
      EXPECT_TRUE(trail.points().empty()) << "moving while disabled records nothing";
      trail.setEnabled(true);
    }
    // Long enough for the path's dropped front to be cut many times over.
    slide(fx, mover, -3, 120);
    expectAFreshPath(fx, trail);
    // A point every 0.1 units, 0.05 a frame, over the last 0.25 s (15 frames): about 8.
    EXPECT_GE(trail.points().size(), 6u);
    EXPECT_LE(trail.points().size(), 9u);
    EXPECT_EQ(fx.renderer().stats().drawCalls, 1);
    EXPECT_TRUE(idle.getComponent<TrailRenderer>()->points().empty()) << "another copy's trail stays empty";

    trail.setEnabled(false);
    EXPECT_TRUE(trail.points().empty());
    slide(fx, mover, 2, 10);
    EXPECT_TRUE(trail.points().empty());
    trail.setEnabled(true);
    // Back on after a jump: no point of the old path and none from where it moved while off.
    mover.transform().setPosition({-1, 0, 0});
    fx.frame();
    ASSERT_EQ(trail.points().size(), 1u);
    EXPECT_EQ(trail.points()[0].position, Vec3(-1, 0, 0));
    slide(fx, mover, -1, 40);
    expectAFreshPath(fx, trail);
    EXPECT_GE(trail.points().size(), 6u);
    EXPECT_LE(trail.points().size(), 9u);
  }
}

// A path that stops growing ages out point by point to nothing, and the next move starts a new one.
TEST(Trails, AStillPathAgesOutAndAMoveStartsANewOne) {
  RenderScene fx;
  fx.camera({0, 10, -10}, {0, 0, 0});
  auto& mover = fx.object("sky mob");
  auto& trail = mover.addComponent<TrailRenderer>(kShortTrail);
  slide(fx, mover, 0, 30);
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 20; ++i) {
    fx.frame();
    sizes.push_back(trail.points().size());
  }
  for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i], sizes[i - 1]) << "frame " << i;
  EXPECT_LE(sizes.back(), 1u);
  ASSERT_FALSE(trail.points().empty());
  EXPECT_EQ(trail.points().back().position, Vec3(0.05f * 29, 0, 0)) << "where it stopped";

  fx.step(0.5);
  slide(fx, mover, 4, 20);
  expectAFreshPath(fx, trail);
  EXPECT_GE(trail.points()[0].position.x, 4.0f);
}
