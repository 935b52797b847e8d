/*
 * Builds UI objects in layers. node() makes a child object on the UI layer and places its
 * rectangle, and image(), text() and outline() each add one component to an object that already
 * exists. button() combines them into a shadow, a pill image with the Button on it, and a child
 * named "Label". That name is shared with outline(Button&), which finds the text through it.
 */
#include "game/scene/UiKit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/services/CircleOutline.h"

namespace game::uikit {

namespace {
const engine::Color kShadow{0, 0, 0, 0.28f};
const engine::Color kOutline{0.04f, 0.05f, 0.09f, 0.8f};
}  // namespace

engine::GameObject& node(engine::Engine& e, const char* name, engine::Transform& parent, Anchor a,
                         engine::Vec2 pos, engine::Vec2 size) {
  engine::GameObject& o = e.createObject(name, &parent);
  o.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(o);
  rt.anchorMin = a.min;
  rt.anchorMax = a.max;
  rt.pivot = a.pivot;
  rt.sizeDelta = size;
  rt.setAnchoredPosition(pos);
  return o;
}

engine::Image& image(engine::GameObject& o, engine::Color c, float radius, bool raycast) {
  auto& img = o.addComponent<engine::Image>();
  img.color = c;
  img.cornerRadius = radius;
  img.raycastTarget = raycast;
  return img;
}

void shadow(engine::Engine& e, engine::Transform& parent, Anchor a, engine::Vec2 pos, engine::Vec2 size,
            float radius) {
  // Growing the size by 12 and the radius by 6 keeps the corners parallel to the card's: a 200 by
  // 80 pill of radius 40 gets a 212 by 92 shadow of radius 46, still a full pill.
  auto& s = node(e, "Shadow", parent, a, pos + engine::Vec2(0, -10), size + engine::Vec2(12, 12));
  image(s, kShadow, radius + 6).softness = 14;
}

engine::Text& text(engine::GameObject& o, const std::string& s, float size, engine::Color c,
                   engine::Text::Align align) {
  auto& t = o.addComponent<engine::Text>();
  t.setText(s);
  t.fontSize = size;
  t.color = c;
  t.alignment = align;
  t.raycastTarget = false;
  return t;
}

CircleOutline& outline(engine::Text& t, float width) {
  auto& o = t.gameObject().addComponent<CircleOutline>();
  o.m_EffectColor = kOutline;
  o.m_EffectDistance = width;
  // Sixteen copies leave no gaps between them at these widths and cost a little less than the default.
  o.m_nEffectNumber = 16;
  return o;
}

// The button needs a child called "Label" that carries a Text, as button() makes it; neither
// lookup is checked.
CircleOutline& outline(engine::Button& b, float width) {
  return outline(*b.transform().find("Label")->gameObject().getComponent<engine::Text>(), width);
}

engine::Button& button(engine::Engine& e, const char* name, engine::Transform& parent, Anchor a,
                       engine::Vec2 pos, engine::Vec2 size, engine::Color c, const std::string& label,
                       float labelSize) {
  // The shadow is a sibling of the button, not its child, so hiding or moving the button later
  // leaves the shadow where it is.
  shadow(e, parent, a, pos, size, size.y * 0.5f);
  auto& o = node(e, name, parent, a, pos, size);
  image(o, c, size.y * 0.5f, true);
  auto& b = o.addComponent<engine::Button>();
  auto& l = node(e, "Label", o.transform(), kStretch, {0, 0}, {0, 0});
  text(l, label, labelSize, engine::Color{1, 1, 1, 1});
  return b;
}

}  // namespace game::uikit
