#pragma once

#include "engine/core/Component.h"

namespace game {

/// A display stand: swings its object slowly to and fro about its own up axis, so a model on it shows
/// its sides and never turns its faces away for long.
class Turntable : public engine::Component {
 public:
  float amplitudeDegrees = 35.0f;
  float periodSeconds = 7.0f;

  void update() override;

 private:
  float time_ = 0.0f;
};

}  // namespace game
