/*
 * Counts the board's active direct children each frame and fits the board's height to them,
 * switching the backing image off when there are none.
 */
#include "game/scene/ScoreBoardFit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

void ScoreBoardFit::lateUpdate() {
  engine::Transform& board = transform();
  int shown = 0;
  for (int i = 0; i < board.childCount(); ++i)
    if (board.getChild(i).gameObject().activeSelf()) ++shown;
  if (auto* backing = gameObject().getComponent<engine::Image>()) backing->setEnabled(shown > 0);
  auto* rect = gameObject().getComponent<engine::RectTransform>();
  if (!rect || shown == 0) return;
  // Two rows give 58 * 2 + 16 = 132.
  float height = kRowPitch * static_cast<float>(shown) + kPadding;
  if (rect->size().y != height) rect->setSize({rect->size().x, height});
}

}  // namespace game
