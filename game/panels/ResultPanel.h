#pragma once

#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

/// What the two result panels share until their animation lands: bank the coins, show them, go back.
struct ResultPanel {
  static void show(engine::GameObject& panel, engine::Text* coinText, engine::Text* earnedCoinText);
  static void wireBack(engine::GameObject& panel, engine::Button* backToTitleBtn);
};

}  // namespace game
