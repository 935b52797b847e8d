/*
 * Populates the arena by cloning prefabs: whole teams go under ActorParent and loose mobs under a
 * mob parent. Creating the player or an enemy also enters the team in the shared registry
 * (playerActor, enemyActor, allActor), which other methods here then read, for example to aim the
 * target cursor or centre a ring of mobs. Loose mobs follow a different path: draw a random point,
 * ask physics whether a mob already occupies it, then clone there. An occupied point is given up,
 * not redrawn, so a requested number of mobs is an upper limit.
 */
#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/EnemyController.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/ActorManager.h"
#include "game/match/MobFxCtrl.h"
#include "game/panels/TargetCursorCtrl.h"
#include "game/services/CameraManager.h"

namespace game {

namespace {
// Half sizes, so the tested box is 0.5 units along each side, centred on the point.
const engine::Vec3 kPlacementHalfExtents(0.25f);
const engine::LayerMask kMobMask = engine::Layers::bit(engine::Layers::kMob);
}  // namespace

template <class T>
std::vector<T> ActorManager::shuffled(std::vector<T> items, engine::Random& random) {
  // Sorting on fresh random GUIDs gives a uniformly random permutation.
  std::vector<std::pair<engine::Guid, std::size_t>> keys;
  // The GUID comes first in the pair and so decides the order; the index only remembers which item
  // to copy. If the sorted keys carry indices 2, 0, 1, the result is items[2], items[0], items[1].
  for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(random.newGuid(), i);
  std::sort(keys.begin(), keys.end());
  std::vector<T> out;
  out.reserve(keys.size());
  for (auto& k : keys) out.push_back(items[k.second]);
  return out;
}

void ActorManager::createPlayer() {
  engine::GameObject& team =
      engine().instantiate(playerPrefab, engine::Vec3(0.0f), engine::kIdentityRotation, ActorParent.get());
  team.setName("Player");
  jpc = team.getComponent<JoystickPlayerController>();
  if (jpc) {
    jpc->joystick = joystick;
    if (jpc->vcamPlayer) {
      if (CameraManager::Instance && CameraManager::Instance->IsIPhoneX()) {
        engine::Vec3 p = jpc->vcamPlayer->localPosition();
        jpc->vcamPlayer->setLocalPosition(p + engine::Vec3(0, 6.5f, 0));
      }
      // Read after the raise above, so the stored height already includes the extra 6.5.
      vcamInitY = jpc->vcamPlayer->localPosition().y;
    }
  }
  playerActor = team.getComponent<ActorBase>();
  if (playerActor) {
    playerActor->actorName = "Player";
    allActor.push_back(playerActor);
  }
}

void ActorManager::createEnemies() {
  std::vector<engine::Vec3> positions;
  // Null spawn points are skipped, so fewer enemies than enemyNum may appear: with 6 wanted and 4
  // usable points, only ids 0 to 3 are created.
  for (auto& t : enemySpawnPos)
    if (t) positions.push_back(t->position());
  positions = shuffled(std::move(positions), engine().random());
  // Each shape is dealt at most once per call. Any of the six can come up, so enemyPrefabs needs
  // at least six entries.
  auto shapes = shuffled(std::vector<int>{0, 1, 2, 3, 4, 5}, engine().random());
  // Keeps shapes[i] within its six entries. The member itself is lowered, so a setting of 8 stays
  // 6 afterwards.
  if (enemyNum > 6) enemyNum = 6;
  // Only this list is emptied here; enemyActor and allActor keep what they hold and grow.
  enemyController.clear();
  for (int i = 0; i < enemyNum && i < static_cast<int>(positions.size()); ++i)
    createEnemy(i, shapes[static_cast<std::size_t>(i)], positions[static_cast<std::size_t>(i)]);

  std::vector<engine::Ref<engine::Transform>> masters;
  for (auto& e : enemyActor)
    if (e && e->master) masters.emplace_back(e->master->transform());
  if (targetCursor) targetCursor->setTarget(masters);
}

// id sets the team and shape the prefab, independently of each other. Ids 0 to 5 become teams 10
// to 15, while the actor's name uses the plain id, as in "Enemy0".
void ActorManager::createEnemy(int id, int shape, engine::Vec3 pos) {
  engine::GameObject& team = engine().instantiate(enemyPrefabs[static_cast<std::size_t>(shape)], pos,
                                                  engine::kIdentityRotation, ActorParent.get());
  team.setName("Enemy");
  ActorBase* actor = team.getComponent<ActorBase>();
  actor->setTeamID(id + 10);
  actor->actorName = "Enemy" + std::to_string(id);
  enemyActor.emplace_back(actor);
  allActor.emplace_back(actor);
  // Added without a check, so after the clear in createEnemies an entry's index equals the enemy's
  // id.
  enemyController.emplace_back(team.getComponent<EnemyController>());
}

// Only the mob layer is tested; colliders on other layers do not block a spot.
bool ActorManager::placementFree(engine::Vec3 p) const {
  auto& physics = gameObject().engine().system<engine::Physics>();
  return !physics.checkBox(p, kPlacementHalfExtents, engine::kIdentityRotation, kMobMask);
}

void ActorManager::loosen(CubeController& cube) {
  cube.gameObject().setName("Mob");
  // A fresh copy's collider is in the mobs' group already: setTeamID(-1) would only look it up to
  // find so, two thousand times a match start.
  assert(cube.getComponent<engine::BoxCollider>()->collisionGroup() == 0);
  cube.teamID = -1;
}

void ActorManager::placeMob(engine::Vec3 p, engine::Transform& parent) {
  auto* cube = engine().instantiate<CubeController>(mobPrefab, p, engine::kIdentityRotation, &parent);
  loosen(*cube);
  // The clone call takes p as a world position; this makes it local to the parent. Under a parent
  // shifted by 5 along x, a p.x of 2 ends at world x 7.
  cube->transform().setLocalPosition(p);
}

bool ActorManager::createMob() {
  // The wall size serves as a half-width: points span -a to a on both axes.
  float a = getWallSize();
  float x = engine().random().range(-a, a);
  float z = engine().random().range(-a, a);
  engine::Vec3 p(x, 0, z);
  if (!placementFree(p)) return false;
  engine::Transform& parent = *MobParent;
  // Where MobParent's space is the world's (the scene sets it so), a mob copied straight into it at p
  // is the one placeMob makes, without the world placement that its local one overwrites.
  if (parent.localToWorld() != engine::Mat4(1.0f)) {
    placeMob(p, parent);
    return true;
  }
  loosen(*engine().instantiateLocal<CubeController>(mobPrefab, p, engine::kIdentityRotation, &parent));
  return true;
}

// Makes a single attempt like createMob, but sweeps the box instead of testing one place, and
// calls drop() only after the local position is set.
bool ActorManager::createMobFromSky() {
  float a = getWallSize();
  float x = engine().random().range(-a, a);
  float z = engine().random().range(-a, a);
  engine::Vec3 p(x, 0, z);
  auto hits = engine().system<engine::Physics>().boxCast(p, kPlacementHalfExtents, engine::Vec3(0, -1, 0),
                                                         8.0f, kMobMask);
  if (!hits.empty()) return false;
  auto* cube = engine().instantiate<CubeController>(mobPrefab, p, engine::kIdentityRotation, MobParent.get());
  cube->gameObject().setName("Mob_sky");
  cube->setTeamID(-1);
  cube->transform().setLocalPosition(p);
  cube->drop();
  return true;
}

engine::Routine ActorManager::createMobsAsync(int count) {
  // Nothing suspends inside the loop, so all attempts run in the same frame, and createMob's
  // result is ignored.
  for (int i = 0; i < count; ++i) createMob();
  co_await engine::nextFrame();
}

void ActorManager::createMobs(int count) {
  engine::startRoutine(*this, createMobsAsync(count));
}

void ActorManager::CreateMobsAroundPlayer(engine::Transform& parent, int num, float radius_in,
                                          float radius_out) {
  for (int i = 0; i < num; ++i) {
    engine::Vec3 v = debugInsideUnitCircle(radius_in, radius_out, 0);
    // Without a player the ring is centred on the world origin.
    if (playerActor) v += playerActor->transform().position();
    // A blocked spot still uses up one of the num turns.
    if (!placementFree(v)) continue;
    placeMob(v, parent);
  }
}

// Picks a distance and a direction separately. With r = 4 and a drawn point (0.3, 0.4) of length
// 0.5, the direction is (0.6, 0.8) and the result (2.4, height, 3.2).
engine::Vec3 ActorManager::debugInsideUnitCircle(float min, float max, float height) {
  float r = engine().random().range(min, max);
  engine::Vec2 d = engine().random().insideUnitCircle();
  float len = glm::length(d);
  // Guards the division: a zero-length draw yields the centre, even when min is above zero.
  d = len > 0.0f ? d / len : engine::Vec2(0.0f);
  return {d.x * r, height, d.y * r};
}

// Keeps the drawn point's own distance, so unlike the ring version there is no inner gap. The 2D y
// becomes world z.
engine::Vec3 ActorManager::insideUnitCircle(float radius, float height) {
  engine::Vec2 q = engine().random().insideUnitCircle() * radius;
  return {q.x, height, q.y};
}

void ActorManager::createMobFx(engine::Vec3 pos, int teamID) {
  auto* fx = engine().instantiate<MobFxCtrl>(mobFxPrefab, pos, engine::kIdentityRotation, FxParent.get());
  if (!fx) return;
  fx->setMesh(getMaterial_Team(teamID));
  destroy(fx->gameObject(), 2.0f);
}

// Takes over jpc as createPlayer does, but leaves playerActor and vcamInitY unchanged and
// registers the team in allActor alone.
void ActorManager::createEmptyEnemy() {
  engine::GameObject& team = engine().instantiate(emptyEnemyPrefab, engine::Vec3(0.0f),
                                                  engine::kIdentityRotation, ActorParent.get());
  team.setName("actor_enemy_type");
  jpc = team.getComponent<JoystickPlayerController>();
  if (jpc) jpc->joystick = joystick;
  if (auto* actor = team.getComponent<ActorBase>()) allActor.emplace_back(actor);
  engine::startRoutine(*this, createMobsAsync(2000));
}

}  // namespace game
