/*
 * Checks which touching object makes EnemyManager remove its own game object, and when that
 * removal takes effect. Each test gives the enemy one frame alone, then places a second cube by it
 * and steps once more. Components with a lateUpdate read the destroy request late in the frame,
 * which separates a removal that was asked for from one already carried out.
 */
#include <gtest/gtest.h>

#include "game/PrototypeFixture.h"
#include "game/prototype/EnemyManager.h"

using engine::Vec3;
using testing_support::PrototypeFixture;

namespace {

// What the enemy's object is like in the late part of each frame, after the contacts.
struct LateLook : engine::Component {
  void lateUpdate() override {
    ++frames;
    destroyAsked = gameObject().destroyRequested();
  }
  int frames = 0;
  bool destroyAsked = false;
};

}  // namespace

TEST(EnemyManager, ThePlayersTouchRemovesItsObjectAtTheEndOfTheFrame) {
  struct Case {
    const char* other;
    bool removed;
  };
  // The name must match exactly: a longer name or a different case leaves the enemy in place.
  const Case cases[] = {
      {"Player", true}, {"Player2", false}, {"player", false}, {"PCube", false}, {"Enemy", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    PrototypeFixture fx;
    auto& enemy = fx.cube("Enemy", Vec3(0.0f));
    enemy.addComponent<game::EnemyManager>();
    auto& look = enemy.addComponent<LateLook>();
    engine::Ref<engine::GameObject> ref(enemy);
    fx.steps(1);  // the enemy's first frame, before anything touches it
    fx.cube(c.other, {0.7f, 0, 0}, true, true);
    fx.steps(1);
    EXPECT_EQ(!ref, c.removed);
    // The look component went away with its object, so it may be read only when the enemy
    // survived.
    if (c.removed) continue;
    EXPECT_FALSE(look.destroyAsked);
  }
}

TEST(EnemyManager, TheRemovedEnemyStillSeesTheRestOfItsLastFrame) {
  PrototypeFixture fx;
  auto& enemy = fx.cube("Enemy", Vec3(0.0f));
  enemy.addComponent<game::EnemyManager>();
  // Added as the frame's last callback, after the enemy's own.
  struct Witness : engine::Component {
    engine::Ref<engine::GameObject> enemy;
    bool sawItAsked = false;
    void lateUpdate() override {
      if (enemy && enemy->destroyRequested()) sawItAsked = true;
    }
  };
  // Sits on an object of its own, so its flag can still be read after the enemy is gone.
  auto& witness = fx.object("Witness").addComponent<Witness>();
  witness.enemy = engine::Ref<engine::GameObject>(enemy);
  engine::Ref<engine::GameObject> ref(enemy);
  fx.steps(1);
  fx.cube("Player", {0.7f, 0, 0}, true, true);
  fx.steps(1);
  EXPECT_TRUE(witness.sawItAsked) << "late in the contact's frame it was still there, marked for removal";
  EXPECT_FALSE(ref);
}
