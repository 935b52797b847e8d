#include "game/scene/YouMarker.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"

namespace {

// The tag shows only while the player has a team to steer, and then sits above the team, on screen.
TEST(YouMarker, FloatsOverThePlayersTeamOnlyDuringItsMatch) {
  testing_support::GameFixture fx(*engine::DeviceProfile::find("phone"));
  engine::GameObject& label = *fx.engine.findObject("YouLabel");
  EXPECT_FALSE(label.activeSelf()) << "on the title";

  fx.duringNextFrame([&] { fx.am().startGame(); });
  fx.step(1.0);
  ASSERT_TRUE(label.activeSelf());
  engine::Vec3 at = label.transform().position();
  // phone: 1080 x 1920 pixels; the team is framed a little above the middle, the tag above it.
  EXPECT_GT(at.x, 340.0f);
  EXPECT_LT(at.x, 740.0f);
  EXPECT_GT(at.y, 960.0f);
  EXPECT_LT(at.y, 1500.0f);

  fx.duringNextFrame([&] { fx.am().endGame(false); });
  fx.frame();
  EXPECT_FALSE(label.activeSelf()) << "on the loss card";
}

}  // namespace
