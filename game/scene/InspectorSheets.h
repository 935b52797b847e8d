#pragma once

namespace engine {
class Component;
struct InspectorSheet;
}  // namespace engine

namespace game {

class ActorManager;
class EnemyController;
class JoystickPlayerController;

/// What the debug inspector shows of the game's components: their public fields and the scene values
/// that tuning changes (editable), the sizes and states they compute (shown), team IDs, and the
/// editor commands.
class InspectorSheets {
 public:
  static void describe(engine::Component& component, engine::InspectorSheet& sheet);

 private:
  // Members, for the scene values these classes keep private.
  static void describeActorManager(ActorManager& am, engine::InspectorSheet& sheet);
  static void describeEnemy(EnemyController& ec, engine::InspectorSheet& sheet);
  static void describeSteering(JoystickPlayerController& jpc, engine::InspectorSheet& sheet);
};

}  // namespace game
