#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/FrameHistogram.h"
#include "app/Options.h"

namespace engine {
class Engine;
}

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

 private:
  /// The window, or the offscreen context a headless screenshot needs, and the screen. False when a
  /// screenshot was asked for and no GPU context can be made.
  bool openPlatform(engine::Engine& eng);
  /// The game scene with the command line's scene values; a message when one of them is wrong.
  std::string buildScene(engine::Engine& eng);
  /// Frames until the run is over; why it stopped, as the report names it.
  std::string loop(engine::Engine& eng, const StopSignals& signals, double& elapsed);
  /// The run report on standard output (the log goes to standard error).
  void printReport(engine::Engine& eng, double elapsed, const std::string& stopped);
  int saveScreenshot(engine::Engine& eng);

  Options options_;
  std::uint64_t seed_ = 0;
  /// Lives in the engine's scene; valid while the engine of run() exists.
  MatchRecorder* recorder_ = nullptr;
  /// CPU time of each frame (simulation and rendering, not the wait for the display).
  FrameHistogram frameMs_;
  // --at-screen: set when that screen first opens; the game time at the end of that frame.
  bool screenOpened_ = false;
  std::optional<double> screenOrigin_;
  /// Resident memory after the first and the latest finished match (0 until then).
  double rssFirstMatchMb_ = 0.0;
  double rssLastMatchMb_ = 0.0;
};

}  // namespace app
