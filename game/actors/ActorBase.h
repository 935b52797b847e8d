#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace game {

/// The team actor on a team root: the team's name, ID and master, its size and its thickness.
class ActorBase : public engine::Component {
 public:
  ActorBase() : Component(Callbacks::None) {}

  std::string actorName;
  int teamID = 0;
  engine::Ref<engine::GameObject> master;
  engine::Ref<engine::MeshRenderer> face;

  /// True while the master cube exists.
  bool IsAlive() const { return static_cast<bool>(master); }
  /// Cubes below the master (the master not counted); 0 once the master is gone.
  int ChildCount() const;
  void setTeamID(int id);
  void changeColor(int id);
  /// The team's cubes inside a sphere of radius whose centre lies radius away from the root toward dir.
  int Thickness(float radius, engine::Vec3 dir) const;
  /// Editor command "Remove All Child".
  void removeAllChild();

 private:
  // The last count of the master's subtree: the scoreboard asks for every team's size on every
  // contact, while mostly one team has changed.
  mutable engine::Ref<engine::GameObject> countedMaster_;
  mutable std::uint64_t countedStamp_ = 0;
  mutable int counted_ = 0;
};

}  // namespace game
