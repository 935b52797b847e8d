#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

/// The title overlay: start button, skin button and its badge.
class TitlePnlCtrl : public engine::Component {
 public:
  engine::Ref<engine::Button> startBtn;
  engine::Ref<engine::GameObject> changeSkinBadge;
  engine::Ref<engine::Button> changeSkinBtn;

  void start() override;
  void showPnl();
  void hidePnl();
};

}  // namespace game
