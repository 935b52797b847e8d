#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "app/DemoScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

int App::run() {
  if (!options_.device.empty() && !engine::DeviceProfile::find(options_.device)) {
    std::fprintf(stderr, "cubeswarm: unknown device %s (phone, phone-tall, tablet)\n",
                 options_.device.c_str());
    return 2;
  }
  engine::EngineSettings settings;
  settings.seed = options_.seed;
  settings.dataDir = options_.dataDir;
  settings.headless = options_.headless;
  engine::Engine eng(settings);
  engine::Log::setFile(eng.dataDir() / "cubeswarm.log");
  eng.system<engine::Renderer>();
  if (!openPlatform(eng)) return 1;
  buildScene(eng);

  engine::Window* window = eng.findSystem<engine::Window>();
  if (window && !window->isOpen()) window = nullptr;
  bool shot = !options_.screenshot.empty();
  // A desktop session runs on the wall clock; headless runs and screenshots on the fixed frame time,
  // so they repeat.
  bool realTime = window && !shot && !options_.headless;
  double limit = options_.seconds.value_or(realTime ? std::numeric_limits<double>::infinity() : 60.0);
  if (shot) limit = *options_.screenshotAt;

  double elapsed = 0.0;
  Clock::time_point last = Clock::now();
  while (true) {
    if (window) {
      window->pollEvents();
      if (window->closeRequested()) break;
      if (window->minimized() && !shot) {
        window->waitEvents(100);
        last = Clock::now();
        continue;
      }
    }
    float dt = options_.dt;
    if (realTime) {
      Clock::time_point now = Clock::now();
      dt = std::clamp(float(std::chrono::duration<double>(now - last).count()), 0.0001f, 0.1f);
      last = now;
    }
    bool lastFrame = elapsed + dt >= limit - 1e-9;
    Clock::time_point start = Clock::now();
    eng.frame(dt);
    recordFrame(eng, msSince(start));
    elapsed += dt;
    if (lastFrame) break;
  }
  engine::Log::info("run: " + std::to_string(frameMs_.size()) + " frames, " + std::to_string(elapsed) +
                    " s of game time");
  return shot ? saveScreenshot(eng) : 0;
}

bool App::openPlatform(engine::Engine& eng) {
  const engine::DeviceProfile* profile = options_.device.empty()
                                             ? &engine::DeviceProfile::defaultProfile()
                                             : engine::DeviceProfile::find(options_.device);
  profile->applyTo(eng.system<engine::Screen>());
  bool shot = !options_.screenshot.empty();
  if (options_.headless && !shot) return true;

  engine::Window& window = eng.system<engine::Window>();
  if (!options_.headless) {
    if (window.open({.device = options_.device, .visible = true})) return true;
    engine::Log::info("no window (" + window.error() + "), running headless");
    if (!shot) return true;
  }
  if (window.open({.device = profile->name, .visible = false})) return true;
  std::fprintf(stderr, "cubeswarm: cannot render a screenshot: %s\n", window.error().c_str());
  return false;
}

void App::buildScene(engine::Engine& eng) {
  // Until the game scene exists, a demo scene shows the renderer at work.
  buildDemoScene(eng);
}

void App::recordFrame(engine::Engine& /*eng*/, double frameMs) {
  frameMs_.push_back(frameMs);
}

int App::saveScreenshot(engine::Engine& eng) {
  engine::Bitmap pixels = eng.system<engine::Window>().readPixels();
  if (pixels.empty() || !pixels.savePng(options_.screenshot)) {
    std::fprintf(stderr, "cubeswarm: cannot write the screenshot %s\n", options_.screenshot.c_str());
    return 1;
  }
  engine::Log::info("screenshot: " + options_.screenshot + " (" + std::to_string(pixels.width) + "x" +
                    std::to_string(pixels.height) + ")");
  return 0;
}

}  // namespace app
