/*
 * Forwards connect to the owning Attribution with this instance's key.
 */
#include "engine/platform/services/AttributionInstance.h"

#include "engine/platform/services/Attribution.h"

namespace engine {

void AttributionInstance::connect() {
  attribution_.connect(apiKey_);
}

}  // namespace engine
