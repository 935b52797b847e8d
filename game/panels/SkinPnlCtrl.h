#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timing/TweenHandle.h"

namespace engine {
class Button;
class GameObject;
class ScrollRect;
class Text;
class Transform;
}  // namespace engine

namespace game {

class SkinBtnCtrl;

/// The skin panel: a strip of every skin (tap an unlocked one to wear it), the balance and the gacha
/// draw. All progress lives in the progress store; the panel only shows it and forwards the taps.
class SkinPnlCtrl : public engine::Component {
 public:
  SkinPnlCtrl() : Component(Callbacks::StartOnly) {}

  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Transform> skinBtnContainer;
  /// List position = skin ID.
  std::vector<engine::Ref<SkinBtnCtrl>> skinBtns;
  engine::Ref<engine::ScrollRect> scrollRect;
  /// Shows the price as the scene wrote it; never written at run time.
  engine::Ref<engine::Text> gachaCostText;
  engine::Ref<engine::Button> getSkinBtn;
  /// Laid over the draw button while a draw cannot succeed; the button still takes the press, so a
  /// refused draw is logged as ever.
  engine::Ref<engine::GameObject> getSkinBtnShade;

  /// The wiring, once, at the first opening.
  void start() override;
  void showPnl();
  void hidePnl();
  void updateCoin();
  void updateSkinBtns(bool scroll);
  void scrollTo(int index);
  void countDownCoin(int oldCoinNum);
  /// Editor command: refills skinBtns from skinBtnContainer's children, in child order.
  void resetSkinBtns();

  /// Where scrollTo(index) glides the strip: 0 at its start, 1 at its end.
  static float scrollTarget(int index);

 private:
  void onGetSkin();
  void onSkinBtn(int skinID);
  void refreshGetSkinBtn();

  engine::TweenHandle countDownTwn;
};

}  // namespace game
