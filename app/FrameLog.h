#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
struct FramePhases;
}

namespace app {

/// --frame-log: one CSV line a frame with its wall-clock and CPU time, the time of each engine phase
/// and the objects it made and removed, to find the frames that make a run's slowest percentile.
class FrameLog {
 public:
  FrameLog() = default;
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  /// Empty on success, else why the file cannot be written.
  std::string open(const std::string& file);
  bool isOpen() const { return file_ != nullptr; }
  /// The calling thread's CPU time so far, in milliseconds.
  static double threadCpuMs();
  void add(std::int64_t frame, double gameSeconds, double wallMs, double cpuMs,
           const engine::FramePhases& phases);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace app
