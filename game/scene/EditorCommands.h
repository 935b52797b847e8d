#pragma once

#include <string>
#include <vector>

namespace engine {
class Component;
class Engine;
struct DebugSheet;
}  // namespace engine

namespace game {

/// The scene editor's commands (removeAllChild, resetInspector, resetSkinBtns, Speed0, Speed1), offered
/// as inspector buttons on the components that have them and by `--command NAME[@Object]`.
///
/// A command runs on one component. Without @Object it is the command's usual one: the player's team
/// actor for removeAllChild and resetInspector (so only while a match runs), the first skin panel of the
/// scene, hidden or not, for resetSkinBtns, the game manager for Speed0 and Speed1. With @Object it is the
/// first object in scene order (depth first) that is named Object, or whose team is (Enemy2), and has the
/// component.
class EditorCommands {
 public:
  struct Call {
    std::string name;
    std::string target;  // empty: the command's usual target
  };

  /// "NAME" or "NAME@Object". Empty on success, else a message naming the known commands.
  static std::string parse(const std::string& text, Call& out);
  static std::vector<std::string> names();
  /// Runs the call on its target; false, with nothing done, when the target is not in the scene.
  static bool run(engine::Engine& engine, const Call& call);
  /// The commands a component offers, as buttons.
  static void describe(engine::Component& component, engine::DebugSheet& sheet);
};

}  // namespace game
