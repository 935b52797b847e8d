#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Seconds as the help text and the logs print them: "0.001", "3600".
std::string secondsText(double s);

/// The command line. Parsing never exits; the caller prints the error and uses exit code 2.
struct Options {
  /// Unattended runs with --matches end at this much game time unless --seconds says otherwise.
  static constexpr double kMatchesTimeLimit = 3600.0;
  /// Unattended runs without --matches.
  static constexpr double kDefaultSeconds = 60.0;
  /// Frame times the physics can follow: it runs at most 8 steps of 0.02 s a frame.
  static constexpr float kMinDt = 0.001f;
  static constexpr float kMaxDt = 0.16f;

  bool help = false;
  bool headless = false;
  bool autoplay = false;
  bool verbose = false;  // debug lines in the log too
  /// Log lines for a script that drives the window: the buttons' places, the player's position.
  bool trace = false;
  std::optional<int> matches;
  std::optional<double> seconds;
  std::optional<std::uint64_t> seed;
  std::optional<float> dt;
  std::string dataDir;
  std::string device;
  std::string scene = "Main";
  std::vector<std::string> sets;  // Class.field=VALUE
  std::string screenshot;
  std::optional<double> screenshotAt;
  /// The screen from whose first opening --at counts (title, match, win, lose, skins); empty: the run's
  /// start.
  std::string atScreen;
  std::string report;       // "json" or empty
  std::string command;      // NAME or NAME@Object, checked against the editor commands
  std::string timeline;     // PNG file of the run's match charts
  std::string recordAudio;  // a WAV file, or empty
  std::string frameLog;     // a CSV file of every frame's time by phase, or empty

  /// Empty on success, else a message naming the bad argument.
  std::string parse(const std::vector<std::string>& args);
  static std::string usage();

  float frameTime() const { return dt.value_or(1.0f / 60.0f); }
  /// Game time after which an unattended run stops.
  double timeLimit() const;
  /// The --device names, comma-separated.
  static std::string deviceNames();

 private:
  /// The options that only mean something together with others.
  std::string checkCombinations() const;
};

}  // namespace app
