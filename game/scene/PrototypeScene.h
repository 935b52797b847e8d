#pragma once

namespace game {

/// Registers the builder of the scene "Prototype": the early prototype components at work in a small
/// room (the game itself is "Main").
void registerPrototypeScene();

}  // namespace game
