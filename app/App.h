#pragma once

#include "app/Options.h"

namespace app {

/// Builds the engine and the game scene from the options and runs the frame loop.
class App {
 public:
  explicit App(Options options) : options_(std::move(options)) {}
  /// The process exit code.
  int run();

 private:
  Options options_;
};

}  // namespace app
