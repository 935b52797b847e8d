#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// The value of streams that carry no data (per-frame ticks, clicks).
struct Unit {};

namespace detail {
struct SubscriptionState {
  bool active = true;
  std::function<void()> onDispose;
};
}  // namespace detail

/// A handle to a subscription. Copies share it; dropping every copy does not end the subscription
/// (streams live as long as their source), dispose() does.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<detail::SubscriptionState> state) : state_(std::move(state)) {}
  void dispose() {
    if (state_ && state_->active) {
      state_->active = false;
      if (state_->onDispose) state_->onDispose();
    }
  }
  bool active() const { return state_ && state_->active; }

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

/// A push stream: a source calls its observers on the main thread. Operators build new streams on
/// top of the same source.
template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;
  /// Connects an observer to the source; returns its disposer's state.
  using Connect = std::function<Subscription(Observer)>;

  Observable() = default;
  explicit Observable(Connect connect) : connect_(std::move(connect)) {}

  Subscription subscribe(Observer observer) const {
    if (!connect_) return {};
    return connect_(std::move(observer));
  }

  Observable where(std::function<bool(const T&)> predicate) const {
    auto connect = connect_;
    return Observable([connect, predicate](Observer next) {
      return connect([predicate, next](const T& v) {
        if (predicate(v)) next(v);
      });
    });
  }

  template <class Fn>
  auto select(Fn fn) const -> Observable<std::invoke_result_t<Fn, const T&>> {
    using U = std::invoke_result_t<Fn, const T&>;
    auto connect = connect_;
    return Observable<U>([connect, fn](typename Observable<U>::Observer next) {
      return connect([fn, next](const T& v) { next(fn(v)); });
    });
  }

 private:
  Connect connect_;
};

/// A source that a component pushes into. Observers added or removed while it pushes take effect
/// from the next push.
template <class T>
class Subject {
 public:
  Subject() : state_(std::make_shared<State>()) {}

  void onNext(const T& value) {
    auto observers = state_->observers;  // a handler may subscribe or dispose
    for (auto& [sub, fn] : observers)
      if (sub->active) fn(value);
    std::erase_if(state_->observers, [](const auto& e) { return !e.first->active; });
  }

  Observable<T> asObservable() const {
    std::weak_ptr<State> weak = state_;
    return Observable<T>([weak](typename Observable<T>::Observer next) {
      auto s = weak.lock();
      if (!s) return Subscription();
      auto sub = std::make_shared<detail::SubscriptionState>();
      s->observers.emplace_back(sub, std::move(next));
      return Subscription(sub);
    });
  }

  bool hasObservers() const {
    for (auto& e : state_->observers)
      if (e.first->active) return true;
    return false;
  }

 private:
  struct State {
    std::vector<std::pair<std::shared_ptr<detail::SubscriptionState>, typename Observable<T>::Observer>>
        observers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
