#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Random.h"

namespace engine {

enum class AdNetworkEventKind { Initialized, Loaded, FailedToLoad, Closed, LeftApplication };
struct AdNetworkEvent {
  AdNetworkEventKind kind;
  std::uint64_t advert = 0;
  std::string message;
};

/// The advertising back end behind Adverts: a pretend ad network with a thread of its own, as a real
/// SDK has. Requests are answered on that thread once their latency has passed, filled with the fill
/// rate's chance, and every answer is handed to the deliver callback on that thread.
///
/// The network's clock is the engine's unscaled time, which the main thread hands over once a frame
/// (advanceTo) and then waits until the worker has answered everything due by then. So an answer falls
/// in the same frame of every run with the same frame time and seed, yet is still made on the worker.
class LocalAdNetwork {
 public:
  using EventKind = AdNetworkEventKind;
  using Event = AdNetworkEvent;
  using Deliver = std::function<void(const Event&)>;

  LocalAdNetwork(std::uint64_t seed, Deliver deliver);
  ~LocalAdNetwork();
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  // Main thread. Each is answered by one event; `at` is the unscaled time the answer is due.
  void initialize(double at);
  void load(std::uint64_t advert, double at, float fillRate);
  void closed(std::uint64_t advert, double at);
  void leftApplication(std::uint64_t advert, double at);

  /// Main thread: moves the clock to now and returns once every answer due by now has been delivered.
  void advanceTo(double now);

 private:
  struct Job {
    EventKind kind;
    std::uint64_t advert;
    double due;
    float fillRate;
    std::uint64_t order;
  };
  void submit(EventKind kind, std::uint64_t advert, double due, float fillRate);
  void run();
  bool anyDue() const;

  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable answered_;
  std::vector<Job> jobs_;
  double clock_ = 0.0;
  bool busy_ = false;  // the worker holds jobs it has taken and not yet answered
  std::uint64_t nextOrder_ = 0;
  bool stop_ = false;
  Random random_;  // the worker's alone
  std::thread worker_;
};

}  // namespace engine
