#pragma once

namespace game {

/// Registers the builder of the game scene "Main".
void registerGameScene();

}  // namespace game
