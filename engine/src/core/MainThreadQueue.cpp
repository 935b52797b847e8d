#include "engine/core/MainThreadQueue.h"

#include <utility>

#include "core/Guarded.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  // Each item is a handler of game code: one that throws loses only itself, not the rest of the batch.
  for (auto& work : batch) detail::guarded("a main-thread handler", work);
}

}  // namespace engine
