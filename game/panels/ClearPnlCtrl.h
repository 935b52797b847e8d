#pragma once

#include "game/panels/ResultPanel.h"

namespace game {

/// The win panel: banks the match's coins, counts the balance up and leads back to the title.
class ClearPnlCtrl : public ResultPanel {
 public:
  ClearPnlCtrl() : ResultPanel(Kind::Win) {}
};

}  // namespace game
