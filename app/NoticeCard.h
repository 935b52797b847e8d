#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

namespace app {

/// A card over the whole game with a message the player should read (the data directory is another
/// process's, so nothing is saved). It goes away when tapped or after kSeconds of real time.
class NoticeCard : public engine::Component {
 public:
  static constexpr float kSeconds = 12.0f;

  static NoticeCard& show(engine::Engine& eng, const std::string& text);
  void update() override;

 private:
  float shown_ = 0.0f;
};

}  // namespace app
