#include "engine/timing/TweenSystem.h"

#include "engine/core/Engine.h"
#include "timing/TweenCore.h"

namespace engine {

TweenSystem::TweenSystem(Engine& engine) : System(engine) {}

TweenSystem::~TweenSystem() = default;

void TweenSystem::add(std::shared_ptr<detail::TweenCore> tween) {
  tweens_.push_back(std::move(tween));
}

void TweenSystem::tweens() {
  float dt = engine_.time().deltaTime();
  float unscaledDt = engine_.time().unscaledDeltaTime();
  // Callbacks may build tweens (appended, run from the next frame) and kill others (flagged, so a tween
  // killed earlier in this pass is not run); nothing is removed until the pass is over.
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (!t->inSequence) t->advance(dt, unscaledDt);
  }
  std::erase_if(tweens_, [](const auto& t) { return t->finished() || t->inSequence; });
}

int TweenSystem::complete(const Object& target, bool withCallbacks) {
  int count = 0;
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto t = tweens_[i];  // a callback may add tweens and move the list
    if (t->inSequence || t->finished() || !t->targets(target)) continue;
    t->complete(withCallbacks);
    ++count;
  }
  return count;
}

int TweenSystem::kill(const Object& target, bool complete) {
  int count = 0;
  std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto t = tweens_[i];
    if (t->inSequence || t->finished() || !t->targets(target)) continue;
    t->kill(complete);
    ++count;
  }
  return count;
}

std::size_t TweenSystem::activeCount() const {
  std::size_t n = 0;
  for (const auto& t : tweens_)
    if (!t->inSequence && t->isActive()) ++n;
  return n;
}

}  // namespace engine
