#include "app/App.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include "app/Autoplay.h"
#include "app/MatchRecorder.h"
#include "app/NoticeCard.h"
#include "app/StopSignals.h"
#include "engine/core/DataDirLock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/platform/services/Adverts.h"
#include "engine/render/Renderer.h"
#include "game/panels/ScreenEvents.h"
#include "game/scene/GameScene.h"
#include "game/scene/PrototypeScene.h"
#include "game/scene/SceneValues.h"
#include "nlohmann/json.hpp"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
// The frames a screenshot draws before its own: one would do, a few more cost little.
constexpr double kScreenshotDrawnSeconds = 0.1;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// Empty when the file can be written; else why not. A file that was not there before is not left
/// behind.
std::string checkWritable(const std::string& file) {
  std::error_code ec;
  bool existed = std::filesystem::exists(file, ec);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  if (!existed) std::filesystem::remove(file, ec);
  return {};
}

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return resident * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string secondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}
}  // namespace

int App::run() {
  // From the start, so that a stop request while the scene builds still gets its report.
  StopSignals signals;
  if (!options_.device.empty() && !engine::DeviceProfile::find(options_.device)) {
    std::fprintf(stderr, "cubeswarm: unknown device %s (%s)\n", options_.device.c_str(),
                 Options::deviceNames().c_str());
    return 2;
  }
  if (!options_.screenshot.empty()) {
    if (std::string why = checkWritable(options_.screenshot); !why.empty()) {
      std::fprintf(stderr, "cubeswarm: cannot write the screenshot %s: %s\n", options_.screenshot.c_str(),
                   why.c_str());
      return 2;
    }
  }
  bool windowed = !options_.headless && options_.screenshot.empty();
  std::filesystem::path dataDir =
      options_.dataDir.empty() ? engine::Engine::defaultDataDir() : std::filesystem::path(options_.dataDir);
  engine::DataDirLock lock(dataDir);
  if (!lock.held() && !windowed) {
    std::fprintf(stderr, "cubeswarm: the data directory %s is %s; one process at a time\n", dataDir.c_str(),
                 lock.error().c_str());
    return 2;
  }
  // Seeded in any case, so that a surprising run can be played again with --seed.
  seed_ = options_.seed ? *options_.seed : std::uint64_t(std::random_device{}());

  engine::EngineSettings settings;
  settings.seed = seed_;
  settings.dataDir = dataDir;
  settings.headless = options_.headless;
  settings.prefsInMemory = !lock.held();
  engine::Engine eng(settings);
  // The other process owns the log file (and turns it over); this one writes to standard error only.
  engine::Log::setDebug(options_.verbose);
  if (lock.held()) engine::Log::setFile(eng.dataDir() / "cubeswarm.log");
  engine::Log::info("seed: " + std::to_string(seed_));
  // The renderer also presents the frame, so it is there even before the scene has a camera.
  eng.system<engine::Renderer>();
  if (!openPlatform(eng)) return 1;
  // Subscribed before the scene exists: the title opens in the very first frame.
  if (!options_.atScreen.empty())
    eng.system<game::ScreenEvents>().onOpened().subscribe([this](const std::string& name) {
      if (name == options_.atScreen) screenOpened_ = true;
    });
  if (std::string err = buildScene(eng); !err.empty()) {
    std::fprintf(stderr, "cubeswarm: %s\n", err.c_str());
    return 2;
  }
  if (!lock.held()) {
    engine::Log::error("data directory " + dataDir.string() + ": " + lock.error() +
                       "; playing from memory, nothing is saved");
    NoticeCard::show(eng,
                     "Another Cubeswarm is using this game's data.\nThis game plays from memory: its "
                     "progress will not be saved.");
  }

  double elapsed = 0.0;
  std::string stopped = loop(eng, signals, elapsed);
  eng.prefs().save();
  engine::Log::info("run: " + std::to_string(frameMs_.count()) + " frames, " + std::to_string(elapsed) +
                    " s of game time, stopped by " + stopped);
  int code = 0;
  if (!options_.screenshot.empty() && !options_.atScreen.empty() && !screenOrigin_) {
    std::fprintf(stderr, "cubeswarm: the screen %s did not open in %g s of game time; no screenshot\n",
                 options_.atScreen.c_str(), elapsed);
    code = 1;
  } else if (stopped == "screenshot") {
    code = saveScreenshot(eng);
  }
  if (options_.report == "json") printReport(eng, elapsed, stopped);
  return code;
}

std::string App::loop(engine::Engine& eng, const StopSignals& signals, double& elapsed) {
  engine::Window* window = eng.findSystem<engine::Window>();
  if (window && !window->isOpen()) window = nullptr;
  bool shot = !options_.screenshot.empty();
  // A desktop session runs on the wall clock; headless runs and screenshots on the fixed frame time,
  // so they repeat.
  bool realTime = window && !shot && !options_.headless;
  double limit =
      realTime && !options_.seconds ? std::numeric_limits<double>::infinity() : options_.timeLimit();
  if (shot && options_.atScreen.empty()) limit = *options_.screenshotAt;

  // A screenshot shows one frame; the frames before it are simulated (trails and particles keep
  // their history) without the cost of drawing them, all but the last few.
  if (shot && window) window->setDrawing(false);
  double drawFrom = limit - kScreenshotDrawnSeconds;

  int finished = 0;
  Clock::time_point last = Clock::now();
  while (true) {
    if (window) {
      window->pollEvents();
      if (window->closeRequested()) return "window";
      if (window->minimized() && !shot) {
        if (signals.received()) break;
        window->waitEvents(100);
        last = Clock::now();
        continue;
      }
    }
    float dt = options_.frameTime();
    if (realTime) {
      Clock::time_point now = Clock::now();
      dt = std::clamp(float(std::chrono::duration<double>(now - last).count()), 0.0001f, 0.1f);
      last = now;
    }
    bool lastFrame = elapsed + dt >= limit - 1e-9;
    if (shot && window && elapsed + dt >= drawFrom - 1e-9) window->setDrawing(true);
    Clock::time_point start = Clock::now();
    eng.frame(dt);
    frameMs_.add(msSince(start) - (window ? window->swapWaitMs() : 0.0));
    elapsed += dt;
    if (recorder_ && recorder_->finishedMatches() > finished) {
      finished = recorder_->finishedMatches();
      rssLastMatchMb_ = residentMb();
      if (finished == 1) rssFirstMatchMb_ = rssLastMatchMb_;
    }
    if (screenOpened_ && !screenOrigin_) {
      screenOrigin_ = elapsed;
      limit = elapsed + *options_.screenshotAt;
      // The drawn frames are the last ones before the new limit, not the run's.
      drawFrom = limit - kScreenshotDrawnSeconds;
      engine::Log::info("screen " + options_.atScreen + " opened at " + std::to_string(elapsed) +
                        " s of game time");
      if (elapsed >= limit - 1e-9) return "screenshot";
    }
    if (signals.received()) break;
    // An advert shown after the last match is seen through to its close, as a player would.
    if (options_.matches && finished >= *options_.matches && !MatchRecorder::advertOnScreen(eng))
      return "matches";
    if (lastFrame) {
      if (shot && (options_.atScreen.empty() || screenOrigin_)) return "screenshot";
      if (options_.matches) {
        engine::Log::info("run: stopped at the game-time limit of " + secondsText(limit) + " s after " +
                          std::to_string(finished) + " of " + std::to_string(*options_.matches) +
                          " matches (--seconds sets it)");
        return "time_limit";
      }
      return options_.seconds ? "seconds" : "time_limit";
    }
  }
  engine::Log::info(std::string("run: ") + StopSignals::name(signals.received()) +
                    " received; stopping at the end of the frame");
  return "signal";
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
  if (options_.autoplay) {
    tools.addComponent<Autoplay>();
    // The bot is held still with the game while an advert shows, so it cannot press close.
    eng.system<engine::Adverts>().settings.closeItself = true;
  }
  return {};
}

void App::printReport(engine::Engine& eng, double elapsed, const std::string& stopped) {
  const engine::RenderStats& render = eng.system<engine::Renderer>().stats();
  nlohmann::json report = {
      {"seed", seed_},
      {"stopped", stopped},
      {"frames", frameMs_.count()},
      {"game_seconds", elapsed},
      {"frame_ms",
       {{"median", frameMs_.quantile(0.5)}, {"p99", frameMs_.quantile(0.99)}, {"max", frameMs_.max()}}},
      {"rss_mb", {{"first_match", rssFirstMatchMb_}, {"last_match", rssLastMatchMb_}}},
      {"draw_calls", render.drawCalls},
      {"instances", render.instances},
      {"draws", recorder_ ? recorder_->drawReport() : nlohmann::json::array()},
      {"adverts", MatchRecorder::adverts(eng)},
      {"matches", recorder_ ? recorder_->report() : nlohmann::json::array()}};
  std::printf("%s\n", report.dump().c_str());
  std::fflush(stdout);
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
