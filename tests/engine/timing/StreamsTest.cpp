/*
 * Checks when streams push to their subscribers and when they stop. Interval streams count scaled
 * time, while everyUpdate and updateAsObservable push once a frame between the update and
 * lateUpdate callbacks. updateAsObservable is tied to a component: it pauses while that is
 * inactive or disabled and ends with it. The tests step whole frames and compare logs or counters,
 * and the StreamSystem's subscription count shows whether ended ones were removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/timing/StreamSystem.h"
#include "engine/timing/Streams.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

struct Recorder : Component {
  explicit Recorder(std::vector<std::string>* log) : log(log) {}
  void update() override { log->push_back("update"); }
  void lateUpdate() override { log->push_back("late"); }
  std::vector<std::string>* log;
};

// Subscribes to its own per-frame stream; the handler touches the component, so a push after it was
// freed would be a use after free.
struct SelfTicker : Component {
  // The handler captures the bare this pointer, so it depends on the stream ending with the
  // component.
  void start() override {
    sub = Streams::updateAsObservable(*this).subscribe([this](const Unit&) {
      ++own;
      ++*ticks;
    });
  }
  Subscription sub;
  int* ticks = nullptr;
  int own = 0;
};

using Tick = std::pair<long, std::int64_t>;  // value, frame

}  // namespace

TEST(Streams, IntervalTicksOnScaledTimeAndWhereFiltersWithoutRenumbering) {
  SceneFixture fx;
  fx.engine.time().setTimeScale(0.5f);
  bool counting = true;
  std::vector<Tick> seen;
  Subscription sub =
      Streams::interval(fx.engine, 0.5f)  // 60 frames of 1/60 s at half speed
          .where([&](const long&) { return counting; })
          .subscribe([&](const long& n) { seen.emplace_back(n, fx.engine.time().frameCount()); });
  for (int i = 0; i < 59; ++i) fx.frame();
  EXPECT_TRUE(seen.empty());
  // Ticks fall on frames 60, 120, 180 and 240. The third comes while counting is false and is
  // dropped, but it has used its number, so the next one seen is 4.
  for (int i = 0; i < 61; ++i) fx.frame();
  counting = false;
  for (int i = 0; i < 60; ++i) fx.frame();
  counting = true;
  for (int i = 0; i < 60; ++i) fx.frame();
  EXPECT_EQ(seen, (std::vector<Tick>{{1, 60}, {2, 120}, {4, 240}}));

  sub.dispose();
  fx.step(2.0);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(fx.engine.system<StreamSystem>().subscriptionCount(), 0u);
}

TEST(Streams, IntervalCatchesUpSeveralTicksInOneLongFrame) {
  SceneFixture fx;
  std::vector<long> seen;
  // The returned subscription is dropped, and the stream keeps pushing regardless.
  Streams::interval(fx.engine, 0.1f).subscribe([&](const long& n) { seen.push_back(n); });
  // Three ticks use 0.3 s; the 0.05 s left over joins the next frame's 0.05 s for the fourth.
  fx.frame(0.35f);
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3}));
  fx.frame(0.05f);
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, 4}));
}

TEST(Streams, EveryUpdatePushesAfterTheUpdatesFromTheNextFrame) {
  SceneFixture fx;
  std::vector<std::string> log;
  fx.object("rec").addComponent<Recorder>(&log);
  fx.frame();
  log.clear();
  Streams::everyUpdate(fx.engine).subscribe([&](const Unit&) { log.push_back("tick"); });
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"update", "tick", "late"}));
}

TEST(Streams, UpdateAsObservablePushesWhileActiveAndEndsForGoodWithItsComponent) {
  SceneFixture fx;
  auto& parent = fx.object("parent");
  auto& ticker = fx.object("ticker", &parent.transform()).addComponent<SelfTicker>();
  int ticks = 0;
  ticker.ticks = &ticks;
  fx.frame();  // start subscribes, and the stream already pushes in that frame
  EXPECT_EQ(ticks, 1);
  fx.step(3 * SceneFixture::kFrame);
  EXPECT_EQ(ticks, 4);

  ticker.setEnabled(false);
  fx.step(3 * SceneFixture::kFrame);
  // Enabled again before the parent goes inactive, so each cause is tested alone. Neither pause is
  // caught up: one more frame gives 5.
  ticker.setEnabled(true);
  parent.setActive(false);
  fx.step(3 * SceneFixture::kFrame);
  parent.setActive(true);
  fx.frame();
  EXPECT_EQ(ticks, 5);

  // A copy, because the component that holds the original is about to be freed.
  Subscription sub = ticker.sub;
  fx.engine.destroy(ticker);
  fx.frame();  // still there during this frame
  EXPECT_EQ(ticks, 6);
  fx.step(0.5);
  EXPECT_EQ(ticks, 6);
  EXPECT_FALSE(sub.active());
  EXPECT_EQ(fx.engine.system<StreamSystem>().subscriptionCount(), 0u);
}

TEST(Streams, UpdateAsObservablePushesFromTheFrameOfASubscriptionMadeBeforeThePushPhase) {
  enum class Where { Start, Update, LateUpdate };
  struct Subscriber : Component {
    Where where = Where::Start;
    std::vector<std::string>* log = nullptr;
    Subscription sub;
    void subscribeOnce() {
      // update and lateUpdate run again in the second frame; without this check they would
      // subscribe twice.
      if (sub.active()) return;
      sub = Streams::updateAsObservable(*this).subscribe([this](const Unit&) { log->push_back("tick"); });
    }
    void start() override {
      if (where == Where::Start) subscribeOnce();
    }
    void update() override {
      log->push_back("update");
      if (where == Where::Update) subscribeOnce();
    }
    void lateUpdate() override {
      log->push_back("late");
      if (where == Where::LateUpdate) subscribeOnce();
    }
  };
  struct Case {
    const char* name;
    Where where;
    std::vector<std::string> firstTwoFrames;
  };
  // start and update come before the push, so the first frame already ticks; lateUpdate comes
  // after it, so its first tick is in frame two.
  for (const Case& c : {
           Case{"in start", Where::Start, {"update", "tick", "late", "update", "tick", "late"}},
           Case{"in update", Where::Update, {"update", "tick", "late", "update", "tick", "late"}},
           Case{"in lateUpdate", Where::LateUpdate, {"update", "late", "update", "tick", "late"}},
       }) {
    SCOPED_TRACE(c.name);
    SceneFixture fx;
    std::vector<std::string> log;
    auto& s = fx.object("subscriber").addComponent<Subscriber>();
    // start runs in the first frame, so setting these after addComponent is early enough.
    s.where = c.where;
    s.log = &log;
    fx.frame();
    fx.frame();
    EXPECT_EQ(log, c.firstTwoFrames);
  }
}

TEST(Streams, UpdateAsObservableOfAComponentAlreadyGoneGivesAnEndedSubscription) {
  SceneFixture fx;
  auto& obj = fx.object("obj");
  auto& rec = obj.addComponent<SelfTicker>();
  // Made while the component lives but subscribed to after it is destroyed, so the loss has to be
  // noticed at subscription.
  Observable<Unit> stream = Streams::updateAsObservable(rec);
  fx.engine.destroyImmediate(obj);
  int ticks = 0;
  Subscription sub = stream.subscribe([&](const Unit&) { ++ticks; });
  fx.step(0.1);
  EXPECT_FALSE(sub.active());
  EXPECT_EQ(ticks, 0);
}

TEST(Streams, SubscribingOrDisposingInsideAHandlerTakesEffectFromTheNextFrame) {
  SceneFixture fx;
  int outer = 0, inner = 0;
  Subscription innerSub;
  Subscription outerSub;
  outerSub = Streams::everyUpdate(fx.engine).subscribe([&](const Unit&) {
    if (++outer == 1)
      innerSub = Streams::everyUpdate(fx.engine).subscribe([&](const Unit&) { ++inner; });
    else
      outerSub.dispose();
  });
  // Frame 1 creates inner without pushing to it. Frame 2 pushes to both, and outer disposes
  // itself. Frame 3 reaches only inner, giving 2 and 2.
  fx.frame();
  EXPECT_EQ(inner, 0);
  fx.frame();
  fx.frame();
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(inner, 2);
}
