#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Joystick;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ClearPnlCtrl;
class GameoverPnlCtrl;
class ScorePnlCtrl;
class TargetCursorCtrl;
class TitlePnlCtrl;

/// The UI of the game scene on one canvas: the match header (countdown, kill counter, scoreboard,
/// popups), the joystick, the title and result panels and the screen-edge cursors.
class SceneHud {
 public:
  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> headerPnl;
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::GameObject> killCountPanel;
  engine::Ref<engine::Text> killCountText;
  engine::Ref<engine::GameObject> scoreBoard;
  std::vector<engine::Ref<ScorePnlCtrl>> scorePanels;
  engine::Ref<engine::Transform> popupParent;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<TitlePnlCtrl> titlePnl;
  engine::Ref<GameoverPnlCtrl> gameoverPnl;
  engine::Ref<ClearPnlCtrl> clearPnl;
  engine::Ref<TargetCursorCtrl> targetCursor;
  engine::Template popupPrefab;
  engine::Template coinPopupPrefab;

  static SceneHud build(engine::Engine& engine);
};

}  // namespace game
