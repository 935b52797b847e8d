#include "app/App.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

int App::run() {
  engine::EngineSettings settings;
  settings.seed = options_.seed;
  settings.dataDir = options_.dataDir;
  settings.headless = true;
  engine::Engine eng(settings);
  engine::Log::setFile(eng.dataDir() / "cubeswarm.log");

  double limit = options_.seconds.value_or(60.0);
  double elapsed = 0.0;
  long frames = 0;
  while (elapsed < limit) {
    eng.frame(options_.dt);
    elapsed += options_.dt;
    ++frames;
  }
  engine::Log::info("headless run: " + std::to_string(frames) + " frames");
  return 0;
}

}  // namespace app
