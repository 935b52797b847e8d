#include "game/scene/WallWarning.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"

namespace {

int wallsShown(game::ActorManager& am) {
  int n = 0;
  for (auto& wall : am.boxWalls)
    if (auto* r = wall->gameObject().getComponentInChildren<engine::MeshRenderer>(true); r && r->enabled())
      ++n;
  return n;
}

// The walls first move at 60 s and then at 75, 90 and 105 s; the test sets the match clock.
TEST(WallWarning, BannerBeforeTheFirstStepAndBlinkingWallsBeforeEachStep) {
  testing_support::GameFixture fx;
  fx.duringNextFrame([&] { fx.am().startGame(); });
  engine::GameObject& banner = fx.engine.findObject("WallWarning")->transform().find("Banner")->gameObject();
  ASSERT_EQ(wallsShown(fx.am()), 4);

  struct Moment {
    const char* name;
    float time;
    bool banner;
    bool blinking;
  };
  for (const Moment& m :
       {Moment{"early in the match", 20, false, false},
        Moment{"five seconds before the first step", 55, false, false},
        Moment{"three seconds before", 57, true, false}, Moment{"half a second before", 59.5f, true, true},
        Moment{"the first step under way", 62, false, false},
        Moment{"half a second before the second step", 74.5f, false, true}}) {
    SCOPED_TRACE(m.name);
    fx.duringNextFrame([&] { fx.am().crntTime = m.time; });
    int hiddenFrames = 0;
    for (int i = 0; i < 20; ++i) {  // a third of a second
      fx.frame();
      if (wallsShown(fx.am()) == 0) ++hiddenFrames;
    }
    EXPECT_EQ(banner.activeSelf(), m.banner);
    if (m.blinking) {
      EXPECT_GT(hiddenFrames, 2);
      EXPECT_LT(hiddenFrames, 18);
    } else {
      EXPECT_EQ(hiddenFrames, 0);
    }
  }

  // A match that ends while the walls blink leaves them drawn for the next one.
  fx.duringNextFrame([&] { fx.am().crntTime = 89.6f; });
  fx.frame();
  ASSERT_EQ(wallsShown(fx.am()), 0);
  fx.duringNextFrame([&] { fx.am().restart(); });
  fx.frame();
  EXPECT_EQ(wallsShown(fx.am()), 4);
}

}  // namespace
