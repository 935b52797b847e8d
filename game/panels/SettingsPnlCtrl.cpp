/*
 * Wires the settings buttons and keeps the three switch labels and colours in step with the stored
 * preferences. A press flips the stored value through GameSettings and then calls refresh(), which
 * reads everything back, so the panel holds no switch state of its own.
 */
#include "game/panels/SettingsPnlCtrl.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/GameSettings.h"

namespace game {

namespace {
// Indexed by the GameSettings::Switch value, so the order must follow that enum.
const char* const kSwitchNames[3] = {"SOUND", "MUSIC", "VIBRATION"};
}

void SettingsPnlCtrl::start() {
  engine::Ref<SettingsPnlCtrl> self(this);
  if (openBtn)
    openBtn->onClick().subscribe([self](const engine::Unit&) {
      if (self) self->showPnl();
    });
  if (closeBtn)
    closeBtn->onClick().subscribe([self](const engine::Unit&) {
      if (self) self->hidePnl();
    });
  for (int i = 0; i < 3; ++i) {
    if (!switchBtns[std::size_t(i)]) continue;
    auto s = static_cast<GameSettings::Switch>(i);
    // s is captured by value, so each button keeps its own switch after the loop has moved on.
    switchBtns[std::size_t(i)]->onClick().subscribe([self, s](const engine::Unit&) {
      if (!self) return;
      engine::Engine& e = self->engine();
      GameSettings::set(e, s, !GameSettings::on(e.prefs(), s));
      self->refresh();
    });
  }
  refresh();
  hidePnl();
}

void SettingsPnlCtrl::showPnl() {
  // Reads the switches again, in case one changed while the panel was closed.
  refresh();
  if (panel) panel->setActive(true);
}

void SettingsPnlCtrl::hidePnl() {
  if (panel) panel->setActive(false);
}

void SettingsPnlCtrl::refresh() {
  for (std::size_t i = 0; i < 3; ++i) {
    bool on = GameSettings::on(engine().prefs(), static_cast<GameSettings::Switch>(i));
    if (switchTexts[i]) switchTexts[i]->setText(std::string(kSwitchNames[i]) + (on ? "  ON" : "  OFF"));
    if (switchImages[i])
      switchImages[i]->color =
          on ? engine::Color{0.16f, 0.62f, 0.96f, 1} : engine::Color{0.55f, 0.57f, 0.62f, 1};
  }
}

}  // namespace game
