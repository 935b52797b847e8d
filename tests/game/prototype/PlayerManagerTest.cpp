/*
 * Checks that contacts with objects named exactly Enemy switch on the player's hidden companions
 * one after another. Each touch creates an object, lets the contact happen and removes the object
 * again, so consecutive touches count as separate contacts. The progress is read back as one flag
 * per list slot.
 */
#include <gtest/gtest.h>

#include "game/PrototypeFixture.h"
#include "game/prototype/PlayerManager.h"

using engine::Vec3;
using testing_support::PrototypeFixture;

namespace {

struct Player {
  Player(PrototypeFixture& fx, int companions) : object(fx.cube("Player", Vec3(0.0f), true, true)) {
    manager = &object.addComponent<game::PlayerManager>();
    for (int i = 0; i < companions; ++i) {
      auto& t = fx.object("Tsure" + std::to_string(i));
      // Companions start hidden, so a true in shown() can only come from a contact.
      t.setActive(false);
      manager->Tsure.emplace_back(t);
    }
  }
  std::vector<bool> shown() const {
    std::vector<bool> out;
    // A destroyed companion reads as false but keeps its slot, so the positions in the result
    // still match the list.
    for (auto& t : manager->Tsure) out.push_back(t && t->activeSelf());
    return out;
  }
  engine::GameObject& object;
  game::PlayerManager* manager;
};

// One more contact: a fresh object of that name touching the player.
void touch(PrototypeFixture& fx, const std::string& name) {
  auto& o = fx.cube(name, {0.7f, 0, 0});
  fx.steps(1);
  fx.engine.destroy(o);
  // This second step completes the removal before the next touch puts a new object in the same
  // place.
  fx.steps(1);
}

}  // namespace

TEST(PlayerManager, EachEnemyShowsTheNextCompanionInTurn) {
  PrototypeFixture fx;
  Player player(fx, 3);
  touch(fx, "Enemy");
  EXPECT_EQ(player.shown(), (std::vector<bool>{true, false, false}));
  touch(fx, "Enemy");
  EXPECT_EQ(player.shown(), (std::vector<bool>{true, true, false}));
}

TEST(PlayerManager, OnlyTheExactNameEnemyCounts) {
  for (const char* name : {"Enemy2", "enemy", "Enemy ", "ECube", "EnemyManager", "Mob"}) {
    SCOPED_TRACE(name);
    PrototypeFixture fx;
    Player player(fx, 2);
    touch(fx, name);
    EXPECT_EQ(player.shown(), (std::vector<bool>{false, false}));
    // A real enemy must show the first companion, which proves that the ignored name did not move
    // the turn forward.
    touch(fx, "Enemy");
    EXPECT_EQ(player.shown(), (std::vector<bool>{true, false})) << "the ignored contact used no companion";
  }
}

TEST(PlayerManager, OnceEveryCompanionIsOutAnEnemyChangesNothing) {
  PrototypeFixture fx;
  Player player(fx, 2);
  // Two touches more than there are companions, so the turn runs past the end of the list.
  for (int i = 0; i < 4; ++i) touch(fx, "Enemy");
  EXPECT_EQ(player.shown(), (std::vector<bool>{true, true}));

  PrototypeFixture none;
  Player alone(none, 0);
  touch(none, "Enemy");
  EXPECT_TRUE(alone.shown().empty());
}

TEST(PlayerManager, ACompanionThatIsGoneStillTakesItsTurn) {
  PrototypeFixture fx;
  Player player(fx, 2);
  // Slot 0 now holds a dead reference. The first enemy uses up that turn with nothing to show, and
  // the second one reaches slot 1.
  fx.engine.destroyImmediate(*player.manager->Tsure[0]);
  touch(fx, "Enemy");
  EXPECT_EQ(player.shown(), (std::vector<bool>{false, false}));
  touch(fx, "Enemy");
  EXPECT_EQ(player.shown(), (std::vector<bool>{false, true}));
}
