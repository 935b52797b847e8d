/*
 * Takes interstitial adverts from request to dismissal and tells the game how each ended. A load
 * goes to the network object with a due time, input moves that network's clock forward, and its
 * events come back through the main thread queue to receive, which updates the advert and calls
 * its handler. While an advert is shown the engine is suspended, and a press or the self-close
 * resumes it through end. One advert at most is on the screen, held in shownId_, where 0 means
 * none.
 */
#include "engine/platform/services/Adverts.h"

#include <algorithm>
#include <random>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/ServiceKeys.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/LocalAdNetwork.h"

namespace engine {

namespace {
// Kept apart from the engine's generator, so adverts do not shift the game's random sequence.
constexpr std::uint64_t kNetworkSeedSalt = 0xad5eed0fad5eed0full;

std::string advertName(std::uint64_t id) {
  return "advert " + std::to_string(id);
}
}  // namespace

Adverts::Adverts(Engine& engine) : System(engine) {
  // A headless run has nobody to press the close button, and without this it would stay suspended
  // after show.
  settings.closeItself = engine.settings().headless;
}

Adverts::~Adverts() {
  shutdown();
}

void Adverts::shutdown() {
  // The worker goes first, so nothing is posted for a layer that is gone.
  network_.reset();
  // The map holds weak pointers, so the game may keep adverts longer than this object; those still
  // alive are detached before the map is cleared.
  for (auto& [id, weak] : adverts_)
    if (auto ad = weak.lock()) ad->detach();
  adverts_.clear();
}

LocalAdNetwork& Adverts::network() {
  if (!network_) {
    // A fixed engine seed gives the network a repeatable seed too. Otherwise two random draws fill
    // the upper and lower 32 bits.
    std::uint64_t seed = engine_.settings().seed
                             ? *engine_.settings().seed ^ kNetworkSeedSalt
                             : (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    // Runs on the network's thread: the one thing it may touch here is the queue.
    MainThreadQueue& queue = engine_.mainThreadQueue();
    // The event is copied into the task because the task runs after this callback has returned.
    network_ = std::make_unique<LocalAdNetwork>(
        seed, [this, &queue](const AdNetworkEvent& event) { queue.post([this, event] { receive(event); }); });
  }
  return *network_;
}

void Adverts::initialize(std::function<void()> onComplete) {
  // Stored before the network is asked, so the answer cannot arrive ahead of its callback.
  onInitialized_ = std::move(onComplete);
  network().initialize(engine_.time().unscaledTime());
}

std::shared_ptr<Interstitial> Adverts::createInterstitial(const std::string& adUnit) {
  auto ad = std::make_shared<Interstitial>(*this, nextId_++, adUnit);
  adverts_[ad->id()] = ad;
  return ad;
}

void Adverts::forget(Interstitial& ad) {
  adverts_.erase(ad.id());
}

// The answer counts only if the advert is in Loading when receive gets it; this method does not
// set that state.
void Adverts::load(Interstitial& ad, const AdRequest& request) {
  ++counts_.requested;
  std::string devices;
  for (const std::string& d : request.testDevices())
    devices += (devices.empty() ? "" : ", ") + ServiceKeys::mask(d);
  Log::info("adverts: " + advertName(ad.id()) + " requested for ad unit " + ServiceKeys::mask(ad.adUnit()) +
            " (test devices: " + (devices.empty() ? "none" : devices) + ")");
  // A negative latency counts as none. At time 10 with latency 0.5 the answer is due at 10.5.
  double due = engine_.time().unscaledTime() + std::max(0.0f, settings.latency);
  network().load(ad.id(), due, std::clamp(settings.fillRate, 0.0f, 1.0f));
}

void Adverts::receive(const AdNetworkEvent& event) {
  if (event.kind == AdNetworkEventKind::Initialized) {
    Log::info("adverts: initialised");
    // The member is emptied before the call, so the callback runs once and may itself call
    // initialize with a new one.
    if (auto done = std::exchange(onInitialized_, nullptr)) done();
    return;
  }
  auto it = adverts_.find(event.advert);
  // Locking also keeps the advert alive until the handler returns, even if the game drops its last
  // reference there.
  std::shared_ptr<Interstitial> ad = it == adverts_.end() ? nullptr : it->second.lock();
  // Destroyed meanwhile: the answer has no one to go to.
  if (!ad) return;
  AdEventArgs args{event.message};
  Interstitial::Handler handler;
  switch (event.kind) {
    case AdNetworkEventKind::Loaded:
      if (ad->state_ != Interstitial::State::Loading) return;
      ad->state_ = Interstitial::State::Loaded;
      ++counts_.loaded;
      Log::info("adverts: " + advertName(ad->id()) + " loaded");
      return;
    case AdNetworkEventKind::FailedToLoad:
      if (ad->state_ != Interstitial::State::Loading) return;
      ad->state_ = Interstitial::State::Failed;
      ++counts_.failed;
      Log::info("adverts: " + advertName(ad->id()) + " failed to load (" + event.message + ")");
      handler = ad->failedToLoad_;
      break;
    case AdNetworkEventKind::Closed:
      ad->state_ = Interstitial::State::Closed;
      handler = ad->closed_;
      break;
    case AdNetworkEventKind::LeftApplication:
      ad->state_ = Interstitial::State::Closed;
      handler = ad->leavingApplication_;
      break;
    case AdNetworkEventKind::Initialized:
      return;
  }
  // A copy: the handler may destroy the advert, and with it the handler it was called through.
  if (handler) handler(*ad, args);
}

void Adverts::show(Interstitial& ad) {
  if (shownId_ != 0) {
    Log::error("adverts: " + advertName(ad.id()) + " not shown: " + advertName(shownId_) +
               " is on the screen");
    return;
  }
  // A non-zero shownId_ implies that the overlay exists, so end and input use it without a check.
  if (!overlay_) overlay_ = std::make_unique<AdOverlay>(engine_, *this);
  ad.state_ = Interstitial::State::Showing;
  ++counts_.shown;
  shownId_ = ad.id();
  shownAt_ = engine_.time().unscaledTime();
  overlay_->open(ad.id());
  overlay_->setCountdown(settings.countdown);
  Log::info("adverts: " + advertName(ad.id()) + " shown");
  // As a phone does when an advert takes the screen: the game beneath stops and hears a pause.
  engine_.setSuspended(true);
  engine_.applicationPause(true);
}

// Null can also mean that the advert was destroyed while on the screen; shownId_ still blocks
// another show until end runs.
Interstitial* Adverts::shown() const {
  if (shownId_ == 0) return nullptr;
  auto it = adverts_.find(shownId_);
  return it == adverts_.end() ? nullptr : it->second.lock().get();
}

// With a countdown of 5, shown at 100, time 103.2 leaves 1.8. Unscaled time is used here and in
// show, so both ends of the subtraction share one clock.
float Adverts::countdownLeft() const {
  if (shownId_ == 0) return 0.0f;
  double left = settings.countdown - (engine_.time().unscaledTime() - shownAt_);
  return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

bool Adverts::pressClose() {
  if (shownId_ == 0 || countdownLeft() > 0.0f) return false;
  end(false);
  return true;
}

// Unlike the close button, the card answers during the countdown as well.
bool Adverts::pressAdvert() {
  if (shownId_ == 0) return false;
  end(true);
  return true;
}

void Adverts::end(bool leftApplication) {
  // Cleared first, so a repeated press finds nothing shown and a pause handler below can already
  // show another advert.
  std::uint64_t id = std::exchange(shownId_, 0);
  overlay_->close();
  double now = engine_.time().unscaledTime();
  if (leftApplication) {
    Log::info("adverts: " + advertName(id) + " tapped, leaving the game");
    network().leftApplication(id, now);
  } else {
    ++counts_.closed;
    Log::info("adverts: " + advertName(id) + " closed");
    // The Closed state and the game's handler follow from the network's event in receive, not from
    // here.
    network().closed(id, now);
  }
  // The engine resumes before the game hears that the pause is over.
  engine_.setSuspended(false);
  engine_.applicationPause(false);
}

// This must keep running while the engine is suspended, or the countdown label and self-close
// would stall. The network advances even with no advert shown, since pending loads depend on it.
void Adverts::input() {
  if (network_) network_->advanceTo(engine_.time().unscaledTime());
  if (shownId_ == 0) return;
  float left = countdownLeft();
  overlay_->setCountdown(left);
  if (left <= 0.0f && settings.closeItself) end(false);
}

}  // namespace engine
