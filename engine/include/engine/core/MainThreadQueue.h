#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// Work handed to the main thread by other threads (the outside services' worker threads). The engine
/// drains it once a frame, right after input, so every handler runs on the main thread at one known
/// point of the frame. The engine's only lock.
class MainThreadQueue {
 public:
  /// Any thread.
  void post(std::function<void()> work);
  /// Main thread: runs what was posted before the call, in posting order. Work posted while it runs
  /// waits for the next drain, so a handler that posts cannot keep the frame from ending.
  void drain();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine
