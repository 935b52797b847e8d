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
#include <memory>
#include <random>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/Autoplay.h"
#include "app/MatchRecorder.h"
#include "app/NoticeCard.h"
#include "app/StopSignals.h"
#include "app/TimelineChart.h"
#include "app/UiTrace.h"
#include "engine/audio/Audio.h"
#include "engine/core/DataDirLock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/Device.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/platform/services/Adverts.h"
#include "engine/render/Renderer.h"
#include "game/panels/ScreenEvents.h"
#include "game/scene/DebugSheets.h"
#include "game/scene/EditorCommands.h"
#include "game/scene/GameScene.h"
#include "game/scene/PrototypeScene.h"
#include "game/scene/SceneValues.h"
#include "nlohmann/json.hpp"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
// The frames a screenshot draws before its own: one would do, a few more cost little.
constexpr double kScreenshotDrawnSeconds = 0.1;
// Often enough for a script to see which way a short drag moved the team.
constexpr double kTracePlayerEvery = 0.25;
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

}  // namespace

int App::run() {
  int code = runGame();
  if (code != 0 || options_.timeline.empty()) return code;
  std::filesystem::path dataDir =
      options_.dataDir.empty() ? engine::Engine::defaultDataDir() : std::filesystem::path(options_.dataDir);
  if (std::string err = TimelineChart::save(timeline_, options_.timeline, dataDir); !err.empty()) {
    std::fprintf(stderr, "cubeswarm: --timeline %s: %s\n", options_.timeline.c_str(), err.c_str());
    return 1;
  }
  engine::Log::info("timeline: " + options_.timeline + " (" + std::to_string(timeline_.size()) + " matches)");
  return 0;
}

int App::runGame() {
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
  if (!options_.recordAudio.empty()) {
    if (std::string why = checkWritable(options_.recordAudio); !why.empty()) {
      std::fprintf(stderr, "cubeswarm: cannot write the recording %s: %s\n", options_.recordAudio.c_str(),
                   why.c_str());
      return 2;
    }
  }
  if (!options_.frameLog.empty()) {
    if (std::string why = frameLog_.open(options_.frameLog); !why.empty()) {
      std::fprintf(stderr, "cubeswarm: cannot write the frame log %s: %s\n", options_.frameLog.c_str(),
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
  // On the heap: in a browser the engine outlives this call (see the main loop below).
  auto owned = std::make_unique<engine::Engine>(settings);
  engine::Engine& eng = *owned;
  eng.setPhaseTiming(frameLog_.isOpen());
  // The other process owns the log file (and turns it over); this one writes to standard error only.
  engine::Log::setDebug(options_.verbose);
  if (lock.held()) engine::Log::setFile(eng.dataDir() / "cubeswarm.log");
  engine::Log::info("seed: " + std::to_string(seed_));
  // The renderer also presents the frame, so it is there even before the scene has a camera.
  eng.system<engine::Renderer>();
  if (!openPlatform(eng)) return 1;
  openDevices(eng);
  // Subscribed before the scene exists: the title opens in the very first frame.
  eng.system<game::ScreenEvents>().onOpened().subscribe(
      [](const std::string& name) { engine::Log::info("screen: " + name); });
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

  Loop state = startLoop(eng);
#ifdef __EMSCRIPTEN__
  if (state.realTime) {
    // The browser owns the loop: one frame per animation frame. The call below never returns and the
    // stack it leaves is reused, so everything the frames touch moves off it first (the App itself is
    // a static of main in this build). A page gets no stop signals, and its run never ends.
    recorder_->tracePlayerEvery = 1.0;
    struct Web {
      App* app;
      std::unique_ptr<engine::Engine> eng;
      Loop state;
      std::unique_ptr<StopSignals> signals;
    };
    static Web web{this, std::move(owned), state, std::make_unique<StopSignals>()};
    emscripten_set_main_loop_arg(
        [](void* arg) {
          auto* w = static_cast<Web*>(arg);
          if (w->app->step(*w->eng, *w->signals, w->state)) emscripten_cancel_main_loop();
        },
        &web, 0, true);
  }
#endif
  std::optional<std::string> why;
  while (!(why = step(eng, signals, state))) {
  }
  double elapsed = state.elapsed;
  std::string stopped = *why;
  eng.prefs().save();
  bool recorded = eng.system<engine::Audio>().finishRecording();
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
  if (!recorded && code == 0) code = 1;
  if (options_.report == "json") printReport(eng, elapsed, stopped);
  if (timelineRecorder_) {
    timelineRecorder_->finishRun();
    timeline_ = timelineRecorder_->matches();
  }
  if (!options_.command.empty() && !commandRan_) {
    std::fprintf(stderr, "cubeswarm: --command %s: its target never existed during the run%s\n",
                 options_.command.c_str(),
                 options_.command.find('@') == std::string::npos
                     ? " (a team's command needs a match: --autoplay)"
                     : "");
    return 2;
  }
  return code;
}

void App::afterFrame(engine::Engine& eng, double elapsed) {
  if (!options_.command.empty() && !commandRan_) {
    game::EditorCommands::Call call;
    game::EditorCommands::parse(options_.command, call);
    commandRan_ = game::EditorCommands::run(eng, call);
    if (commandRan_) engine::Log::info("command: " + options_.command);
  }
  // A desktop session shows itself; the line is for unattended runs watched from a terminal (a page's
  // console is no terminal, whatever isatty says there).
#ifdef __EMSCRIPTEN__
  return;
#endif
  if (realTime_) return;
  static const bool terminal = isatty(STDERR_FILENO);
  if (!terminal) return;
  double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  if (wallStart_ == 0) wallStart_ = lastProgress_ = now;
  if (now - lastProgress_ < 1.0) return;
  lastProgress_ = now;
  int done = recorder_ ? recorder_->finishedMatches() : 0;
  std::string goal = options_.matches ? "/" + std::to_string(*options_.matches) : "";
  // Whole lines, not one rewritten in place: the log shares the terminal.
  std::fprintf(stderr, "cubeswarm: %d%s matches done, %.0f s of game time, %.0fx real time\n", done,
               goal.c_str(), elapsed, elapsed / std::max(now - wallStart_, 1e-3));
  std::fflush(stderr);
}

App::Loop App::startLoop(engine::Engine& eng) {
  Loop st;
  st.window = eng.findSystem<engine::Window>();
  if (st.window && !st.window->isOpen()) st.window = nullptr;
  st.shot = !options_.screenshot.empty();
  // A desktop session runs on the wall clock; headless runs and screenshots on the fixed frame time,
  // so they repeat.
  st.realTime = st.window && !st.shot && !options_.headless;
  realTime_ = st.realTime;
#ifndef __EMSCRIPTEN__  // the page has no inspector
  if (st.window && visibleWindow_) {
    // After the scene's UI, so the inspector draws over it.
    eng.system<engine::DebugPanel>().setDescriber(game::DebugSheets::describe);
  }
#endif
  st.limit =
      st.realTime && !options_.seconds ? std::numeric_limits<double>::infinity() : options_.timeLimit();
  if (st.shot && options_.atScreen.empty()) st.limit = *options_.screenshotAt;
  // A screenshot shows one frame; the frames before it are simulated (trails and particles keep
  // their history) without the cost of drawing them, all but the last few.
  if (st.shot && st.window) st.window->setDrawing(false);
  st.last = Clock::now();
  return st;
}

std::optional<std::string> App::step(engine::Engine& eng, const StopSignals& signals, Loop& st) {
  engine::Window* window = st.window;
  auto stopBySignal = [&]() -> std::string {
    engine::Log::info(std::string("run: ") + StopSignals::name(signals.received()) +
                      " received; stopping at the end of the frame");
    return "signal";
  };
  if (window) {
    window->pollEvents();
    if (window->closeRequested()) return "window";
    if (window->minimized() && !st.shot) {
      if (signals.received()) return stopBySignal();
      window->waitEvents(100);
      st.last = Clock::now();
      return std::nullopt;
    }
  }
  float dt = options_.frameTime();
  if (st.realTime) {
    Clock::time_point now = Clock::now();
    dt = std::clamp(float(std::chrono::duration<double>(now - st.last).count()), 0.0001f, 0.1f);
    st.last = now;
  }
  bool lastFrame = st.elapsed + dt >= st.limit - 1e-9;
  if (st.shot && window && st.elapsed + dt >= st.limit - kScreenshotDrawnSeconds - 1e-9)
    window->setDrawing(true);
  Clock::time_point start = Clock::now();
  double cpuStart = frameLog_.isOpen() ? FrameLog::threadCpuMs() : 0.0;
  eng.frame(dt);
  double wallMs = msSince(start) - (window ? window->swapWaitMs() : 0.0);
  recordFrame(wallMs);
  if (frameLog_.isOpen())
    frameLog_.add(eng.time().frameCount(), st.elapsed + dt, wallMs, FrameLog::threadCpuMs() - cpuStart,
                  eng.lastFramePhases());
  st.elapsed += dt;
  afterFrame(eng, st.elapsed);
  if (recorder_ && recorder_->finishedMatches() > st.finished) {
    st.finished = recorder_->finishedMatches();
    rssLastMatchMb_ = residentMb();
    if (st.finished == 1) rssFirstMatchMb_ = rssLastMatchMb_;
  }
  if (screenOpened_ && !screenOrigin_) {
    screenOrigin_ = st.elapsed;
    // The opening frame went undrawn (nobody knew it would be the one): --at 0 shows the next one.
    st.limit = st.elapsed + std::max(*options_.screenshotAt, static_cast<double>(dt));
    engine::Log::info("screen " + options_.atScreen + " opened at " + std::to_string(st.elapsed) +
                      " s of game time");
  }
  if (signals.received()) return stopBySignal();
  // An advert shown after the last match is seen through to its close, as a player would.
  if (options_.matches && st.finished >= *options_.matches && !MatchRecorder::advertOnScreen(eng))
    return "matches";
  if (lastFrame) {
    if (st.shot && (options_.atScreen.empty() || screenOrigin_)) return "screenshot";
    if (options_.matches) {
      engine::Log::info("run: stopped at the game-time limit of " + secondsText(st.limit) + " s after " +
                        std::to_string(st.finished) + " of " + std::to_string(*options_.matches) +
                        " matches (--seconds sets it)");
      return "time_limit";
    }
    return options_.seconds ? "seconds" : "time_limit";
  }
  return std::nullopt;
}

void App::recordFrame(double frameMs) {
  frameMs_.add(frameMs);
#ifdef __EMSCRIPTEN__
  // A page has no run report at exit; the console gets the frame time every five seconds instead.
  double now = emscripten_get_now();
  if (webWindowStart_ == 0.0) webWindowStart_ = now;
  webWindow_.push_back(frameMs);
  if (now - webWindowStart_ >= 5000.0) {
    std::sort(webWindow_.begin(), webWindow_.end());
    char line[160];
    std::snprintf(line, sizeof line, "frame time: median %.2f ms, p99 %.2f ms, %.1f frames a second",
                  webWindow_[webWindow_.size() / 2], webWindow_[webWindow_.size() * 99 / 100],
                  1000.0 * double(webWindow_.size()) / (now - webWindowStart_));
    engine::Log::info(line);
    webWindowStart_ = now;
    webWindow_.clear();
  }
#endif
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
    if (window.open({.device = options_.device, .visible = true})) return visibleWindow_ = true;
    engine::Log::info("no window (" + window.error() + "), running headless");
    if (!shot) return true;
  }
  if (window.open({.device = profile->name, .visible = false})) return true;
  std::fprintf(stderr, "cubeswarm: cannot render a screenshot: %s\n", window.error().c_str());
  return false;
}

void App::openDevices(engine::Engine& eng) {
  auto& audio = eng.system<engine::Audio>();
  // A recording is rendered at the frame time and repeats; a device would only pull it out of step.
  if (!options_.recordAudio.empty()) {
    audio.startRecording(options_.recordAudio);
    return;
  }
  engine::Window* window = eng.findSystem<engine::Window>();
  // Headless runs and screenshots are silent: no device is opened at all.
  if (options_.headless || !options_.screenshot.empty() || !window || !window->isOpen()) return;
  audio.openDevice();
#ifndef __EMSCRIPTEN__
  // The page vibrates through the browser itself; a gamepad's rumble is for the desktop.
  eng.system<engine::Device>().openHaptics();
#endif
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
  if (options_.autoplay) {
    tools.addComponent<Autoplay>();
    // The bot is held still with the game while an advert shows, so it cannot press close.
    eng.system<engine::Adverts>().settings.closeItself = true;
  }
  if (!options_.timeline.empty()) timelineRecorder_ = &tools.addComponent<TimelineRecorder>();
  if (options_.trace) {
    tools.addComponent<UiTrace>();
    recorder_->tracePlayerEvery = kTracePlayerEvery;
    recorder_->traceEnemies = true;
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
      {"adverts", MatchRecorder::adverts(eng)},
      {"draws", recorder_ ? recorder_->drawReport() : nlohmann::json::array()},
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
