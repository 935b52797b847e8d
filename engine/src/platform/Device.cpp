#include "engine/platform/Device.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void Device::vibrate(std::int64_t milliseconds) {
  vibrations_.push_back(milliseconds);
  Log::debug("vibrate " + std::to_string(milliseconds) + " ms");
}

}  // namespace engine
