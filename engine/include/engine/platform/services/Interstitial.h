#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Adverts;
class AdRequest;

struct AdEventArgs {
  /// Why a load failed; empty for the other events.
  std::string message;
};

/// One full-screen advert of the advertising layer. Made by Adverts::createInterstitial; every call is
/// made and every handler runs on the main thread. Once destroyed, every operation is refused with a
/// log line.
class Interstitial {
 public:
  using Handler = std::function<void(Interstitial& sender, const AdEventArgs& args)>;
  enum class State { Created, Loading, Loaded, Failed, Showing, Closed, Destroyed };

  Interstitial(Adverts& adverts, std::uint64_t id, std::string adUnit);
  ~Interstitial();
  Interstitial(const Interstitial&) = delete;
  Interstitial& operator=(const Interstitial&) = delete;

  void onAdFailedToLoad(Handler handler);
  void onAdClosed(Handler handler);
  void onAdLeavingApplication(Handler handler);

  void loadAd(const AdRequest& request);
  bool isLoaded() const;
  /// Covers the screen with the advert if it is loaded.
  void show();
  void destroy();

  State state() const { return state_; }
  std::uint64_t id() const { return id_; }
  const std::string& adUnit() const { return adUnit_; }

 private:
  friend class Adverts;
  /// False, with a log line, once destroyed or when the layer is gone.
  bool usable(const char* operation) const;
  void detach() { adverts_ = nullptr; }

  Adverts* adverts_;
  std::uint64_t id_;
  std::string adUnit_;
  State state_ = State::Created;
  Handler failedToLoad_;
  Handler closed_;
  Handler leavingApplication_;
};

}  // namespace engine
