/*
 * Drives coroutine routines and delayed calls frame by frame and checks when they resume and what
 * ends them. Starting a routine runs it up to its first co_await at once; later steps come from
 * the engine's frame, after update and before lateUpdate. A routine belongs to a component, so
 * destroying, disabling or deactivating that owner ends it, as do its handle and stopRoutines. The
 * helpers write to counters and logs owned by the test, which can still be read after the
 * component is gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/timing/Routine.h"
#include "engine/timing/RoutineSystem.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

// The frame count is 0 until the first frame runs, so a step taken before it reads "step0@0".
std::string at(Engine& e, const std::string& what) {
  return what + "@" + std::to_string(e.time().frameCount());
}

// Logs its frame callbacks, so routine steps can be placed against them.
struct Recorder : Component {
  explicit Recorder(std::vector<std::string>* log) : log(log) {}
  void update() override { log->push_back(at(engine(), "update")); }
  void lateUpdate() override { log->push_back(at(engine(), "late")); }
  std::vector<std::string>* log;
};

// Two waits split the body into three steps. The coroutine keeps only the reference and pointer it
// is given, so the engine and the log must outlive it.
Routine threeSteps(Engine& e, std::vector<std::string>* log) {
  log->push_back(at(e, "step0"));
  co_await nextFrame();
  log->push_back(at(e, "step1"));
  co_await nextFrame();
  log->push_back(at(e, "step2"));
}

// Starts a routine from its own update on the first frame.
struct StartsInUpdate : Component {
  explicit StartsInUpdate(std::vector<std::string>* log) : log(log) {}
  void update() override {
    // Later updates must not start further copies, or their steps would mix into the log.
    if (engine().time().frameCount() == 1) startRoutine(*this, threeSteps(engine(), log));
  }
  std::vector<std::string>* log;
};

// A member routine that touches its owner at every step: resuming it after the owner is freed would be
// a use after free.
struct Ticker : Component {
  // Never returns by itself, so whatever ends it in a test came from outside. ownTicks lies in the
  // component's own memory, while ticks points to a counter in the test.
  Routine tick() {
    for (;;) {
      ++ownTicks;
      ++*ticks;
      co_await nextFrame();
    }
  }
  void fire() { ++*fired; }
  int* ticks = nullptr;
  int* fired = nullptr;
  int ownTicks = 0;
};

}  // namespace

TEST(Routine, FirstStepRunsAtOnceAndNextFrameResumesAfterTheUpdatesBeforeLateUpdate) {
  SceneFixture fx;
  std::vector<std::string> log;
  auto& rec = fx.object("rec").addComponent<Recorder>(&log);
  RoutineHandle h = startRoutine(rec, threeSteps(fx.engine, &log));
  EXPECT_EQ(log, (std::vector<std::string>{"step0@0"}));
  EXPECT_FALSE(h.done());

  fx.frame();
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"step0@0", "update@1", "step1@1", "late@1", "update@2", "step2@2",
                                           "late@2"}));
  EXPECT_TRUE(h.done());
  EXPECT_EQ(fx.engine.system<RoutineSystem>().routineCount(), 0u);
}

TEST(Routine, StartedDuringAnUpdateResumesOnTheNextFrameNotLaterInTheSameOne) {
  SceneFixture fx;
  std::vector<std::string> log;
  fx.object("starter").addComponent<StartsInUpdate>(&log);
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"step0@1"}));
  fx.frame();
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"step0@1", "step1@2", "step2@3"}));
}

TEST(Routine, SecondsCountScaledTime) {
  SceneFixture fx;
  fx.engine.time().setTimeScale(0.5f);
  auto& owner = fx.object("owner").addComponent<Ticker>();
  std::vector<std::int64_t> resumedAt;
  // The engine and the output are parameters because a coroutine copies its parameters into its
  // frame, whereas lambda captures stay in the lambda object.
  auto wait = [](Engine& e, std::vector<std::int64_t>* out) -> Routine {
    co_await seconds(1.0f);  // 120 frames of 1/60 s at half speed
    out->push_back(e.time().frameCount());
    co_await seconds(0.25f);
    out->push_back(e.time().frameCount());
    co_await seconds(0.0f);  // still waits for the next frame
    out->push_back(e.time().frameCount());
  };
  startRoutine(owner, wait(fx.engine, &resumedAt));
  for (int i = 0; i < 119; ++i) fx.frame();
  EXPECT_TRUE(resumedAt.empty());
  for (int i = 0; i < 40; ++i) fx.frame();
  // Scaled time gains 1/120 s a frame: 1 s takes 120 frames, 0.25 s takes 30 more, and the zero
  // wait one more.
  EXPECT_EQ(resumedAt, (std::vector<std::int64_t>{120, 150, 151}));
}

TEST(Routine, WaitUntilResumesInTheFirstFrameWhereThePredicateHolds) {
  SceneFixture fx;
  auto& owner = fx.object("owner").addComponent<Ticker>();
  bool open = false;
  std::int64_t resumedAt = -1;
  auto gate = [](Engine& e, bool* open, std::int64_t* out) -> Routine {
    // Captures the pointer by value, so the predicate sees later changes to the test's flag.
    co_await waitUntil([open] { return *open; });
    *out = e.time().frameCount();
  };
  startRoutine(owner, gate(fx.engine, &open, &resumedAt));
  fx.frame();
  fx.frame();
  EXPECT_EQ(resumedAt, -1);
  open = true;
  fx.frame();
  EXPECT_EQ(resumedAt, 3);
}

// endingName indexes its table by these values, so both lists must keep the same order. The first
// three destroy the owner; the others leave it alive.
enum class Ending {
  DestroyObject,
  DestroyParent,
  DestroyComponent,
  Deactivate,
  Disable,
  StopHandle,
  StopAll
};

class RoutineEnding : public testing::TestWithParam<Ending> {};

TEST_P(RoutineEnding, RoutineIsNeverResumedAgain) {
  SceneFixture fx;
  auto& parent = fx.object("parent");
  // The parent lets two of the endings reach the ticker from above: destroying the parent and
  // deactivating it.
  auto& obj = fx.object("ticker", &parent.transform());
  auto& ticker = obj.addComponent<Ticker>();
  int ticks = 0;
  ticker.ticks = &ticks;
  RoutineHandle h = startRoutine(ticker, ticker.tick());
  fx.step(3 * SceneFixture::kFrame);
  EXPECT_EQ(ticks, 4);  // the first step and three frames

  switch (GetParam()) {
    case Ending::DestroyObject:
      fx.engine.destroy(obj);
      break;
    case Ending::DestroyParent:
      fx.engine.destroy(parent);
      break;
    case Ending::DestroyComponent:
      fx.engine.destroy(ticker);
      break;
    case Ending::Deactivate:
      parent.setActive(false);
      break;
    case Ending::Disable:
      ticker.setEnabled(false);
      break;
    case Ending::StopHandle:
      h.stop();
      break;
    case Ending::StopAll:
      stopRoutines(ticker);
      break;
  }
  bool gone = GetParam() == Ending::DestroyObject || GetParam() == Ending::DestroyParent ||
              GetParam() == Ending::DestroyComponent;
  // Destruction is deferred to the end of the frame, so the routine still runs in that frame.
  EXPECT_EQ(h.done(), !gone);
  // Destroyed owners get one more tick, 4 + 1 = 5, in the frame that removes them; the other
  // endings stop the routine at once.
  int expected = gone ? 5 : 4;
  fx.step(0.5);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(ticks, expected);
  // After a destruction the references to parent or ticker may dangle, so only the surviving cases
  // use them.
  if (!gone) {
    // Coming back does not bring the old routine back.
    parent.setActive(true);
    ticker.setEnabled(true);
    fx.step(0.5);
    EXPECT_EQ(ticks, expected);
  }
  EXPECT_EQ(fx.engine.system<RoutineSystem>().routineCount(), 0u);
}

std::string endingName(Ending e) {
  static const char* const kNames[] = {"DestroyObject", "DestroyParent", "DestroyComponent", "Deactivate",
                                       "Disable",       "StopHandle",    "StopAll"};
  return kNames[static_cast<int>(e)];
}

INSTANTIATE_TEST_SUITE_P(Endings, RoutineEnding,
                         testing::Values(Ending::DestroyObject, Ending::DestroyParent,
                                         Ending::DestroyComponent, Ending::Deactivate, Ending::Disable,
                                         Ending::StopHandle, Ending::StopAll),
                         [](const auto& info) { return endingName(info.param); });

TEST(Routine, CannotStartOnAnInactiveObject) {
  SceneFixture fx;
  auto& obj = fx.object("off");
  auto& ticker = obj.addComponent<Ticker>();
  int ticks = 0;
  ticker.ticks = &ticks;
  obj.setActive(false);
  // Must exist before the start, which is what logs the message.
  LogCapture capture;
  // A refused start does not run even the first step, unlike a normal start.
  RoutineHandle h = startRoutine(ticker, ticker.tick());
  EXPECT_TRUE(h.done());
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(capture.count("inactive"), 1);
}

TEST(Routine, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  SceneFixture fx;
  auto& owner = fx.object("owner").addComponent<Ticker>();
  LogCapture capture;
  auto throws = []() -> Routine {
    // Waiting first makes the throw happen inside fx.frame(), not inside startRoutine.
    co_await nextFrame();
    throw std::runtime_error("boom");
  };
  RoutineHandle h = startRoutine(owner, throws());
  fx.frame();
  EXPECT_TRUE(h.done());
  EXPECT_EQ(capture.count("boom"), 1);
}

TEST(Invoke, CallsOnceAfterTheDelayOfScaledTime) {
  SceneFixture fx;
  fx.engine.time().setTimeScale(0.5f);
  auto& ticker = fx.object("t").addComponent<Ticker>();
  int fired = 0;
  ticker.fired = &fired;
  invoke(ticker, &Ticker::fire, 0.25f);  // 30 frames at half speed
  for (int i = 0; i < 29; ++i) fx.frame();
  EXPECT_EQ(fired, 0);
  fx.frame();
  EXPECT_EQ(fired, 1);
  // A further second shows that the call does not repeat.
  fx.step(1.0);
  EXPECT_EQ(fired, 1);
}

TEST(Invoke, DroppedWhenTheComponentIsDestroyedOrCancelled) {
  SceneFixture fx;
  auto& doomed = fx.object("doomed").addComponent<Ticker>();
  auto& cancelled = fx.object("cancelled").addComponent<Ticker>();
  auto& kept = fx.object("kept").addComponent<Ticker>();
  int doomedFired = 0, cancelledFired = 0, keptFired = 0;
  doomed.fired = &doomedFired;
  cancelled.fired = &cancelledFired;
  kept.fired = &keptFired;
  invoke(doomed, &Ticker::fire, 0.5f);
  invoke(cancelled, &Ticker::fire, 0.5f);
  invoke(kept, &Ticker::fire, 0.5f);
  // Halfway through the delay, so all three calls are still pending when two of them are dropped.
  fx.step(0.25);
  fx.engine.destroy(doomed.gameObject());
  cancelInvokes(cancelled);
  fx.step(1.0);
  EXPECT_EQ(doomedFired, 0);
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_EQ(keptFired, 1);
  EXPECT_EQ(fx.engine.system<RoutineSystem>().pendingCallCount(), 0u);
}

TEST(Routine, SuspendedFramesAreFreedWithTheEngineOrWhenTheirOwnerGoes) {
  // Its destructor runs when the coroutine frame is freed, since the 100 s wait never ends here.
  struct Guard {
    int* freed;
    ~Guard() { ++*freed; }
  };
  auto holds = [](int* freed) -> Routine {
    Guard guard{freed};
    co_await seconds(100.0f);
  };
  // Declared outside the block because the second guard writes to it while the engine is torn
  // down.
  int freed = 0;
  {
    SceneFixture fx;
    auto& kept = fx.object("kept").addComponent<Ticker>();
    auto& doomed = fx.object("doomed").addComponent<Ticker>();
    startRoutine(kept, holds(&freed));
    startRoutine(doomed, holds(&freed));
    fx.engine.destroy(doomed.gameObject());
    fx.frame();
    fx.frame();
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}
