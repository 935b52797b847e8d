/*
 * Guards one advert's life between its user and Adverts, which does the loading and showing. Each
 * operation first asks usable, and loadAd and show then check state_, so a call at the wrong time
 * is logged and dropped instead of forwarded. Of the states, only Loading and Destroyed are set
 * here.
 */
#include "engine/platform/services/Interstitial.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/services/Adverts.h"

namespace engine {

Interstitial::Interstitial(Adverts& adverts, std::uint64_t id, std::string adUnit)
    : adverts_(&adverts), id_(id), adUnit_(std::move(adUnit)) {}

Interstitial::~Interstitial() {
  // destroy has already called forget and cleared the pointer, so a destroyed advert is not
  // forgotten twice.
  if (adverts_) adverts_->forget(*this);
}

bool Interstitial::usable(const char* operation) const {
  if (state_ == State::Destroyed) {
    Log::error(std::string("adverts: ") + operation + " on advert " + std::to_string(id_) +
               ", which was destroyed: refused");
    return false;
  }
  if (!adverts_) {
    Log::error(std::string("adverts: ") + operation + " on advert " + std::to_string(id_) +
               " after the advertising layer closed: refused");
    return false;
  }
  return true;
}

void Interstitial::onAdFailedToLoad(Handler handler) {
  // There is one handler per event, so a later registration replaces the earlier one.
  if (usable("onAdFailedToLoad")) failedToLoad_ = std::move(handler);
}

void Interstitial::onAdClosed(Handler handler) {
  if (usable("onAdClosed")) closed_ = std::move(handler);
}

void Interstitial::onAdLeavingApplication(Handler handler) {
  if (usable("onAdLeavingApplication")) leavingApplication_ = std::move(handler);
}

void Interstitial::loadAd(const AdRequest& request) {
  if (!usable("loadAd")) return;
  if (state_ == State::Loading || state_ == State::Showing) {
    Log::error("adverts: loadAd on advert " + std::to_string(id_) + " while it is busy: refused");
    return;
  }
  // Set before the request goes out, so a second loadAd is refused until the state moves on.
  state_ = State::Loading;
  adverts_->load(*this, request);
}

bool Interstitial::isLoaded() const {
  if (!usable("isLoaded")) return false;
  return state_ == State::Loaded;
}

void Interstitial::show() {
  if (!usable("show")) return;
  if (state_ != State::Loaded) {
    Log::error("adverts: show on advert " + std::to_string(id_) + ", which is not loaded: refused");
    return;
  }
  adverts_->show(*this);
}

void Interstitial::destroy() {
  if (!usable("destroy")) return;
  // A shown advert is taken off the screen first, as the player would see it go.
  if (adverts_->shownId_ == id_) adverts_->end(false);
  // forget needs the pointer, so it comes before the clearing; from then on usable refuses each
  // call.
  adverts_->forget(*this);
  adverts_ = nullptr;
  state_ = State::Destroyed;
  // Dropping the handlers also releases whatever they captured.
  failedToLoad_ = closed_ = leavingApplication_ = nullptr;
}

}  // namespace engine
