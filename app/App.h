#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameHistogram.h"
#include "app/FrameLog.h"
#include "app/Options.h"
#include "app/TimelineRecorder.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace app {

class MatchRecorder;
class StopSignals;

/// Builds the engine and the scene from the options and runs the frame loop: a desktop window, or
/// headless (no window; with an offscreen GPU context only for a screenshot).
class App {
 public:
  explicit App(Options options) : options_(std::move(options)) {}
  /// The process exit code.
  int run();
  /// What --timeline drew: each match of the last run.
  const std::vector<TimelineRecorder::Match>& timeline() const { return timeline_; }

 private:
  /// The game from start to stop; the engine and its GPU context are gone when it returns.
  int runGame();
  /// Between frames: the --command until it has found its target, and the terminal's progress line.
  void afterFrame(engine::Engine& eng, double elapsed);
  /// The window, or the offscreen context a headless screenshot needs, and the screen. False when a
  /// screenshot was asked for and no GPU context can be made.
  bool openPlatform(engine::Engine& eng);
  /// The sound device and a gamepad's rumble for a windowed run, or the offline recording; nothing in a
  /// headless run.
  void openDevices(engine::Engine& eng);
  /// The game scene with the command line's scene values; a message when one of them is wrong.
  std::string buildScene(engine::Engine& eng);
  using Clock = std::chrono::steady_clock;
  /// What the frame loop carries from one frame to the next.
  struct Loop {
    engine::Window* window = nullptr;
    bool shot = false;
    bool realTime = false;
    double limit = 0.0;
    double elapsed = 0.0;
    int finished = 0;
    Clock::time_point last;
  };
  Loop startLoop(engine::Engine& eng);
  /// One frame of the loop; once the run is over, why it stopped, as the report names it.
  std::optional<std::string> step(engine::Engine& eng, const StopSignals& signals, Loop& state);
  /// After each frame: its CPU time.
  void recordFrame(double frameMs);
  /// The run report on standard output (the log goes to standard error).
  void printReport(engine::Engine& eng, double elapsed, const std::string& stopped);
  int saveScreenshot(engine::Engine& eng);

  Options options_;
  std::uint64_t seed_ = 0;
  /// Lives in the engine's scene; valid while the engine of runGame() exists.
  MatchRecorder* recorder_ = nullptr;
  TimelineRecorder* timelineRecorder_ = nullptr;
  std::vector<TimelineRecorder::Match> timeline_;
  bool visibleWindow_ = false;
  bool realTime_ = false;
  bool commandRan_ = false;
  /// Wall-clock seconds of the run and of the last progress line.
  double wallStart_ = 0, lastProgress_ = 0;
  /// CPU time of each frame (simulation and rendering, not the wait for the display).
  FrameHistogram frameMs_;
  FrameLog frameLog_;
  // --at-screen: set when that screen first opens; the game time at the end of that frame.
  bool screenOpened_ = false;
  std::optional<double> screenOrigin_;
  /// Resident memory after the first and the latest finished match (0 until then).
  double rssFirstMatchMb_ = 0.0;
  double rssLastMatchMb_ = 0.0;
  /// The browser's frame-time log: when its current window began, and that window's frames.
  double webWindowStart_ = 0.0;
  std::vector<double> webWindow_;
};

}  // namespace app
