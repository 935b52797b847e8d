#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Interstitial;
struct AdEventArgs;
}  // namespace engine

namespace game {

/// Keeps one interstitial advert preloaded and shows it after every second finished match.
class AdManager : public engine::Component {
 public:
  AdManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<AdManager> instance;

  /// Scene values: the ad unit of every request, and a second one that nothing reads.
  std::string Android_Interstitial;
  std::string ios_Interstitial;
  /// The advert requested last. After a failure it stays on the destroyed advert until the retry.
  std::shared_ptr<engine::Interstitial> interstitial;

  void awake() override;
  void start() override;

  /// Counts one finished match and shows the advert when one is due.
  void checkInterstitial();
  void ShowInterstitial();
  void RequestInterstitial();
  bool InstCounterIsFull() const { return instCounter >= instInterval; }
  int counter() const { return instCounter; }
  /// Finished matches counted since start (diagnostics and tests; the schedule uses instCounter).
  int finishedMatches() const { return finishedMatches_; }

 private:
  void HandleInterstitialClosed(engine::Interstitial& sender, const engine::AdEventArgs& args);
  void HandleInterstitialFailedToLoad(engine::Interstitial& sender, const engine::AdEventArgs& args);
  void HandleInterstitialLeftApplication(engine::Interstitial& sender, const engine::AdEventArgs& args);
  /// Destroys the current advert and asks for a new one in 5 s.
  void retryLater();

  int instInterval = 2;
  int instCounter = 0;
  int finishedMatches_ = 0;
};

}  // namespace game
