#pragma once

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace game {

class SettingsPnlCtrl;

/// The settings button in the title's corner and the panel it opens, built on the title panel (so
/// both leave with the title).
class SettingsHud {
 public:
  static SettingsPnlCtrl& build(engine::Engine& engine, engine::Transform& titlePanel);
};

}  // namespace game
