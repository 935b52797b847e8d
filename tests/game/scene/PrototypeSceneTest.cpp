/*
 * Loads the prototype scene by name and checks it at three depths: which components it starts
 * with, how one frame changes the room's mesh, and how a long run plays out. The fixture supplies
 * the lookups and counts, and each test builds a fresh one, so nothing carries over between them.
 * The last test depends on order: the idle walk has to finish before the player is sent at the
 * wall, because both phases feed the same running maximum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/prototype/EnemyManager.h"
#include "game/prototype/Following.h"
#include "game/prototype/PlayerController.h"
#include "game/prototype/PlayerManager.h"
#include "game/prototype/ReverseCollider.h"
#include "game/prototype/TestManager.h"
#include "game/scene/PrototypeScene.h"
#include "game/scene/PrototypeSteering.h"
#include "support/SceneFixture.h"

using engine::Vec3;

namespace {

struct PrototypeScene : testing_support::SceneFixture {
  PrototypeScene() {
    game::registerPrototypeScene();
    engine.loadScene("Prototype");
  }
  engine::GameObject& find(const char* name) {
    engine::GameObject* o = engine.findObject(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Sums over the root objects and what hangs below them. An object has one root, so it is counted
  // once even after it has been moved under another parent.
  template <class T>
  int countOf() {
    int n = 0;
    for (engine::GameObject* r : engine.roots())
      n += static_cast<int>(r->getComponentsInChildren<T>(true).size());
    return n;
  }
  // Looks at direct children, not deeper ones. Searching backwards from position 0 can match at
  // the very start alone, so this is a prefix test: "Mob_sky" counts for "Mob", a name with "Mob"
  // further in does not.
  int childrenNamed(engine::GameObject& parent, std::string_view prefix) {
    int n = 0;
    for (int i = 0; i < parent.transform().childCount(); ++i)
      if (parent.transform().getChild(i).gameObject().name().rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

}  // namespace

TEST(PrototypeScene, CarriesEachEarlyComponentOnItsObject) {
  PrototypeScene fx;
  EXPECT_EQ(fx.countOf<game::PlayerController>(), 1);
  EXPECT_EQ(fx.countOf<game::PlayerManager>(), 1);
  EXPECT_EQ(fx.countOf<game::EnemyManager>(), 4);
  EXPECT_EQ(fx.countOf<game::TestManager>(), 1);
  EXPECT_EQ(fx.countOf<game::Following>(), 1);
  EXPECT_EQ(fx.countOf<game::ReverseCollider>(), 1);
  auto& follower = fx.find("Follower");
  EXPECT_NE(follower.getComponent<engine::NavMeshAgent>(), nullptr);
  EXPECT_NE(follower.getComponent<engine::Animator>(), nullptr);
  EXPECT_EQ(follower.getComponent<game::Following>()->player.get(), &fx.find("Player"));
  auto* manager = fx.find("Player").getComponent<game::PlayerManager>();
  ASSERT_EQ(manager->Tsure.size(), 3u);
  for (auto& t : manager->Tsure) EXPECT_FALSE(t->activeSelf()) << "companions wait hidden";
}

TEST(PrototypeScene, TheRoomIsTurnedInsideOutOnItsOwnCopyOfTheSharedCube) {
  PrototypeScene fx;
  fx.frame();
  auto& room = fx.find("Room");
  auto* renderer = room.getComponent<engine::MeshRenderer>();
  // The room needs a mesh of its own, since turning the shared cube would turn the floor too. The
  // collider must hold that same mesh, or what is hit would differ from what is drawn.
  EXPECT_TRUE(renderer->hasOwnMesh());
  auto* collider = room.getComponent<engine::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->mesh(), renderer->mesh());
  // The cube's first face is {0, 1, 2, 0, 2, 3}; its last is {20, 21, 22, 20, 22, 23}, now first, turned.
  const auto& turned = renderer->mesh()->indices;
  // Six faces of two triangles give 36 indices. The list is reversed as a whole, which flips the
  // winding of each triangle: 20, 22, 23 comes out as 23, 22, 20.
  ASSERT_EQ(turned.size(), 36u);
  EXPECT_EQ(std::vector<std::uint32_t>(turned.begin(), turned.begin() + 6),
            (std::vector<std::uint32_t>{23, 22, 20, 22, 21, 20}));
  // The floor draws the same unit cube, untouched.
  const auto& floor = fx.find("Floor").getComponent<engine::MeshRenderer>()->mesh()->indices;
  EXPECT_EQ(std::vector<std::uint32_t>(floor.begin(), floor.begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(PrototypeScene, ARunTakesInTheMobsAndEnemiesWhileTheFollowerKeepsUpInsideTheRoom) {
  PrototypeScene fx;
  auto& player = fx.find("Player");
  auto& follower = fx.find("Follower");
  float farthestOut = 0, widestGap = 0;
  bool followerWalked = false;
  // Two rounds of the player's idle walk.
  for (int i = 0; i < 24 * 60; ++i) {
    fx.frame();
    Vec3 p = player.transform().position();
    // Distance is taken per axis, not as a radius, because the walls stand at 8 along x and z. A
    // player at x 5, z -6 counts as 6.
    farthestOut = std::max({farthestOut, std::fabs(p.x), std::fabs(p.z)});
    // The first 481 frames are left out, as the follower is still catching up then; the remaining
    // 959 are measured.
    if (i > 8 * 60) widestGap = std::max(widestGap, glm::distance(p, follower.transform().position()));
    if (follower.getComponent<engine::Animator>()->getFloat("Speed") > 4.0f) followerWalked = true;
  }
  // Mobs that were taken in hang under the player, so counting its children counts them.
  EXPECT_EQ(fx.childrenNamed(player, "Mob"), 10) << "every mob, Mob_sky too";
  EXPECT_EQ(fx.countOf<game::EnemyManager>(), 0) << "each enemy vanished when touched";
  for (auto& t : player.getComponent<game::PlayerManager>()->Tsure) EXPECT_TRUE(t->activeSelf());
  EXPECT_TRUE(followerWalked);
  // Once it has caught up it stays within a few steps, walking round the obstacles.
  EXPECT_LT(widestGap, 3.0f);

  // Sent toward a point beyond the east wall, the player is held inside.
  player.getComponent<game::PrototypeSteering>()->loop = {{20, 0.3f, 0}};
  for (int i = 0; i < 4 * 60; ++i) {
    fx.frame();
    farthestOut = std::max(farthestOut, player.transform().position().x);
  }
  EXPECT_GT(farthestOut, 7.0f) << "it got to the wall";
  EXPECT_LT(farthestOut, 8.0f) << "the room's walls are at 8";
}
