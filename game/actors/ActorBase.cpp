/*
 * Keeps a team's size, colours and reach up to date, working from its master cube and the cubes
 * parented below it. Colouring walks that subtree through GetAllChildren and hands each cube its
 * materials, team ID and master flag, while the size comes from a cached count of the same
 * subtree. Thickness instead asks the physics, so it depends on where the cubes are and not on how
 * they are parented.
 */
#include "game/actors/ActorBase.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/actors/CubeController.h"
#include "game/actors/GetAllChildren.h"
#include "game/match/ActorManager.h"

namespace game {

int ActorBase::ChildCount() const {
  if (!IsAlive()) return 0;
  const engine::GameObject& m = *master;
  // The stored count holds only for the same master with an unchanged hierarchy stamp; either
  // difference forces a recount.
  if (countedMaster_.get() != &m || countedStamp_ != m.hierarchyStamp()) {
    counted_ = GetAllChildren::Count(m);
    countedMaster_ = master;
    countedStamp_ = m.hierarchyStamp();
  }
  return counted_;
}

void ActorBase::setTeamID(int id) {
  teamID = id;
  changeColor(id);
}

// Needs a living master that carries a CubeController; the member list leaves the master out, so
// the loop below can't clear its isMaster flag.
void ActorBase::changeColor(int id) {
  ActorManager& am = *ActorManager::Instance;
  auto members = GetAllChildren::GetAll(*master);
  CubeController* masterCube = master->getComponent<CubeController>();
  if (face) face->setMaterial(am.getMaterial_Master(id));
  masterCube->changeMaterial(am.getMaterial_Master(id), am.getMaterial_Face(id));
  masterCube->setTeamID(id);
  masterCube->isMaster = true;
  for (engine::GameObject* member : members) {
    if (auto* cube = member->getComponent<CubeController>()) {
      cube->changeMaterial(am.getMaterial_Team(id), am.getMaterial_Face(id));
      cube->setTeamID(id);
      cube->isMaster = false;
    }
  }
}

int ActorBase::Thickness(float radius, engine::Vec3 dir) const {
  // With radius 5 toward +x the sphere reaches from the root to 10 units out; a zero dir centres
  // it on the root.
  engine::Vec3 centre = transform().position() + engine::normalizedOrZero(dir) * radius;
  int count = 0;
  for (engine::Collider* c :
       engine().system<engine::Physics>().overlapSphere(centre, radius, engine::Layers::kEverything)) {
    auto* cube = c->gameObject().getComponent<CubeController>();
    if (cube && cube->teamID == teamID) ++count;
  }
  return count;
}

void ActorBase::removeAllChild() {
  engine::Transform& m = master->transform();
  for (int i = 0; i < m.childCount(); ++i) {
    engine::GameObject& child = m.getChild(i).gameObject();
    // Removal waits for the end of the frame, so the indices stay valid during the loop.
    if (child.name().find("Face") == std::string::npos) destroy(child);
  }
}

}  // namespace game
