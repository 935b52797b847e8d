#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/platform/services/AttributionInstance.h"

namespace engine {

class JsonLines;

/// The install-attribution layer. The local back end appends each connect to attribution.jsonl in the
/// data directory, one JSON object a line: {"time", "key" (masked), "reason": "start" or "resume"}.
class Attribution : public System {
 public:
  struct Connect {
    std::string maskedKey;
    std::string reason;
    bool operator==(const Connect&) const = default;
  };

  explicit Attribution(Engine& engine);
  ~Attribution() override;

  /// The one instance for this key. A key of the wrong shape gets an instance that refuses to connect.
  AttributionInstance& sharedInstance(const std::string& apiKey);
  /// Every connect made since start, in order (diagnostics and tests).
  const std::vector<Connect>& connects() const { return connects_; }

 private:
  friend class AttributionInstance;
  void connect(const std::string& apiKey);

  std::unique_ptr<JsonLines> records_;
  std::map<std::string, std::unique_ptr<AttributionInstance>> instances_;
  std::vector<Connect> connects_;
};

}  // namespace engine
