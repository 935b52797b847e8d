/*
 * Checks which touched objects the player takes in as children, recognised by a case-sensitive
 * part of their name, and that these get the player's material. Each test places overlapping
 * cubes, runs one physics step so that the contact is reported, and then looks at parents,
 * materials and world positions. Objects that are not taken keep the fixture's grey.
 */
#include <gtest/gtest.h>

#include "game/PrototypeFixture.h"
#include "game/prototype/PlayerController.h"

using engine::Vec3;
using testing_support::PrototypeFixture;

namespace {

struct Player {
  explicit Player(PrototypeFixture& fx, Vec3 at = Vec3(0.0f), engine::Transform* parent = nullptr)
      : object(fx.cube("Player", at, true, true, parent)) {
    controller = &object.addComponent<game::PlayerController>();
    // The material already exists here: member initialisers run before the constructor body, even
    // for a member declared further down.
    controller->PlayerMaterial = colour;
  }
  engine::GameObject& object;
  game::PlayerController* controller;
  std::shared_ptr<engine::Material> colour = engine::Material::create({.name = "player"});
};

}  // namespace

TEST(PlayerController, TakesInWhatItTouchesWhenTheNameHoldsMobOrEnemy) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"Mob", true},    {"Mob_sky", true},  {"ECube", false},    {"Enemy", true},
      {"Enemy2", true}, {"MobEnemy", true}, {"mob", false},      {"enemy", false},
      {"PCube", false}, {"Player", false},  {"TheMobile", true}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrototypeFixture fx;
    Player player(fx);
    // Placed off centre on two axes, so that a change of parent which kept the local position
    // instead of the world position would show.
    auto& other = fx.cube(c.name, {0.8f, 0, 0.3f});
    fx.steps(1);
    EXPECT_EQ(other.transform().parent() == &player.object.transform(), c.taken);
    EXPECT_EQ(other.getComponent<engine::MeshRenderer>()->material(), c.taken ? player.colour : fx.grey);
    // It stays where it was in the world, whoever's child it is now.
    EXPECT_NEAR(other.transform().position().x, 0.8f, 1e-5f);
    EXPECT_NEAR(other.transform().position().z, 0.3f, 1e-5f);
  }
}

TEST(PlayerController, WhatItTookInMovesWithItAndTakesNoOtherColour) {
  PrototypeFixture fx;
  Player player(fx, {2, 0, 1});
  auto& mob = fx.cube("Mob", {2.9f, 0, 1});
  auto& wall = fx.cube("Wall", {1.1f, 0, 1});
  fx.steps(1);
  player.object.transform().setPosition({5, 0, 1});
  // The mob was taken in 0.9 to the right of the player, so moving the player to x = 5 carries it
  // to 5.9.
  EXPECT_NEAR(mob.transform().position().x, 5.9f, 1e-5f);
  EXPECT_EQ(wall.transform().parent(), nullptr) << "a root: the scene holds it";
  EXPECT_EQ(wall.getComponent<engine::MeshRenderer>()->material(), fx.grey);
}

TEST(PlayerController, AnObjectAboveItInTheTreeIsLeftWhereItIs) {
  PrototypeFixture fx;
  // Its name contains Mob and it touches the player, so the name test alone would take it. Making
  // a parent the child of its own child would close a loop in the tree.
  auto& holder = fx.cube("MobHolder", Vec3(0.0f), false);
  Player player(fx, {0.5f, 0, 0}, &holder.transform());
  fx.steps(1);
  EXPECT_EQ(player.object.transform().parent(), &holder.transform());
  EXPECT_EQ(holder.transform().parent(), nullptr);
  EXPECT_EQ(holder.getComponent<engine::MeshRenderer>()->material(), fx.grey);
}
