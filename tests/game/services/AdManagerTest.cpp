/*
 * Drives the advert manager through the game scene with a simulated back end whose fill rate and
 * latency each test chooses. Calls to checkInterstitial stand for matches: each second call uses
 * up the count and shows an advert if one is loaded. A closed advert leads to the next request at
 * once, while a failed load or leaving through the advert leads to one after five seconds. The
 * tests follow this through the back end's counters, the state of the current interstitial and the
 * log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/Adverts.h"
#include "engine/platform/services/Interstitial.h"
#include "game/GameFixture.h"
#include "game/services/AdManager.h"

namespace {

using engine::Interstitial;
using game::AdManager;

constexpr float kDt = 0.1f;

/// The game scene before its first frame, with the advertising back end set as a test asks.
struct AdFixture : testing_support::GameFixture {
  explicit AdFixture(float fillRate = 1.0f, float latency = 1.0f) : GameFixture(std::uint64_t{3}, false) {
    // The settings go in before the frame because that frame makes the first request; set later,
    // they would miss it.
    ads().settings.fillRate = fillRate;
    ads().settings.latency = latency;
    frame(kDt);
  }
  engine::Adverts& ads() { return engine.system<engine::Adverts>(); }
  AdManager& manager() { return *AdManager::instance; }
  void run(double seconds) { step(seconds, kDt); }
  /// Runs until the back end's request count reaches n; the game time it did, or -1.
  double timeOfRequest(int n, double limit) {
    while (engine.time().time() < limit) {
      if (ads().counts().requested >= n) return engine.time().time();
      frame(kDt);
    }
    return -1.0;
  }
};

TEST(AdManager, FirstActivationRequestsAnAdvertForTheSceneAdUnitWithTheTestDevices) {
  // Capture starts before the fixture, whose constructor already runs the frame that logs the
  // request.
  engine::LogCapture log;
  AdFixture fx;
  EXPECT_EQ(fx.ads().counts().requested, 1);
  ASSERT_TRUE(fx.manager().interstitial);
  EXPECT_EQ(fx.manager().interstitial->adUnit(), fx.manager().Android_Interstitial);
  EXPECT_TRUE(log.contains("advert 1 requested for ad unit hous**** (test devices: 9b1f****, 4E7A****)"));
  fx.run(1.0);
  EXPECT_TRUE(fx.manager().interstitial->isLoaded());
}

TEST(AdManager, FourMatchScheduleShowsAtTheSecondAndFourth) {
  AdFixture fx;
  fx.run(1.0);
  struct Match {
    int counterAfter;
    int shownAfter;
    bool full;
  };
  // The counter goes 1, 0, 1, 0: the second and fourth calls fill it, show an advert and reset it
  // within the same call, so it never reads as full afterwards.
  const Match expected[] = {{1, 0, false}, {0, 1, false}, {1, 1, false}, {0, 2, false}};
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE("match " + std::to_string(m + 1));
    fx.manager().checkInterstitial();
    EXPECT_EQ(fx.manager().counter(), expected[m].counterAfter);
    EXPECT_EQ(fx.ads().counts().shown, expected[m].shownAfter);
    EXPECT_EQ(fx.manager().InstCounterIsFull(), expected[m].full);
    // The shown advert closes itself after its countdown; the next one is loaded a second later.
    fx.run(7.0);
    EXPECT_EQ(fx.ads().shown(), nullptr);
    EXPECT_TRUE(fx.manager().interstitial->isLoaded());
  }
  EXPECT_EQ(fx.ads().counts().closed, 2);
  // The first request plus one after each of the two closes.
  EXPECT_EQ(fx.ads().counts().requested, 3);
}

TEST(AdManager, AdvertStillLoadingAtTheSecondMatchIsSkippedAndTheCounterResets) {
  // With 30 s of latency the advert is still loading after 2 s, when both calls are made.
  AdFixture fx(1.0f, 30.0f);
  fx.run(2.0);
  fx.manager().checkInterstitial();
  fx.manager().checkInterstitial();
  EXPECT_EQ(fx.manager().counter(), 0);
  EXPECT_EQ(fx.ads().counts().shown, 0);
  EXPECT_FALSE(fx.engine.suspended());
  // The third match does not make up for it.
  fx.run(30.0);
  // The advert has loaded by now, but this call only brings the counter to 1; the next one
  // completes the pair and shows it.
  fx.manager().checkInterstitial();
  EXPECT_EQ(fx.ads().counts().shown, 0);
  fx.manager().checkInterstitial();
  EXPECT_EQ(fx.ads().counts().shown, 1);
}

TEST(AdManager, LoadFailingForTwentySecondsIsRetriedEveryFiveSeconds) {
  // No fill and no latency make each load fail straight away, so requests 2 to 5 fall near 5, 10,
  // 15 and 20 s, inside the limit of 21 s.
  AdFixture fx(0.0f, 0.0f);
  engine::LogCapture log;
  std::vector<double> requests;
  for (int n = 2; n <= 5; ++n) requests.push_back(fx.timeOfRequest(n, 21.0));
  ASSERT_EQ(requests.size(), 4u);
  double previous = 0.0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE("retry " + std::to_string(i + 1));
    EXPECT_GE(requests[i] - previous, 4.99);
    // The upper bound leaves room for the 0.1 s frames, as a retry can go out only on a frame.
    EXPECT_LE(requests[i] - previous, 5.25);
    previous = requests[i];
  }
  EXPECT_EQ(log.count("adverts: retrying in 5 s"), 4);
  // The network comes back: the next retry fills.
  fx.ads().settings.fillRate = 1.0f;
  fx.run(5.5);
  EXPECT_TRUE(fx.manager().interstitial->isLoaded());
  // Requests 1 to 5 failed and the sixth, made after the fill rate changed, loaded.
  EXPECT_EQ(fx.ads().counts().failed, 5);
  EXPECT_EQ(fx.ads().counts().loaded, 1);
}

TEST(AdManager, CloseStartsTheNextLoadAtOnce) {
  AdFixture fx;
  fx.run(1.0);
  Interstitial* first = fx.manager().interstitial.get();
  fx.manager().checkInterstitial();
  fx.manager().checkInterstitial();
  ASSERT_EQ(fx.ads().shown(), first);
  int frames = 0;
  // A new request puts a different object in the manager, so a changed pointer marks the moment.
  // The cap of 200 frames, 20 s of game time, keeps a missing request from looping forever.
  while (fx.manager().interstitial.get() == first && frames < 200) {
    fx.frame(kDt);
    ++frames;
  }
  // Five seconds of countdown, one frame for the close to come back, and the request in that frame.
  EXPECT_EQ(frames, 51);
  EXPECT_EQ(fx.ads().counts().requested, 2);
  EXPECT_EQ(fx.manager().interstitial->state(), Interstitial::State::Loading);
}

TEST(AdManager, ShowInTheFiveSecondsAfterAFailureNeitherShowsNorTouchesTheDestroyedAdvert) {
  AdFixture fx(0.0f, 0.0f);
  fx.frame(kDt);
  // The shared pointer keeps the failed advert alive, so its state can be read and compared with
  // what the manager holds later.
  std::shared_ptr<Interstitial> dead = fx.manager().interstitial;
  ASSERT_EQ(dead->state(), Interstitial::State::Destroyed);
  engine::LogCapture log;
  fx.manager().checkInterstitial();
  fx.manager().checkInterstitial();
  EXPECT_EQ(fx.manager().counter(), 0);
  EXPECT_EQ(fx.ads().counts().shown, 0);
  EXPECT_EQ(fx.manager().interstitial, dead);
  EXPECT_FALSE(log.contains("refused"));
}

TEST(AdManager, LeavingThroughTheAdvertRetriesAfterFiveSeconds) {
  AdFixture fx;
  // Without this the advert would close by itself after its countdown, and a close asks for the
  // next one at once.
  fx.ads().settings.closeItself = false;
  fx.run(1.0);
  fx.manager().checkInterstitial();
  fx.manager().checkInterstitial();
  ASSERT_TRUE(fx.ads().pressAdvert());
  fx.frame(kDt);
  EXPECT_EQ(fx.manager().interstitial->state(), Interstitial::State::Destroyed);
  // The press comes at about 1.1 s, so the retry is due shortly after 6 s: not by 4 s, but before
  // 10 s.
  EXPECT_EQ(fx.timeOfRequest(2, 4.0), -1.0);
  EXPECT_GT(fx.timeOfRequest(2, 10.0), 0.0);
}

TEST(AdManager, DuplicateRemovesOnlyItsComponentAndRequestsNothing) {
  AdFixture fx;
  AdManager* first = &fx.manager();
  auto& other = fx.object("SecondAdManager");
  other.addComponent<AdManager>();
  fx.frame(kDt);
  fx.frame(kDt);
  EXPECT_EQ(AdManager::instance.get(), first);
  EXPECT_EQ(other.getComponent<AdManager>(), nullptr);
  // Only the component goes; the object that carried it stays in the scene.
  EXPECT_EQ(fx.engine.findObject("SecondAdManager"), &other);
  EXPECT_EQ(fx.ads().counts().requested, 1);
}

}  // namespace
