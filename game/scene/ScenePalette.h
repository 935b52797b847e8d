#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Engine;
class Material;
struct Mesh;
}  // namespace engine

namespace game {

/// The game scene's shared assets: team materials, the mob, walls, floor and effect materials, and
/// the meshes the cubes are drawn with. The engine keeps them (Renderer::keep): a match start hands
/// them to thousands of renderers, and copies of these pointers count nothing. No copy may outlive
/// the engine; a scene load makes a new set and keeps the last one too.
struct ScenePalette {
  static constexpr int kEnemyTeams = 6;

  std::shared_ptr<engine::Material> mob;
  std::shared_ptr<engine::Material> playerTeam, playerMaster, playerFace;
  std::vector<std::shared_ptr<engine::Material>> enemyTeam, enemyMaster, enemyFace;
  std::shared_ptr<engine::Material> crown;
  std::shared_ptr<engine::Material> wall;
  std::shared_ptr<engine::Material> floor;
  std::shared_ptr<engine::Material> rim;
  std::shared_ptr<engine::Material> logo;
  std::vector<std::shared_ptr<engine::Material>> confetti;

  std::shared_ptr<engine::Mesh> cube;        // 0.5 across, the size of every cube's collider
  std::shared_ptr<engine::Mesh> masterCube;  // a little larger, so masters stand out
  std::shared_ptr<engine::Mesh> facePlate;
  std::shared_ptr<engine::Mesh> crownPlate;
  std::shared_ptr<engine::Mesh> unitCube;

  /// Team colours: seven hues that stay apart for colour-blind players; the player's first.
  static engine::Color teamColor(int index);
  static ScenePalette create(engine::Engine& keeper);

  /// fn on every material above, each once.
  template <class Fn>
  void forEachMaterial(Fn&& fn) {
    materialsOf(*this, fn);
  }
  template <class Fn>
  void forEachMaterial(Fn&& fn) const {
    materialsOf(*this, fn);
  }
  /// fn on every mesh above, each once.
  template <class Fn>
  void forEachMesh(Fn&& fn) {
    meshesOf(*this, fn);
  }
  template <class Fn>
  void forEachMesh(Fn&& fn) const {
    meshesOf(*this, fn);
  }

 private:
  template <class Self, class Fn>
  static void materialsOf(Self& p, Fn& fn) {
    for (auto* m : {&p.mob, &p.playerTeam, &p.playerMaster, &p.playerFace, &p.crown, &p.wall, &p.floor,
                    &p.rim, &p.logo})
      fn(*m);
    for (auto* list : {&p.enemyTeam, &p.enemyMaster, &p.enemyFace, &p.confetti})
      for (auto& m : *list) fn(m);
  }
  template <class Self, class Fn>
  static void meshesOf(Self& p, Fn& fn) {
    for (auto* m : {&p.cube, &p.masterCube, &p.facePlate, &p.crownPlate, &p.unitCube}) fn(*m);
  }
};

}  // namespace game
