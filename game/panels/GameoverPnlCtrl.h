#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

namespace game {

/// The loss panel: banks the match's coins, shows them and leads back to the title.
class GameoverPnlCtrl : public engine::Component {
 public:
  engine::Ref<engine::Button> backToTitleBtn;
  engine::Ref<engine::Transform> coinBG;
  engine::Ref<engine::Transform> coinIcon;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> earnedCoinText;
  engine::Ref<engine::Transform> coinFxContainer;
  std::vector<engine::Ref<engine::Transform>> coinFx;

  void start() override;
  void showPnl();
  void hidePnl();
};

}  // namespace game
