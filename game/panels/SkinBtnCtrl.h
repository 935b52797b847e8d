#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timing/Observable.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

/// One tile of the skin strip: the skin's face, its lock mark and the selection mark. Which skin it
/// stands for is its place in the skin panel's list.
class SkinBtnCtrl : public engine::Component {
 public:
  SkinBtnCtrl() : Component(Callbacks::None) {}

  engine::Ref<engine::Image> skinImg;
  engine::Ref<engine::GameObject> onImg;
  engine::Ref<engine::GameObject> lockImg;

  /// A pointer click on the tile's graphic (a tap, not the end of a drag of the strip). Lives as long
  /// as the button.
  engine::Observable<engine::Unit> OnClick() const { return onClickSbj.asObservable(); }

  /// Listens to the first graphic on its own object, which the scene adds before this component.
  void awake() override;
  void setBtn(bool isUnlocked, bool isSelected);

 private:
  engine::Subject<engine::Unit> onClickSbj;
};

}  // namespace game
