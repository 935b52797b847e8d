/*
 * Fills the scoreboard rows through setScore, runs a frame and reads back the look component on
 * each row. The rows are set first and checked after one shared frame, then two of them are filled
 * again to see the highlight change places.
 */
#include "game/scene/ScoreRowLook.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/match/ScorePnlCtrl.h"
#include "game/scene/SceneHud.h"
#include "game/services/CircleOutline.h"
#include "support/SceneFixture.h"

namespace {

// One row's input for setScore, up to reverse, followed by the look expected from it. In the
// table, marked and the larger scale go with reverse.
struct RowCase {
  const char* name;
  engine::Color color;
  bool reverse;
  float rimLevel;  // the rim's red channel: 0.05 dark, 0.97 light
  bool marked;
  float scale;
};

// The scoreboard as the scene builds it, with rows filled the way the match fills them.
TEST(ScoreRowLook, RimFollowsTheNameAndThePlayerRowStandsOut) {
  // The rim contrasts with the name: white, yellow and mid grey names get the dark rim, the blue
  // and green ones the light rim. In the reversed row the color belongs to the plate, so the white
  // name decides.
  const RowCase cases[] = {
      {"player (white on vermillion)", {0.9f, 0.33f, 0.0f, 1}, true, 0.05f, true, 1.04f},
      {"blue enemy", {0.16f, 0.5f, 0.82f, 1}, false, 0.97f, false, 1.0f},
      {"green enemy", {0.0f, 0.62f, 0.45f, 1}, false, 0.97f, false, 1.0f},
      {"yellow enemy", {0.94f, 0.89f, 0.26f, 1}, false, 0.05f, false, 1.0f},
      {"dead team (grey)", {0.5f, 0.5f, 0.5f, 1}, false, 0.05f, false, 1.0f},
  };
  testing_support::SceneFixture fx;
  game::SceneHud hud = game::SceneHud::build(fx.engine);
  hud.headerPnl->setActive(true);
  // Stops here if the scene has fewer rows than the table, since the loops below index the panels
  // by case.
  ASSERT_GE(hud.scorePanels.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    hud.scorePanels[i]->setScore(10, cases[i].name, cases[i].color, cases[i].reverse);
  fx.frame();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* look = hud.scorePanels[i]->getComponent<game::ScoreRowLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_FLOAT_EQ(look->rim->m_EffectColor.r, cases[i].rimLevel);
    EXPECT_EQ(look->frame->activeSelf(), cases[i].marked);
    EXPECT_FLOAT_EQ(look->transform().localScale().x, cases[i].scale);
  }

  // The highlight moves with the player's row when the ranking changes.
  hud.scorePanels[0]->setScore(3, "Enemy1", {0.34f, 0.71f, 0.91f, 1}, false);
  // Row 0 was marked and must lose its frame, while row 1 was a plain enemy row and must gain one.
  hud.scorePanels[1]->setScore(20, "Player", {0.9f, 0.33f, 0.0f, 1}, true);
  fx.frame();
  EXPECT_FALSE(hud.scorePanels[0]->getComponent<game::ScoreRowLook>()->frame->activeSelf());
  EXPECT_TRUE(hud.scorePanels[1]->getComponent<game::ScoreRowLook>()->frame->activeSelf());
}

}  // namespace
