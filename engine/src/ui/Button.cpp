/*
 * Passes clicks to subscribers only while interactable and active, and picks a tint in which being
 * disabled wins over being pressed.
 */
#include "engine/ui/Button.h"

#include "core/Guarded.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/UiStructure.h"

namespace engine {

Button::Button() : Component(Callbacks::None) {
  UiStructure::changed();
}

Button::~Button() {
  UiStructure::changed();
}

void Button::click() {
  if (interactable && isActiveAndEnabled())
    detail::guarded(*this, "a click handler", [this] { clicks_.onNext(Unit{}); });
}

void Button::refreshTint() {
  // Without a set target, the graphic on the button's own object is tinted, if there is one.
  Graphic* g = targetGraphic ? targetGraphic.get() : getComponent<Graphic>();
  if (!g) return;
  if (!interactable)
    g->setTint(disabledTint);
  else if (pressed())
    g->setTint(pressedTint);
  else
    g->setTint(Color{});
}

}  // namespace engine
