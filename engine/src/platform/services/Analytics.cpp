/*
 * Keeps each logged event twice, in the in-memory list sent_ and as one time-stamped JSON line
 * appended to analytics.jsonl in the engine's data directory; append's result is ignored.
 */
#include "engine/platform/services/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/platform/services/JsonLines.h"

namespace engine {

Analytics::Analytics(Engine& engine)
    : System(engine), records_(std::make_unique<JsonLines>(engine.dataDir() / "analytics.jsonl")) {}

Analytics::~Analytics() = default;

void Analytics::logEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  sent_.push_back({name, parameter, value});
  records_->append(
      {{"time", JsonLines::timestamp()}, {"event", name}, {"parameter", parameter}, {"value", value}});
}

}  // namespace engine
