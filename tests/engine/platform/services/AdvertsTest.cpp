/*
 * Drives the advertising layer through the engine's frame loop with a simulated latency and
 * countdown. Tests build an AdvertsFixture, take an advert from it, step quarter-second frames,
 * and then compare the layer's counts, the handler events and the pause calls the scene heard.
 * Handler events arrive during a later frame, so a test must step at least one before it reads
 * them; show and destroy, in contrast, change the suspended state at once. The fixture's listener
 * and counter tell whether the scene was paused and whether its updates went on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/services/Adverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/SceneFixture.h"

namespace {

using engine::AdEventArgs;
using engine::Adverts;
using engine::Interstitial;

// Quarter-second frames add up exactly, so a latency of 1 s is answered in the fourth frame.
constexpr float kQuarter = 0.25f;

/// Hears the scene's pause callbacks as a game component would.
struct PauseListener : engine::Component {
  PauseListener() : Component(Callbacks::None) {}
  std::vector<bool> calls;
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

/// Counts the frames in which the scene's updates run.
struct UpdateCounter : engine::Component {
  int updates = 0;
  void update() override { ++updates; }
};

// Fixes latency and countdown so that frame counts translate into exact times: 4 frames for an
// answer, 20 for the countdown. Tests that need other values change the settings before they load
// or show.
struct AdvertsFixture : testing_support::SceneFixture {
  AdvertsFixture() {
    ads().settings.latency = 1.0f;
    ads().settings.countdown = 5.0f;
    listener = &object("Listener").addComponent<PauseListener>();
    counter = &object("Counter").addComponent<UpdateCounter>();
  }
  Adverts& ads() { return engine.system<Adverts>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame(kQuarter);
  }
  /// An advert with every handler writing what it heard, on which thread, into events.
  std::shared_ptr<Interstitial> advert() {
    auto ad = ads().createInterstitial("unit-under-test");
    // Builds one handler per label. The handlers keep a bare pointer to the fixture, so they must
    // not run once it is gone.
    auto note = [this](const char* what) {
      return [this, what](Interstitial&, const AdEventArgs& args) {
        events.push_back(std::string(what) + (args.message.empty() ? "" : ":" + args.message));
        handlerThreads.push_back(std::this_thread::get_id());
      };
    };
    ad->onAdFailedToLoad(note("failed"));
    ad->onAdClosed(note("closed"));
    ad->onAdLeavingApplication(note("left"));
    return ad;
  }
  // Steps 4 * 0.25 = 1 s, just enough for the answer. It leaves the fill rate as it is and does
  // not check the result, so tests that lower the rate call advert() themselves. The scene updates
  // during these frames too, which is why baselines are taken after this call.
  std::shared_ptr<Interstitial> loadedAdvert() {
    auto ad = advert();
    ad->loadAd(engine::AdRequest::Builder().build());
    frames(4);
    return ad;
  }

  PauseListener* listener = nullptr;
  UpdateCounter* counter = nullptr;
  std::vector<std::string> events;
  std::vector<std::thread::id> handlerThreads;
};

TEST(Adverts, InitialisationCompletesOnTheMainThread) {
  AdvertsFixture fx;
  std::vector<std::thread::id> seen;
  fx.ads().initialize([&] { seen.push_back(std::this_thread::get_id()); });
  // The callback must not run inside initialize itself; it waits for the next frame.
  EXPECT_TRUE(seen.empty());
  fx.frame(kQuarter);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::this_thread::get_id());
}

TEST(Adverts, LoadIsAnsweredAfterTheLatencyInTheSameFrameEveryRun) {
  // Repeated on a fresh engine each time, to show that the answering frame does not vary.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    AdvertsFixture fx;
    auto ad = fx.advert();
    ad->loadAd(engine::AdRequest::Builder().addTestDevice("0123456789abcdef0123456789ABCDEF").build());
    fx.frames(3);  // 0.75 s
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(ad->state(), Interstitial::State::Loading);
    fx.frame(kQuarter);  // 1 s
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(fx.ads().counts().requested, 1);
    EXPECT_EQ(fx.ads().counts().loaded, 1);
    // A successful load calls none of the three handlers the fixture sets.
    EXPECT_TRUE(fx.events.empty());
  }
}

TEST(Adverts, NoFillFailsAndTheHandlerRunsOnTheMainThread) {
  AdvertsFixture fx;
  // With a rate of 0 no load can be filled, so the failure does not depend on chance.
  fx.ads().settings.fillRate = 0.0f;
  auto ad = fx.advert();
  ad->loadAd(engine::AdRequest::Builder().build());
  fx.frames(4);
  EXPECT_FALSE(ad->isLoaded());
  EXPECT_EQ(fx.events, (std::vector<std::string>{"failed:no fill"}));
  ASSERT_EQ(fx.handlerThreads.size(), 1u);
  EXPECT_EQ(fx.handlerThreads[0], std::this_thread::get_id());
  EXPECT_EQ(fx.ads().counts().failed, 1);
  EXPECT_EQ(fx.ads().counts().loaded, 0);
}

// The expected share is 100 of 200. The bounds accept 71 to 129 loaded, about four standard
// deviations (7 each) to either side, so the test checks the share without depending on one exact
// draw.
TEST(Adverts, FillRateDecidesRoughlyThatShareOfLoads) {
  AdvertsFixture fx;
  fx.ads().settings.fillRate = 0.5f;
  fx.ads().settings.latency = 0.0f;
  // Holds on to every advert, so all 200 still exist when the answers come.
  std::vector<std::shared_ptr<Interstitial>> ads;
  for (int i = 0; i < 200; ++i) {
    ads.push_back(fx.advert());
    ads.back()->loadAd(engine::AdRequest::Builder().build());
  }
  fx.frame(kQuarter);
  const Adverts::Counts& c = fx.ads().counts();
  // With no latency, one frame must answer all the requests; none may be left pending.
  EXPECT_EQ(c.loaded + c.failed, 200);
  EXPECT_GT(c.loaded, 70);
  EXPECT_GT(c.failed, 70);
}

TEST(Adverts, ShownAdvertSuspendsTheGameAndClosesItselfHeadlessAfterTheCountdown) {
  AdvertsFixture fx;
  ASSERT_TRUE(fx.ads().settings.closeItself);  // a headless engine
  auto ad = fx.loadedAdvert();
  int updatesBefore = fx.counter->updates;
  double gameTime = fx.engine.time().time();

  ad->show();
  EXPECT_EQ(fx.ads().shown(), ad.get());
  EXPECT_TRUE(fx.engine.suspended());
  EXPECT_EQ(fx.listener->calls, (std::vector<bool>{true}));
  engine::GameObject* overlay = fx.engine.findObject("AdvertOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->activeInHierarchy());

  fx.frames(19);  // 4.75 s of the 5 s countdown
  EXPECT_FLOAT_EQ(fx.ads().countdownLeft(), 0.25f);
  // While suspended the engine still takes frames and the countdown runs, but neither the scene's
  // updates nor game time moves.
  EXPECT_EQ(fx.counter->updates, updatesBefore);
  EXPECT_DOUBLE_EQ(fx.engine.time().time(), gameTime);
  EXPECT_TRUE(fx.events.empty());

  // The 20th frame brings the countdown to 0. The overlay is only deactivated, so the pointer
  // found earlier stays usable for the check below.
  fx.frame(kQuarter);
  EXPECT_EQ(fx.ads().shown(), nullptr);
  EXPECT_FALSE(fx.engine.suspended());
  EXPECT_FALSE(overlay->activeInHierarchy());
  EXPECT_EQ(fx.listener->calls, (std::vector<bool>{true, false}));
  fx.frame(kQuarter);  // the close comes back through the network
  EXPECT_EQ(fx.events, (std::vector<std::string>{"closed"}));
  // Two updates: the frame that closed the advert already updates the scene again, and so does the
  // one that delivered the event.
  EXPECT_EQ(fx.counter->updates, updatesBefore + 2);
  const Adverts::Counts& c = fx.ads().counts();
  EXPECT_EQ(c.shown, 1);
  EXPECT_EQ(c.closed, 1);
}

TEST(Adverts, CloseButtonWorksOnlyAfterTheCountdown) {
  AdvertsFixture fx;
  fx.ads().settings.closeItself = false;
  auto ad = fx.loadedAdvert();
  ad->show();
  // 8 * 0.25 = 2 s, still inside the 5 s countdown, so the press is turned down.
  fx.frames(8);
  EXPECT_FALSE(fx.ads().pressClose());
  // 38 frames make 9.5 s in all, far past the countdown; with closeItself off, time alone must not
  // close the advert.
  fx.frames(30);
  EXPECT_EQ(fx.ads().shown(), ad.get());  // nobody pressed: it stays
  EXPECT_TRUE(fx.ads().pressClose());
  fx.frame(kQuarter);
  EXPECT_EQ(fx.events, (std::vector<std::string>{"closed"}));
  EXPECT_EQ(ad->state(), Interstitial::State::Closed);
}

TEST(Adverts, OverlayTakesEveryTouchAndItsCloseButtonCountsDown) {
  AdvertsFixture fx;
  fx.engine.system<engine::Screen>().setSize(1080, 1920);
  fx.ads().settings.closeItself = false;
  // A game button right under the middle of the advert.
  auto& canvas = fx.object("GameCanvas");
  canvas.addComponent<engine::Canvas>();
  engine::RectTransform::of(canvas);
  auto& buttonObject = fx.object("GameButton", &canvas.transform());
  engine::RectTransform::of(buttonObject).sizeDelta = engine::Vec2(1080, 1920);
  buttonObject.addComponent<engine::Image>();
  int gameClicks = 0;
  buttonObject.addComponent<engine::Button>().onClick().subscribe([&](const engine::Unit&) { ++gameClicks; });
  // Press and release fall into the same frame. Every tap also moves the clock by a quarter
  // second, which counts towards the countdown.
  auto tap = [&](engine::Vec2 pixel) {
    fx.engine.system<engine::Input>().pointerDown(0, pixel);
    fx.engine.system<engine::Input>().pointerUp(0, pixel);
    fx.frame(kQuarter);
  };
  const engine::Vec2 closeButton(990, 1770);  // 90 and 150 canvas units in from the top right corner
  const engine::Vec2 besideTheCard(540, 100);

  // Proves that this point hits the game button, so the missing click under the advert can only
  // come from the overlay.
  tap(besideTheCard);
  EXPECT_EQ(gameClicks, 1);  // nothing shows yet
  auto ad = fx.loadedAdvert();
  ad->show();
  tap(besideTheCard);
  EXPECT_EQ(gameClicks, 1);
  tap(closeButton);  // half a second in
  EXPECT_EQ(fx.ads().shown(), ad.get());
  // Two taps and these 20 frames make 5.5 s, so the countdown is over for the next tap.
  fx.frames(20);
  tap(closeButton);
  EXPECT_EQ(fx.ads().shown(), nullptr);
  fx.frame(kQuarter);
  EXPECT_EQ(fx.events, (std::vector<std::string>{"closed"}));
  // The overlay must give touches back once it is closed.
  tap(besideTheCard);
  EXPECT_EQ(gameClicks, 2);
}

TEST(Adverts, TappingTheAdvertLeavesTheApplication) {
  AdvertsFixture fx;
  fx.ads().settings.closeItself = false;
  auto ad = fx.loadedAdvert();
  ad->show();
  fx.frame(kQuarter);
  // Accepted after a quarter second: tapping the advert does not wait for the countdown as closing
  // does.
  EXPECT_TRUE(fx.ads().pressAdvert());
  fx.frame(kQuarter);
  EXPECT_EQ(fx.events, (std::vector<std::string>{"left"}));
  EXPECT_EQ(fx.listener->calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(fx.engine.suspended());
  // Leaving takes the advert down and resumes the game, yet it counts as no close and sends no
  // closed event.
  EXPECT_EQ(fx.ads().counts().closed, 0);
}

TEST(Adverts, ShowingAnAdvertThatIsNotLoadedIsRefused) {
  AdvertsFixture fx;
  auto ad = fx.advert();
  // No frame follows, so the advert is still loading when it is shown.
  ad->loadAd(engine::AdRequest::Builder().build());
  engine::LogCapture log;
  ad->show();
  EXPECT_EQ(fx.ads().shown(), nullptr);
  EXPECT_FALSE(fx.engine.suspended());
  EXPECT_TRUE(log.contains("not loaded: refused"));
}

// The case name is also the start of the expected log line, so it must match the method's name.
// Every row has its own engine, which is why the advert is number 1 each time.
TEST(Adverts, DestroyedAdvertRefusesEveryOperationWithALogLine) {
  struct Case {
    const char* name;
    std::function<void(Interstitial&)> call;
  };
  const std::vector<Case> cases = {
      {"loadAd", [](Interstitial& ad) { ad.loadAd(engine::AdRequest::Builder().build()); }},
      {"show", [](Interstitial& ad) { ad.show(); }},
      {"isLoaded", [](Interstitial& ad) { EXPECT_FALSE(ad.isLoaded()); }},
      {"destroy", [](Interstitial& ad) { ad.destroy(); }},
      {"onAdFailedToLoad", [](Interstitial& ad) { ad.onAdFailedToLoad(nullptr); }},
      {"onAdClosed", [](Interstitial& ad) { ad.onAdClosed(nullptr); }},
      {"onAdLeavingApplication", [](Interstitial& ad) { ad.onAdLeavingApplication(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvertsFixture fx;
    auto ad = fx.loadedAdvert();
    ad->destroy();
    engine::LogCapture log;
    c.call(*ad);
    EXPECT_TRUE(log.contains(std::string(c.name) + " on advert 1, which was destroyed: refused"));
    EXPECT_EQ(fx.ads().shown(), nullptr);
    // One second, long enough for an answer to arrive if the refused loadAd had been sent after
    // all.
    fx.frames(4);
    EXPECT_TRUE(fx.events.empty());
  }
}

TEST(Adverts, AnswerForAnAdvertDestroyedWhileLoadingIsDropped) {
  AdvertsFixture fx;
  // Makes the dropped answer a failure, the load result for which the fixture has a handler.
  fx.ads().settings.fillRate = 0.0f;
  auto ad = fx.advert();
  ad->loadAd(engine::AdRequest::Builder().build());
  fx.frame(kQuarter);
  ad->destroy();
  // 2 s more, well past the moment when the answer was due.
  fx.frames(8);
  EXPECT_TRUE(fx.events.empty());
  EXPECT_EQ(ad->state(), Interstitial::State::Destroyed);
  EXPECT_EQ(fx.ads().counts().failed, 0);
}

TEST(Adverts, DestroyingTheShownAdvertTakesItOffTheScreen) {
  AdvertsFixture fx;
  auto ad = fx.loadedAdvert();
  ad->show();
  ad->destroy();
  EXPECT_EQ(fx.ads().shown(), nullptr);
  EXPECT_FALSE(fx.engine.suspended());
  EXPECT_EQ(fx.listener->calls, (std::vector<bool>{true, false}));
  // A closed event would come one frame later; destroying the advert must not send one.
  fx.frames(2);
  EXPECT_TRUE(fx.events.empty());
}

TEST(Adverts, HandlerThatDestroysItsAdvertAndLoadsAnotherIsSafe) {
  AdvertsFixture fx;
  fx.ads().settings.fillRate = 0.0f;
  std::shared_ptr<Interstitial> current = fx.ads().createInterstitial("unit");
  int failures = 0;
  std::function<void()> request;
  // Held by reference in the handler, so the function can call itself. Assigning current drops the
  // test's own pointer to the advert whose handler is still running, so this also checks that the
  // advert lasts until its handler returns.
  request = [&] {
    current = fx.ads().createInterstitial("unit");
    current->onAdFailedToLoad([&](Interstitial& sender, const AdEventArgs&) {
      ++failures;
      // Destroyed before the next request; sender is not touched after that.
      sender.destroy();
      if (failures < 3) request();
    });
    current->loadAd(engine::AdRequest::Builder().build());
  };
  request();
  // Three loads of 4 frames each need 12; the rest gives slack and would let a surplus failure
  // show.
  fx.frames(16);
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(fx.ads().counts().requested, 3);
}

TEST(Adverts, AdvertOutlivingTheEngineIsRefusedNotACrash) {
  // Declared outside the block, so the advert object lives on after the fixture and its engine are
  // destroyed.
  std::shared_ptr<Interstitial> ad;
  {
    AdvertsFixture fx;
    ad = fx.loadedAdvert();
  }
  engine::LogCapture log;
  ad->show();
  EXPECT_FALSE(ad->isLoaded());
  EXPECT_TRUE(log.contains("after the advertising layer closed: refused"));
}

}  // namespace
