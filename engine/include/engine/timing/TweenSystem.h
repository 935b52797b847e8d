#pragma once

#include <memory>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class Object;

namespace detail {
class TweenCore;
}

/// Runs every top-level tween and sequence in the tweens phase, in the order they were built; one built
/// during that phase (by a callback) first runs in the next frame. Created on first use.
class TweenSystem : public System {
 public:
  explicit TweenSystem(Engine& engine);
  ~TweenSystem() override;

  void add(std::shared_ptr<detail::TweenCore> tween);
  /// The top-level tweens on target, as Tween::complete and Tween::kill.
  int complete(const Object& target, bool withCallbacks);
  int kill(const Object& target, bool complete);

  void tweens() override;

  /// Top-level tweens and sequences still running.
  std::size_t activeCount() const;

 private:
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

}  // namespace engine
