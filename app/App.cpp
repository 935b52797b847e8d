#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "app/Autoplay.h"
#include "app/MatchRecorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "game/panels/ScreenEvents.h"
#include "game/scene/GameScene.h"
#include "game/scene/PrototypeScene.h"
#include "game/scene/SceneValues.h"
#include "nlohmann/json.hpp"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

int App::run() {
  if (!options_.device.empty() && !engine::DeviceProfile::find(options_.device)) {
    std::fprintf(stderr, "cubeswarm: unknown device %s (%s)\n", options_.device.c_str(),
                 Options::deviceNames().c_str());
    return 2;
  }
  engine::EngineSettings settings;
  settings.seed = options_.seed;
  settings.dataDir = options_.dataDir;
  settings.headless = options_.headless;
  engine::Engine eng(settings);
  engine::Log::setFile(eng.dataDir() / "cubeswarm.log");
  // The renderer also presents the frame, so it is there even before the scene has a camera.
  eng.system<engine::Renderer>();
  if (!openPlatform(eng)) return 1;
  // Subscribed before the scene exists: the title opens in the very first frame.
  bool screenOpened = false;
  if (!options_.atScreen.empty())
    eng.system<game::ScreenEvents>().onOpened().subscribe([&](const std::string& name) {
      if (name == options_.atScreen) screenOpened = true;
    });
  if (std::string err = buildScene(eng); !err.empty()) {
    std::fprintf(stderr, "cubeswarm: %s\n", err.c_str());
    return 2;
  }

  engine::Window* window = eng.findSystem<engine::Window>();
  if (window && !window->isOpen()) window = nullptr;
  bool shot = !options_.screenshot.empty();
  // A desktop session runs on the wall clock; headless runs and screenshots on the fixed frame time,
  // so they repeat.
  bool realTime = window && !shot && !options_.headless;
  // Unattended runs always end: after the matches asked for, or an hour of game time at the most.
  bool longRun = options_.matches || !options_.atScreen.empty();
  double fallback = realTime ? std::numeric_limits<double>::infinity() : longRun ? 3600.0 : 60.0;
  double limit = options_.seconds.value_or(fallback);
  if (shot && options_.atScreen.empty()) limit = *options_.screenshotAt;
  // Game time at the end of the frame in which the screen of --at-screen first opened.
  std::optional<double> screenOrigin;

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
    Clock::time_point start = Clock::now();
    eng.frame(dt);
    recordFrame(eng, msSince(start) - (window ? window->swapWaitMs() : 0.0));
    elapsed += dt;
    if (screenOpened && !screenOrigin) {
      screenOrigin = elapsed;
      limit = elapsed + *options_.screenshotAt;
      engine::Log::info("screen " + options_.atScreen + " opened at " + std::to_string(elapsed) +
                        " s of game time");
    }
    if (elapsed >= limit - 1e-9) break;
    if (options_.matches && recorder_ && recorder_->finishedMatches() >= *options_.matches) break;
  }
  engine::Log::info("run: " + std::to_string(frameMs_.size()) + " frames, " + std::to_string(elapsed) +
                    " s of game time");
  int code = 0;
  if (shot && !options_.atScreen.empty() && !screenOrigin) {
    std::fprintf(stderr, "cubeswarm: the screen %s did not open in %g s of game time; no screenshot\n",
                 options_.atScreen.c_str(), elapsed);
    code = 1;
  } else if (shot) {
    code = saveScreenshot(eng);
  }
  if (options_.report == "json") printReport(eng, elapsed);
  return code;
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

std::string App::buildScene(engine::Engine& eng) {
  game::registerGameScene();
  game::registerPrototypeScene();
  if (!eng.loadScene(options_.scene)) return "unknown scene " + options_.scene + " (Main, Prototype)";
  for (const std::string& assignment : options_.sets)
    if (std::string err = game::SceneValues::apply(assignment); !err.empty()) return err;

  auto& tools = eng.createObject("RunTools");
  tools.keepAcrossLoads();
  recorder_ = &tools.addComponent<MatchRecorder>();
  if (options_.autoplay) tools.addComponent<Autoplay>();
  return {};
}

void App::recordFrame(engine::Engine& /*eng*/, double frameMs) {
  frameMs_.push_back(frameMs);
}

void App::printReport(engine::Engine& eng, double elapsed) {
  std::vector<double> sorted = frameMs_;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) {
    if (sorted.empty()) return 0.0;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
  };
  const engine::RenderStats& render = eng.system<engine::Renderer>().stats();
  nlohmann::json report = {
      {"seed", options_.seed ? nlohmann::json(*options_.seed) : nlohmann::json(nullptr)},
      {"frames", frameMs_.size()},
      {"game_seconds", elapsed},
      {"frame_ms", {{"median", at(0.5)}, {"p99", at(0.99)}, {"max", sorted.empty() ? 0.0 : sorted.back()}}},
      {"draw_calls", render.drawCalls},
      {"instances", render.instances},
      {"draws", recorder_ ? recorder_->drawReport() : nlohmann::json::array()},
      {"matches", recorder_ ? recorder_->report() : nlohmann::json::array()}};
  std::printf("%s\n", report.dump().c_str());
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
