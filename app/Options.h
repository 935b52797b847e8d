#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The command line. Parsing never exits; the caller prints the error and uses exit code 2.
struct Options {
  bool help = false;
  bool headless = false;
  bool autoplay = false;
  std::optional<int> matches;
  std::optional<double> seconds;
  std::optional<std::uint64_t> seed;
  float dt = 1.0f / 60.0f;
  std::string dataDir;
  std::string device;
  std::string scene = "Main";
  std::vector<std::string> sets;  // Class.field=VALUE
  std::string screenshot;
  std::optional<double> screenshotAt;
  /// The screen from whose first opening --at counts (title, match, win, lose, skins); empty: the run's
  /// start.
  std::string atScreen;
  std::string report;  // "json" or empty

  /// Empty on success, else a message naming the bad argument.
  std::string parse(const std::vector<std::string>& args);
  static std::string usage();
  /// The --device names, comma-separated.
  static std::string deviceNames();
};

}  // namespace app
