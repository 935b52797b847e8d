#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/System.h"
#include "engine/timing/Observable.h"

namespace engine {
class Engine;
}

namespace game {

/// Announces each front-end screen as it opens, so tools (screenshots of a screen, run reports) can
/// follow the game's flow without knowing its panels. A screen raises its own name when it shows.
class ScreenEvents : public engine::System {
 public:
  explicit ScreenEvents(engine::Engine& engine) : System(engine) {}

  /// The names the screens raise: title, match, win, lose, skins.
  static std::span<const std::string_view> names();
  static bool known(std::string_view name);

  /// Raised by a screen as it opens; handlers run at once, inside the caller.
  static void opened(engine::Engine& engine, std::string_view name);
  engine::Observable<std::string> onOpened() const { return opened_.asObservable(); }

 private:
  engine::Subject<std::string> opened_;
};

}  // namespace game
