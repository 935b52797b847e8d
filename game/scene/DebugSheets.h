#pragma once

namespace engine {
class Component;
struct DebugSheet;
}  // namespace engine

namespace game {

class ActorManager;
class EnemyController;
class JoystickPlayerController;

/// What the debug inspector shows of the game's components: their public fields and the scene values
/// that tuning changes (editable), the sizes and states they compute (shown), team IDs, and the
/// editor commands.
class DebugSheets {
 public:
  static void describe(engine::Component& component, engine::DebugSheet& sheet);

 private:
  // Members, for the scene values these classes keep private.
  static void describeActorManager(ActorManager& am, engine::DebugSheet& sheet);
  static void describeEnemy(EnemyController& ec, engine::DebugSheet& sheet);
  static void describeSteering(JoystickPlayerController& jpc, engine::DebugSheet& sheet);
};

}  // namespace game
