/*
 * Shows, hides and fills one scoreboard row; the text and background references are each optional.
 */
#include "game/match/ScorePnlCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void ScorePnlCtrl::showPnl() {
  gameObject().setActive(true);
}
void ScorePnlCtrl::hidePnl() {
  gameObject().setActive(false);
}

void ScorePnlCtrl::setScore(int score, const std::string& name, engine::Color color, bool reverse) {
  if (scoreText) scoreText->setText(name + " : " + std::to_string(score));
  if (reverse) {
    if (scoreText) scoreText->color = engine::Color{1, 1, 1, 1};
    // Only the team colour's RGB is used; alpha is fixed at one half, as in the normal style, so
    // both backgrounds are equally translucent.
    if (bgImg) bgImg->color = engine::Color{color.r, color.g, color.b, 0.5f};
  } else {
    if (scoreText) scoreText->color = color;
    if (bgImg) bgImg->color = engine::Color{0, 0, 0, 0.5f};
  }
}

}  // namespace game
