/*
 * Runs a queue of timed jobs between the main thread and one worker. Requests enter jobs_ under
 * mutex_; advanceTo moves clock_, wakes the worker and blocks, while run takes the due jobs,
 * answers them through deliver_ and signals back. Jobs still waiting at destruction are dropped
 * unanswered.
 */
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <utility>

namespace engine {

// The thread starts in the last initializer because run uses the other members at once.
LocalAdNetwork::LocalAdNetwork(std::uint64_t seed, Deliver deliver)
    : deliver_(std::move(deliver)), random_(seed), worker_([this] { run(); }) {}

LocalAdNetwork::~LocalAdNetwork() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void LocalAdNetwork::initialize(double at) {
  submit(EventKind::Initialized, 0, at, 0.0f);
}

void LocalAdNetwork::load(std::uint64_t advert, double at, float fillRate) {
  submit(EventKind::Loaded, advert, at, fillRate);
}

void LocalAdNetwork::closed(std::uint64_t advert, double at) {
  submit(EventKind::Closed, advert, at, 0.0f);
}

void LocalAdNetwork::leftApplication(std::uint64_t advert, double at) {
  submit(EventKind::LeftApplication, advert, at, 0.0f);
}

void LocalAdNetwork::submit(EventKind kind, std::uint64_t advert, double due, float fillRate) {
  std::lock_guard lock(mutex_);
  jobs_.push_back({kind, advert, due, fillRate, nextOrder_++});
}

// The caller must hold mutex_, as jobs_ and clock_ are shared.
bool LocalAdNetwork::anyDue() const {
  return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.due <= clock_; });
}

void LocalAdNetwork::advanceTo(double now) {
  std::unique_lock lock(mutex_);
  // The clock never runs backwards, even if now does.
  clock_ = std::max(clock_, now);
  // Nothing due: nothing for the worker to do, so no hand-over this frame.
  if (!anyDue() && !busy_) return;
  wake_.notify_one();
  // Testing the queue as well as busy_ also covers jobs that were submitted, already due, during
  // delivery.
  answered_.wait(lock, [&] { return stop_ || (!busy_ && !anyDue()); });
}

void LocalAdNetwork::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || anyDue(); });
    if (stop_) return;
    double upTo = clock_;
    busy_ = true;
    std::vector<Job> due;
    std::erase_if(jobs_, [&](const Job& j) {
      if (j.due > upTo) return false;
      due.push_back(j);
      return true;
    });
    // Jobs due at the same time are answered in the order they were submitted, which keeps runs
    // repeatable.
    std::sort(due.begin(), due.end(),
              [](const Job& a, const Job& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // deliver_ runs unlocked, so the callback may submit new requests without deadlock.
    lock.unlock();
    for (const Job& j : due) {
      Event e{j.kind, j.advert, {}};
      // A random number is drawn for load jobs only, so other events do not shift the sequence of
      // fills.
      if (j.kind == EventKind::Loaded && !(random_.value() < j.fillRate)) {
        e.kind = EventKind::FailedToLoad;
        e.message = "no fill";
      }
      deliver_(e);
    }
    lock.lock();
    busy_ = false;
    answered_.notify_all();
  }
}

}  // namespace engine
