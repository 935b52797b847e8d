#pragma once

namespace engine {
class Engine;
}

namespace app {

/// A stand-in scene until the game's own exists: a floor with a grid, translucent walls, a few teams
/// of cubes, a moving team with its camera rig, a trail and a burst of particles.
void buildDemoScene(engine::Engine& eng);

}  // namespace app
