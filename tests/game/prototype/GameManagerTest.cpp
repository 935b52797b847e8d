/*
 * Checks that a second GameManager removes its own object within a frame, while the first stays
 * the registered instance and still controls the time scale.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/ContactFixture.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::ContactFixture;

TEST(GameManagerSingleton, ASecondInstanceRemovesItsOwnObjectAndTheFirstStays) {
  ContactFixture fx;
  GameManager* first = GameManager::instance.get();
  ASSERT_NE(first, nullptr);
  auto& dup = fx.object("GameManager2");
  dup.addComponent<GameManager>();
  // Watches the duplicate without keeping it alive, and reads false once it is destroyed.
  engine::Ref<engine::GameObject> dupRef(dup);
  fx.frame();
  EXPECT_FALSE(dupRef);
  EXPECT_EQ(GameManager::instance.get(), first);
  first->Speed0();
  EXPECT_EQ(fx.engine.time().timeScale(), 0.0f);
  first->Speed1();
  EXPECT_EQ(fx.engine.time().timeScale(), 1.0f);
}
