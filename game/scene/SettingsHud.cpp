/*
 * Builds the settings button, the panel, its three switches and the close button under the title
 * panel, and hands their components to one SettingsPnlCtrl. box places an object, fill gives it a
 * background and label a text, so a button here is a box with a fill, a Button and a label.
 * Nothing in this code reacts to a press: it fills in the controller's references and returns it.
 */
#include "game/scene/SettingsHud.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/panels/SettingsPnlCtrl.h"
#include "game/scene/UiKit.h"

namespace game {

namespace {
using engine::Color;
using engine::Vec2;

// The anchor serves as the pivot too, so pos runs from a point of the parent to the same point of
// the box. With stretch the anchor is ignored and size is added to the parent's, so {0, 0} fills
// it exactly.
engine::GameObject& box(engine::Engine& e, const char* name, engine::Transform& parent, Vec2 anchor, Vec2 pos,
                        Vec2 size, bool stretch = false) {
  engine::GameObject& o = e.createObject(name, &parent);
  o.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(o);
  rt.anchorMin = stretch ? Vec2(0, 0) : anchor;
  rt.anchorMax = stretch ? Vec2(1, 1) : anchor;
  rt.pivot = stretch ? Vec2(0.5f, 0.5f) : anchor;
  rt.sizeDelta = size;
  rt.setAnchoredPosition(pos);
  return o;
}

engine::Image& fill(engine::GameObject& o, Color c, float radius, bool raycast) {
  auto& img = o.addComponent<engine::Image>();
  img.color = c;
  img.cornerRadius = radius;
  img.raycastTarget = raycast;
  return img;
}

engine::Text& label(engine::Engine& e, engine::GameObject& o, const std::string& s, float size, Color c) {
  auto& l = box(e, "Label", o.transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, true);
  auto& t = l.addComponent<engine::Text>();
  t.setText(s);
  t.fontSize = size;
  t.color = c;
  // Taps pass through the text to the filled box it labels.
  t.raycastTarget = false;
  return t;
}

using uikit::kWhite;
}  // namespace

SettingsPnlCtrl& SettingsHud::build(engine::Engine& e, engine::Transform& titlePanel) {
  auto& holder = box(e, "Settings", titlePanel, {0.5f, 0.5f}, {0, 0}, {0, 0}, true);
  // Sits on the holder and not on the panel, so switching the panel off leaves the controller and
  // the open button active.
  auto& ctrl = holder.addComponent<SettingsPnlCtrl>();

  // Small, in the corner away from START: a setting is rarely what the player came for.
  auto& open = box(e, "SettingsBtn", holder.transform(), {1, 0}, {-36, 48}, {120, 120});
  // A radius of 60, half of the 120 side, makes the box a circle.
  fill(open, Color{0.08f, 0.09f, 0.12f, 0.55f}, 60, true);
  ctrl.openBtn = &open.addComponent<engine::Button>();
  label(e, open, "\xE2\x9A\x99", 84, kWhite);  // a gear

  // The backdrop takes every tap, so nothing of the title behind it is pressed.
  auto& panel = box(e, "SettingsPnl", holder.transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, true);
  fill(panel, Color{0.05f, 0.06f, 0.1f, 0.6f}, 0, true);
  ctrl.panel = engine::Ref<engine::GameObject>(panel);
  auto& card = box(e, "Card", panel.transform(), {0.5f, 0.5f}, {0, 60}, {820, 1000});
  fill(card, Color{1, 1, 1, 0.97f}, 48, true);
  auto& head = box(e, "Headline", card.transform(), {0.5f, 1}, {0, -50}, {760, 130});
  auto& headText = head.addComponent<engine::Text>();
  headText.setText("SETTINGS");
  headText.fontSize = 96;
  headText.color = Color{0.2f, 0.22f, 0.3f, 1};
  headText.raycastTarget = false;
  for (int i = 0; i < 3; ++i) {
    // The rows hang at -200, -370 and -540; each is 140 high, so the step of 170 leaves 30 between
    // them.
    auto& row = box(e, "Switch", card.transform(), {0.5f, 1}, {0, -200 - 170.0f * float(i)}, {640, 140});
    ctrl.switchImages[std::size_t(i)] = &fill(row, Color{0.16f, 0.62f, 0.96f, 1}, 70, true);
    ctrl.switchBtns[std::size_t(i)] = &row.addComponent<engine::Button>();
    ctrl.switchTexts[std::size_t(i)] = &label(e, row, "", 64, kWhite);
  }
  auto& close = box(e, "CloseBtn", card.transform(), {0.5f, 0}, {0, 60}, {420, 130});
  fill(close, Color{1.0f, 0.42f, 0.21f, 1}, 65, true);
  ctrl.closeBtn = &close.addComponent<engine::Button>();
  label(e, close, "CLOSE", 64, kWhite);
  return ctrl;
}

}  // namespace game
