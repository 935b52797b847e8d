#include "game/scene/ConfettiRain.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/prototype/GameManager.h"

namespace {

using testing_support::GameFixture;

// A quiet one-enemy match, won in its second frame.
void winAMatch(GameFixture& fx) {
  fx.am().enemyNum = 1;
  fx.am().mobCount = 0;
  game::GameManager::instance->GameEndFlag = true;
  fx.duringNextFrame([&] { fx.am().startGame(); });
  fx.duringNextFrame([&] { fx.am().endGame(true); });
}

// The pieces inside the screen (pixels, origin bottom-left).
int onScreen(engine::Transform& rain) {
  int n = 0;
  for (int i = 0; i < rain.childCount(); ++i) {
    engine::Vec3 p = rain.getChild(i).position();
    if (p.x >= 0 && p.x <= 1080 && p.y >= 0 && p.y <= 1920) ++n;
  }
  return n;
}

// The win's confetti falls in front of the dimmed screen: drawn after the win panel's own dim image
// and before the card, over the whole screen, for a few seconds; a second win rains again.
TEST(ConfettiRain, FallsOverTheDimAndBehindTheWinCardThenStops) {
  GameFixture fx(*engine::DeviceProfile::find("phone"));
  winAMatch(fx);
  engine::Transform& panel = fx.am().clearPnl->transform();
  ASSERT_TRUE(panel.gameObject().activeSelf());
  engine::Transform* rain = panel.find("Confetti");
  ASSERT_TRUE(rain);
  auto& shower = *rain->gameObject().getComponent<game::ConfettiRain>();
  EXPECT_TRUE(panel.gameObject().getComponent<engine::Image>()) << "the dim is the panel's own image";
  EXPECT_LT(rain->siblingIndex(), panel.find("Content")->siblingIndex());
  ASSERT_EQ(rain->childCount(), 90);
  EXPECT_EQ(shower.falling(), 90);

  fx.step(1.5);
  EXPECT_GT(onScreen(*rain), 20);
  fx.step(4.0);
  EXPECT_EQ(shower.falling(), 0);
  EXPECT_EQ(onScreen(*rain), 0);

  fx.duringNextFrame([&] { fx.am().clearPnl->backToTitleBtn->click(); });
  winAMatch(fx);
  EXPECT_EQ(shower.falling(), 90) << "a fresh shower";
  EXPECT_EQ(rain->childCount(), 90) << "with the same pieces";
}

// The pieces take their own seeded draws: a shower leaves the engine's generator where it was. (One
// game scene at a time: its singletons are process-wide.)
TEST(ConfettiRain, DrawsNothingFromTheEnginesGenerator) {
  auto nextDraws = [](bool rain) {
    GameFixture fx(5);
    game::ConfettiRain& shower =
        *fx.am().clearPnl->transform().find("Confetti")->gameObject().getComponent<game::ConfettiRain>();
    if (rain) fx.am().clearPnl->gameObject().setActive(true);
    fx.step(0.5);
    EXPECT_EQ(shower.falling(), rain ? 90 : 0);
    std::vector<float> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(fx.engine.random().value());
    return draws;
  };
  std::vector<float> rained = nextDraws(true);
  EXPECT_EQ(rained, nextDraws(false));
}

}  // namespace
