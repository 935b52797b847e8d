#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/scene/ScenePalette.h"

namespace engine {
class Engine;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

/// The templates of the game scene: cubes, teams, effects. Each template captures the shared
/// materials and meshes, never an object, so every instance is a fresh tree.
class SceneTemplates {
 public:
  explicit SceneTemplates(const ScenePalette& palette) : palette_(palette) {}

  engine::Template mob() const;
  engine::Template player() const;
  /// Six shapes that differ at a glance; index 0-5.
  std::vector<engine::Template> enemies() const;
  engine::Template emptyEnemy() const;
  engine::Template titleActor() const;
  engine::Template burst() const;
  engine::Template confetti() const;

  /// A new object of that name at a local position under parent (the scene's root without one).
  static engine::GameObject& object(engine::Engine& e, const char* name,
                                    engine::Vec3 pos = engine::Vec3(0.0f),
                                    engine::Transform* parent = nullptr);
  /// A cube on obj: body, face plate, rigid body, trigger box, trail and the cube component.
  static void buildCube(engine::GameObject& obj, const ScenePalette& palette, bool master,
                        const std::shared_ptr<engine::Material>& body,
                        const std::shared_ptr<engine::Material>& face);
  /// Cube grid offsets (in cube widths, x and z) of each enemy shape's members around its master.
  static const std::vector<std::vector<engine::Vec2>>& enemyShapes();

 private:
  ScenePalette palette_;
};

}  // namespace game
