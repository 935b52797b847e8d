#include "engine/timing/StreamSystem.h"

#include "core/Guarded.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// Frame times are sums of float deltas; a 0.5 s timer at 60 fps should tick on frame 30, not 31.
constexpr double kStreamTimeEpsilon = 1e-5;
}  // namespace

Subscription StreamSystem::addInterval(float seconds, Observable<long>::Observer observer) {
  auto sub = std::make_shared<detail::SubscriptionState>();
  Timer t{sub, std::move(observer), engine_.time().time(), static_cast<double>(seconds),
          engine_.time().frameCount()};
  (running_ ? newTimers_ : timers_).push_back(std::move(t));
  return Subscription(sub);
}

Subscription StreamSystem::addFrameStream(Observable<Unit>::Observer observer, Component* owner) {
  auto sub = std::make_shared<detail::SubscriptionState>();
  FrameStream f{sub, std::move(observer), Ref<Component>(owner), owner != nullptr,
                engine_.time().frameCount()};
  (running_ ? newFrameStreams_ : frameStreams_).push_back(std::move(f));
  return Subscription(sub);
}

std::size_t StreamSystem::subscriptionCount() const {
  std::size_t n = 0;
  for (auto& t : timers_) n += t.sub->active;
  for (auto& t : newTimers_) n += t.sub->active;
  for (auto& f : frameStreams_) n += f.sub->active;
  for (auto& f : newFrameStreams_) n += f.sub->active;
  return n;
}

void StreamSystem::afterUpdate() {
  running_ = true;
  runTimers();
  runFrameStreams();
  running_ = false;
  std::erase_if(timers_, [](const Timer& t) { return !t.sub->active; });
  std::erase_if(frameStreams_, [](const FrameStream& f) { return !f.sub->active; });
  for (auto& t : newTimers_) timers_.push_back(std::move(t));
  for (auto& f : newFrameStreams_) frameStreams_.push_back(std::move(f));
  newTimers_.clear();
  newFrameStreams_.clear();
}

void StreamSystem::runTimers() {
  double now = engine_.time().time();
  std::int64_t frame = engine_.time().frameCount();
  for (Timer& t : timers_) {
    if (t.period <= 0.0) {
      // Once per frame rather than without end.
      if (t.sub->active && frame > t.subscribedFrame) {
        auto n = ++t.count;
        detail::guarded("an interval stream's handler", [&] { t.observer(n); });
      }
      continue;
    }
    // Due times come from the start, not from the last tick, so float drift does not add up.
    while (t.sub->active &&
           now + kStreamTimeEpsilon >= t.startTime + static_cast<double>(t.count + 1) * t.period) {
      auto n = ++t.count;
      detail::guarded("an interval stream's handler", [&] { t.observer(n); });
    }
  }
}

void StreamSystem::runFrameStreams() {
  std::int64_t frame = engine_.time().frameCount();
  for (FrameStream& f : frameStreams_) {
    if (!f.sub->active) continue;
    // A component's own stream pushes from the frame it subscribes in, as its update would: one
    // subscribed in start pushes in that first frame. Subscriptions made during this pass join after it.
    if (!f.owned && frame <= f.subscribedFrame) continue;
    if (f.owned) {
      Component* c = f.owner.get();
      if (!c) {
        f.sub->active = false;
        f.observer = nullptr;
        continue;
      }
      if (!c->isActiveAndEnabled()) continue;
    }
    detail::guarded("a per-frame stream's handler", [&] { f.observer(Unit{}); });
  }
}

}  // namespace engine
