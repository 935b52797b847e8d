#pragma once

namespace app {

/// While it lives, SIGTERM, SIGINT and SIGHUP do not end the process: they are noted, and the frame
/// loop stops at the end of its frame. The previous handlers come back when it goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// The signal that asked to stop, or 0.
  int received() const;
  static const char* name(int signal);
};

}  // namespace app
