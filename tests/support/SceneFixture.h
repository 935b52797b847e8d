#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "support/TempDir.h"

namespace testing_support {

/// A tiny headless world with a seeded generator, a private data directory and a fixed frame time.
struct SceneFixture {
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit SceneFixture(std::uint64_t seed = 1)
      : engine(engine::EngineSettings{.seed = seed, .dataDir = dir.path(), .headless = true}) {}

  /// One frame of dt seconds.
  void frame(float dt = kFrame) { engine.frame(dt); }
  /// Frames of dt until at least seconds have passed.
  void step(double seconds, float dt = kFrame) {
    int n = static_cast<int>(seconds / dt + 0.5);
    if (n < 1) n = 1;
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  engine::GameObject& object(std::string name, engine::Transform* parent = nullptr) {
    return engine.createObject(std::move(name), parent);
  }

  TempDir dir;
  engine::Engine engine;
};

}  // namespace testing_support
