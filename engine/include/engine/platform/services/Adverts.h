#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/System.h"
#include "engine/platform/services/AdRequest.h"
#include "engine/platform/services/Interstitial.h"

namespace engine {

class AdOverlay;
class LocalAdNetwork;
struct AdNetworkEvent;

/// The advertising layer: interstitial adverts from a local back end that fills from house adverts of
/// our own, after a latency and with a fill rate, on a worker thread of its own. Its events come to
/// the main thread through the engine's main-thread queue, so every handler runs there, right after
/// input. A shown advert covers the screen with a close button and a countdown; while it shows the
/// engine is suspended and the scene hears an application pause, and a resume when it closes.
class Adverts : public System {
 public:
  struct Settings {
    /// Chance that a load fills; 0 simulates a network that always fails.
    float fillRate = 1.0f;
    /// Seconds (unscaled) from a load to its answer.
    float latency = 1.0f;
    /// Seconds before the close button can be used.
    float countdown = 5.0f;
    /// Close by itself when the countdown ends (headless runs, where nobody can press the button).
    bool closeItself = false;
  };
  struct Counts {
    int requested = 0;
    int loaded = 0;
    int shown = 0;
    int closed = 0;
    int failed = 0;
  };

  explicit Adverts(Engine& engine);
  ~Adverts() override;

  /// Starts the back end; onComplete runs on the main thread once it is ready. Loads made before
  /// that are served all the same.
  void initialize(std::function<void()> onComplete);
  std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnit);

  Settings settings;
  const Counts& counts() const { return counts_; }

  /// The advert on the screen, or none.
  Interstitial* shown() const;
  /// Seconds until the close button works; 0 once it does or when nothing shows.
  float countdownLeft() const;
  /// The close button: closes the shown advert once the countdown is over. False when it did nothing.
  bool pressClose();
  /// A tap on the advert itself: the player follows it out of the game.
  bool pressAdvert();

  void input() override;
  void shutdown() override;

 private:
  friend class Interstitial;
  void load(Interstitial& ad, const AdRequest& request);
  void show(Interstitial& ad);
  void forget(Interstitial& ad);
  void end(bool leftApplication);
  LocalAdNetwork& network();
  void receive(const AdNetworkEvent& event);

  Counts counts_;
  std::unique_ptr<LocalAdNetwork> network_;
  std::unique_ptr<AdOverlay> overlay_;
  std::map<std::uint64_t, std::weak_ptr<Interstitial>> adverts_;
  std::function<void()> onInitialized_;
  std::uint64_t nextId_ = 1;
  std::uint64_t shownId_ = 0;
  double shownAt_ = 0.0;
};

}  // namespace engine
