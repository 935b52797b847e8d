#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/TimelineRecorder.h"
#include "engine/core/Math.h"

namespace app {

/// Draws the run's matches, one chart each, with the engine's own renderer on an offscreen frame and
/// saves them as one PNG: each team's size over time in its colour, the walls' half-size, the player's
/// kills, the end, axes and a legend.
class TimelineChart {
 public:
  struct Series {
    std::string name;
    engine::Color color;
    /// (match time, team size) at each change; the line holds each size until the next point.
    std::vector<engine::Vec2> points;
  };

  /// One series per team, the player's first: what a match's chart plots.
  static std::vector<Series> teamSeries(const TimelineRecorder::Match& match);
  /// Opens its own offscreen GPU context, so it must run while no other engine has one. Empty on
  /// success, else the reason.
  static std::string save(const std::vector<TimelineRecorder::Match>& matches,
                          const std::filesystem::path& file, const std::filesystem::path& dataDir);
};

}  // namespace app
