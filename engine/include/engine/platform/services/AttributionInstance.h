#pragma once

#include <string>

namespace engine {

class Attribution;

/// The attribution service for one API key, shared by everyone who asks for that key.
class AttributionInstance {
 public:
  AttributionInstance(Attribution& attribution, std::string apiKey)
      : attribution_(attribution), apiKey_(std::move(apiKey)) {}
  AttributionInstance(const AttributionInstance&) = delete;
  AttributionInstance& operator=(const AttributionInstance&) = delete;

  /// Reports that the app has started (the first connect of the process) or come back to the foreground
  /// (every later one).
  void connect();

 private:
  Attribution& attribution_;
  std::string apiKey_;
};

}  // namespace engine
