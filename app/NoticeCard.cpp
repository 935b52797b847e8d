/*
 * Builds a message card from UI objects: a root with its own canvas, a card with background and
 * button, and a label inside it. The component sits on the root, and destroying that object is how
 * both the tap and the timeout close the card.
 */
#include "app/NoticeCard.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace app {

namespace {
engine::GameObject& node(engine::Engine& eng, const char* name, engine::Transform& parent,
                         engine::Vec2 size) {
  engine::GameObject& o = eng.createObject(name, &parent);
  o.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(o);
  // Anchors and pivot share the parent's middle, so the node is centred and sizeDelta is its full
  // size.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = size;
  rt.setAnchoredPosition({0.0f, 0.0f});
  return o;
}
}  // namespace

NoticeCard& NoticeCard::show(engine::Engine& eng, const std::string& text) {
  auto& root = eng.createObject("NoticeCard");
  root.keepAcrossLoads();
  root.setLayer(engine::Layers::kUI);
  // Above every panel of the game.
  root.addComponent<engine::Canvas>(engine::Canvas::Settings{.sortOrder = 1000});
  engine::RectTransform::of(root);

  auto& card = node(eng, "Card", root.transform(), {940.0f, 560.0f});
  auto& back = card.addComponent<engine::Image>();
  back.color = {0.08f, 0.09f, 0.12f, 0.92f};
  back.cornerRadius = 40.0f;
  back.raycastTarget = true;
  auto& label = node(eng, "Text", card.transform(), {840.0f, 480.0f});
  auto& t = label.addComponent<engine::Text>();
  t.setText(text + "\n\n<size=34>Tap to close</size>");
  t.fontSize = 44.0f;
  t.color = {1.0f, 1.0f, 1.0f, 1.0f};
  // The label lies over most of the card and must let taps through to the button.
  t.raycastTarget = false;

  engine::Ref<engine::GameObject> self(root);
  card.addComponent<engine::Button>().onClick().subscribe([&eng, self](const engine::Unit&) {
    if (self) eng.destroy(*self);
  });
  return root.addComponent<NoticeCard>();
}

void NoticeCard::update() {
  // Unscaled, so the card also times out while the game is paused or slowed.
  shown_ += engine().time().unscaledDeltaTime();
  if (shown_ >= kSeconds) engine().destroy(gameObject());
}

}  // namespace app
