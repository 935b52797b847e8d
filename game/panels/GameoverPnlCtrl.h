#pragma once

#include "game/panels/ResultPanel.h"

namespace game {

/// The loss panel: banks the match's coins, counts the balance up when more than 10 were earned and leads
/// back to the title.
class GameoverPnlCtrl : public ResultPanel {
 public:
  GameoverPnlCtrl() : ResultPanel(Kind::Loss) {}
};

}  // namespace game
