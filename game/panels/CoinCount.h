#pragma once

#include <functional>

#include "engine/timing/TweenHandle.h"

namespace engine {
class Object;
}

namespace game {

/// A balance counted on screen from one number to another, as the result panels count coins in and the
/// skin panel counts a draw's price out: show gets every value, and each change of the number is a
/// soft coin tick.
class CoinCount {
 public:
  /// owner: what the tween belongs to and dies with.
  static engine::TweenHandle start(engine::Object& owner, int from, int to, float seconds,
                                   std::function<void(int)> show);
};

}  // namespace game
