#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

/// The title's settings: a small button opens a panel of on/off switches for sound, music and
/// vibration, each stored and applied the moment it is pressed.
class SettingsPnlCtrl : public engine::Component {
 public:
  SettingsPnlCtrl() : Component(Callbacks::StartOnly) {}

  engine::Ref<engine::Button> openBtn;
  engine::Ref<engine::Button> closeBtn;
  engine::Ref<engine::GameObject> panel;
  /// Sound, music, vibration, in GameSettings::Switch order.
  std::array<engine::Ref<engine::Button>, 3> switchBtns;
  std::array<engine::Ref<engine::Text>, 3> switchTexts;
  std::array<engine::Ref<engine::Image>, 3> switchImages;

  void start() override;
  void showPnl();
  void hidePnl();
  /// Labels and colours from the stored switches.
  void refresh();
};

}  // namespace game
