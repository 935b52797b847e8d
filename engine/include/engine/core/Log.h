#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

/// The platform log: UTF-8 lines to stderr and, once a file is set, appended to it. Thread-safe.
/// Debug lines (chatter that would drown a run's story, such as every haptic buzz) reach stderr and
/// the file only after setDebug(true); captures always see them.
class Log {
 public:
  static void debug(std::string_view text);
  static void info(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);
  /// Appends to this file from now on (the data directory's log). Once it would pass maxBytes it is
  /// renamed to path + ".1" (replacing the one before) and a fresh file is started. An empty path
  /// stops writing to a file.
  static void setFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kDefaultMaxFileBytes);
  static constexpr std::uintmax_t kDefaultMaxFileBytes = 4u << 20;
  static void setQuiet(bool quiet);
  static void setDebug(bool shown);
};

/// Records every line logged while it lives (tests). Nested captures each see every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  void clear();

 private:
  friend class Log;
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
