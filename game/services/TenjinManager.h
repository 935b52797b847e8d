#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

/// Tells the install-attribution service that the game started, and each time it comes back to the
/// foreground.
class TenjinManager : public engine::Component {
 public:
  TenjinManager();

  /// A build setting, not a scene value.
  std::string API_KEY;

  void start() override;
  void onApplicationPause(bool paused) override;

 private:
  void connect();
};

}  // namespace game
