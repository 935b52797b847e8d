#include "ui/UiStructure.h"

#include <atomic>

namespace engine {

namespace {
// Engines on other threads (tests, tools) share it: a change there only costs a recount here.
std::atomic<std::uint64_t> uiStructureCount{1};
}  // namespace

std::uint64_t UiStructure::epoch() {
  return uiStructureCount.load(std::memory_order_relaxed);
}

void UiStructure::changed() {
  uiStructureCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
