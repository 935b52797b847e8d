#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class JsonLines;

/// The analytics layer: events with one string parameter. The local back end appends each event to
/// analytics.jsonl in the data directory, one JSON object a line: {"time", "event", "parameter", "value"}.
class Analytics : public System {
 public:
  /// The layer's own predefined event for the end of a level, and its parameter naming the level.
  static constexpr const char* kEventLevelEnd = "level_end";
  static constexpr const char* kParameterLevelName = "level_name";

  struct Event {
    std::string name;
    std::string parameter;
    std::string value;
    bool operator==(const Event&) const = default;
  };

  explicit Analytics(Engine& engine);
  ~Analytics() override;

  void logEvent(const std::string& name, const std::string& parameter, const std::string& value);
  /// Every event sent since start, in order (diagnostics and tests).
  const std::vector<Event>& sent() const { return sent_; }

 private:
  std::unique_ptr<JsonLines> records_;
  std::vector<Event> sent_;
};

}  // namespace engine
