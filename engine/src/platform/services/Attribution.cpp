/*
 * Hands out one AttributionInstance per API key and records connections. An instance's connect
 * comes back to connect here, which checks the key's form, then stores the masked key and a reason
 * in connects_ and in attribution.jsonl.
 */
#include "engine/platform/services/Attribution.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/JsonLines.h"
#include "engine/platform/services/ServiceKeys.h"

namespace engine {

Attribution::Attribution(Engine& engine)
    : System(engine), records_(std::make_unique<JsonLines>(engine.dataDir() / "attribution.jsonl")) {}

Attribution::~Attribution() = default;

AttributionInstance& Attribution::sharedInstance(const std::string& apiKey) {
  // operator[] leaves an empty slot for a new key, so a null pointer marks its first use.
  auto& slot = instances_[apiKey];
  if (!slot) slot = std::make_unique<AttributionInstance>(*this, apiKey);
  return *slot;
}

void Attribution::connect(const std::string& apiKey) {
  std::string masked = ServiceKeys::mask(apiKey);
  if (!ServiceKeys::isAttributionApiKey(apiKey)) {
    Log::error("attribution: API key " + masked + " is not 32 upper-case letters and digits, not connected");
    return;
  }
  // Refused keys are not counted, and the list is shared by the keys: a second key's first connect
  // is a "resume".
  std::string reason = connects_.empty() ? "start" : "resume";
  connects_.push_back({masked, reason});
  records_->append({{"time", JsonLines::timestamp()}, {"key", masked}, {"reason", reason}});
  Log::info("attribution: connected (" + reason + ", key " + masked + ")");
}

}  // namespace engine
