#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/Options.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace app {

class MatchRecorder;

/// Builds the engine and the scene from the options and runs the frame loop: a desktop window, or
/// headless (no window; with an offscreen GPU context only for a screenshot).
class App {
 public:
  explicit App(Options options) : options_(std::move(options)) {}
  /// The process exit code.
  int run();

 private:
  using Clock = std::chrono::steady_clock;
  /// What one run's frame loop carries from frame to frame.
  struct Loop {
    engine::Window* window = nullptr;
    bool shot = false;
    bool realTime = false;
    double limit = 0.0;
    double elapsed = 0.0;
    Clock::time_point last;
  };

  /// One turn of the frame loop; false once the run is over.
  bool frame(engine::Engine& eng, Loop& loop);
  /// The window, or the offscreen context a headless screenshot needs, and the screen. False when a
  /// screenshot was asked for and no GPU context can be made.
  bool openPlatform(engine::Engine& eng);
  /// The game scene with the command line's scene values; a message when one of them is wrong.
  std::string buildScene(engine::Engine& eng);
  /// The run report on standard output (the log goes to standard error).
  void printReport(engine::Engine& eng, double elapsed);
  /// After each frame: the numbers a run report is made of.
  void recordFrame(engine::Engine& eng, double frameMs);
  int saveScreenshot(engine::Engine& eng);

  Options options_;
  /// Lives in the engine's scene; valid while the engine of run() exists.
  MatchRecorder* recorder_ = nullptr;
  /// CPU time of each frame (simulation and rendering, not the wait for the display).
  std::vector<double> frameMs_;
  /// The browser's frame-time log: when its current window began and its first frame.
  double webWindowStart_ = 0.0;
  std::size_t webWindowFirst_ = 0;
};

}  // namespace app
