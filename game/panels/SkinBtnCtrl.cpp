/*
 * Relays clicks on the tile's graphic to the subscribers of OnClick() and sets its two marks;
 * without a graphic no click is ever raised.
 */
#include "game/panels/SkinBtnCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {

void SkinBtnCtrl::awake() {
  auto* graphic = getComponent<engine::Graphic>();
  if (!graphic) return;
  engine::Ref<SkinBtnCtrl> self(this);
  graphic->pointerClick().asObservable().subscribe([self](const engine::Unit&) {
    if (self) self->onClickSbj.onNext(engine::Unit{});
  });
}

void SkinBtnCtrl::setBtn(bool isUnlocked, bool isSelected) {
  if (lockImg) lockImg->setActive(!isUnlocked);
  if (onImg) onImg->setActive(isSelected);
}

}  // namespace game
