#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/timing/Observable.h"

namespace engine {

class Component;

/// Drives the interval timers and per-frame streams of Streams, in the afterUpdate phase, in
/// subscription order. Created on first use.
class StreamSystem : public System {
 public:
  explicit StreamSystem(Engine& engine) : System(engine) {}

  Subscription addInterval(float seconds, Observable<long>::Observer observer);
  /// owner none: every frame; otherwise while owner is active and enabled, ending when it is destroyed.
  Subscription addFrameStream(Observable<Unit>::Observer observer, Component* owner);

  void afterUpdate() override;

  /// Live subscriptions.
  std::size_t subscriptionCount() const;

 private:
  struct Timer {
    std::shared_ptr<detail::SubscriptionState> sub;
    Observable<long>::Observer observer;
    double startTime;
    double period;
    std::int64_t subscribedFrame;
    long count = 0;
  };
  struct FrameStream {
    std::shared_ptr<detail::SubscriptionState> sub;
    Observable<Unit>::Observer observer;
    Ref<Component> owner;
    bool owned;
    std::int64_t subscribedFrame;
  };

  void runTimers();
  void runFrameStreams();

  std::vector<Timer> timers_;
  std::vector<FrameStream> frameStreams_;
  // Subscribed while a pass runs; they join after it.
  std::vector<Timer> newTimers_;
  std::vector<FrameStream> newFrameStreams_;
  bool running_ = false;
};

}  // namespace engine
