#include "game/services/AdManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/services/Adverts.h"
#include "engine/platform/services/ServiceKeys.h"
#include "engine/timing/Routine.h"

namespace game {

namespace {
constexpr float kRetrySeconds = 5.0f;

bool live(const std::shared_ptr<engine::Interstitial>& ad) {
  return ad && ad->state() != engine::Interstitial::State::Destroyed;
}
}  // namespace

void AdManager::awake() {
  if (!engine::claimSingleton(instance, *this, engine::DuplicateRemoval::Component)) return;
}

void AdManager::start() {
  // A duplicate still gets its start before its removal at the end of the frame.
  if (instance.get() != this) return;
  // The result is of no use to the game, and the first request need not wait for it.
  engine().system<engine::Adverts>().initialize([] {});
  RequestInterstitial();
}

void AdManager::RequestInterstitial() {
  interstitial = engine().system<engine::Adverts>().createInterstitial(Android_Interstitial);
  engine::AdRequest::Builder builder;
  for (const std::string& device : engine::ServiceKeys::adTestDevices()) builder.addTestDevice(device);
  engine::AdRequest request = builder.build();
  using namespace std::placeholders;
  interstitial->onAdFailedToLoad(std::bind(&AdManager::HandleInterstitialFailedToLoad, this, _1, _2));
  interstitial->onAdClosed(std::bind(&AdManager::HandleInterstitialClosed, this, _1, _2));
  interstitial->onAdLeavingApplication(
      std::bind(&AdManager::HandleInterstitialLeftApplication, this, _1, _2));
  interstitial->loadAd(request);
}

void AdManager::checkInterstitial() {
  ++finishedMatches_;
  ++instCounter;
  if (instCounter >= instInterval) {
    instCounter = 0;
    ShowInterstitial();
  }
}

void AdManager::ShowInterstitial() {
  // In the 5 s after a failure the reference still names the destroyed advert: leave it alone.
  if (!live(interstitial)) return;
  if (interstitial->isLoaded()) interstitial->show();
}

void AdManager::HandleInterstitialClosed(engine::Interstitial&, const engine::AdEventArgs&) {
  if (live(interstitial)) interstitial->destroy();
  // At once, so the next advert loads during play.
  RequestInterstitial();
}

void AdManager::HandleInterstitialFailedToLoad(engine::Interstitial&, const engine::AdEventArgs&) {
  retryLater();
}

void AdManager::HandleInterstitialLeftApplication(engine::Interstitial&, const engine::AdEventArgs&) {
  retryLater();
}

void AdManager::retryLater() {
  if (live(interstitial)) interstitial->destroy();
  engine::Log::info("adverts: retrying in 5 s");
  engine::invoke(*this, &AdManager::RequestInterstitial, kRetrySeconds);
}

}  // namespace game
