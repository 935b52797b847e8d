#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace app {

/// Writes down, for the timeline chart, how each match went: every team's size whenever one changes,
/// the walls' half-size, the moments of the player's kills and the end.
class TimelineRecorder : public engine::Component {
 public:
  struct Sample {
    float time = 0;
    /// The player's team, then each enemy team in creation order (as the run report lists them).
    std::vector<int> sizes;
    float wallHalfSize = 0;
  };
  struct Match {
    std::vector<std::string> names;
    std::vector<engine::Color> colors;
    /// A sample at the start, one at each change, and one at the end.
    std::vector<Sample> samples;
    std::vector<float> kills;
    float end = 0;
    std::string result = "unfinished";
  };

  void lateUpdate() override;
  /// Closes a match still running (the run stopped), as the run report does.
  void finishRun();
  const std::vector<Match>& matches() const { return matches_; }

 private:
  void begin();
  Sample sample() const;
  void finish(const char* result);

  std::vector<Match> matches_;
  bool running_ = false;
  int killsSeen_ = 0;
};

}  // namespace app
