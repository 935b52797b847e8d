#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/Autoplay.h"
#include "app/MatchRecorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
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
    std::fprintf(stderr, "cubeswarm: unknown device %s (phone, phone-tall, tablet)\n",
                 options_.device.c_str());
    return 2;
  }
  engine::EngineSettings settings;
  settings.seed = options_.seed;
  settings.dataDir = options_.dataDir;
  settings.headless = options_.headless;
  // On the heap: in a browser the engine outlives this call (see the main loop below).
  auto owned = std::make_unique<engine::Engine>(settings);
  engine::Engine& eng = *owned;
  engine::Log::setFile(eng.dataDir() / "cubeswarm.log");
  // The renderer also presents the frame, so it is there even before the scene has a camera.
  eng.system<engine::Renderer>();
  if (!openPlatform(eng)) return 1;
  if (std::string err = buildScene(eng); !err.empty()) {
    std::fprintf(stderr, "cubeswarm: %s\n", err.c_str());
    return 2;
  }

  Loop loop;
  loop.window = eng.findSystem<engine::Window>();
  if (loop.window && !loop.window->isOpen()) loop.window = nullptr;
  loop.shot = !options_.screenshot.empty();
  // A desktop session runs on the wall clock; headless runs and screenshots on the fixed frame time,
  // so they repeat.
  loop.realTime = loop.window && !loop.shot && !options_.headless;
  // Unattended runs always end: after the matches asked for, or an hour of game time at the most.
  double fallback = loop.realTime      ? std::numeric_limits<double>::infinity()
                    : options_.matches ? 3600.0
                                       : 60.0;
  loop.limit = options_.seconds.value_or(fallback);
  if (loop.shot) loop.limit = *options_.screenshotAt;
  loop.last = Clock::now();
#ifdef __EMSCRIPTEN__
  if (loop.realTime) {
    // The browser owns the loop: one frame per animation frame. The call below never returns and the
    // stack it leaves is reused, so everything the frames touch moves off it first (the App itself is
    // a static of main in this build).
    recorder_->tracePlayerEvery = 1.0;
    struct Web {
      App* app;
      std::unique_ptr<engine::Engine> eng;
      Loop loop;
    };
    static Web web{this, std::move(owned), loop};
    emscripten_set_main_loop_arg(
        [](void* arg) {
          auto* w = static_cast<Web*>(arg);
          if (!w->app->frame(*w->eng, w->loop)) emscripten_cancel_main_loop();
        },
        &web, 0, true);
  }
#endif
  while (frame(eng, loop)) {
  }
  engine::Log::info("run: " + std::to_string(frameMs_.size()) + " frames, " + std::to_string(loop.elapsed) +
                    " s of game time");
  int code = loop.shot ? saveScreenshot(eng) : 0;
  if (options_.report == "json") printReport(eng, loop.elapsed);
  return code;
}

bool App::frame(engine::Engine& eng, Loop& loop) {
  if (engine::Window* window = loop.window) {
    window->pollEvents();
    if (window->closeRequested()) return false;
    if (window->minimized() && !loop.shot) {
      window->waitEvents(100);
      loop.last = Clock::now();
      return true;
    }
  }
  float dt = options_.dt;
  if (loop.realTime) {
    Clock::time_point now = Clock::now();
    dt = std::clamp(float(std::chrono::duration<double>(now - loop.last).count()), 0.0001f, 0.1f);
    loop.last = now;
  }
  bool lastFrame = loop.elapsed + dt >= loop.limit - 1e-9;
  Clock::time_point start = Clock::now();
  eng.frame(dt);
  recordFrame(eng, msSince(start) - (loop.window ? loop.window->swapWaitMs() : 0.0));
  loop.elapsed += dt;
  if (lastFrame) return false;
  return !(options_.matches && recorder_ && recorder_->finishedMatches() >= *options_.matches);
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
#ifndef __EMSCRIPTEN__
  // The page carries the game only; the prototype workbench needs navigation, left out of that build.
  game::registerPrototypeScene();
#endif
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
#ifdef __EMSCRIPTEN__
  // A page has no run report at exit; the console gets the frame time every five seconds instead.
  double now = emscripten_get_now();
  if (webWindowStart_ == 0.0) webWindowStart_ = now;
  if (now - webWindowStart_ >= 5000.0) {
    std::vector<double> last(frameMs_.begin() + std::ptrdiff_t(webWindowFirst_), frameMs_.end());
    std::sort(last.begin(), last.end());
    char line[160];
    std::snprintf(line, sizeof line, "frame time: median %.2f ms, p99 %.2f ms, %.1f frames a second",
                  last[last.size() / 2], last[last.size() * 99 / 100],
                  1000.0 * double(last.size()) / (now - webWindowStart_));
    engine::Log::info(line);
    webWindowStart_ = now;
    webWindowFirst_ = frameMs_.size();
  }
#endif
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
