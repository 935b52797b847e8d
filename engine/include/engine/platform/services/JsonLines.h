#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

namespace engine {

/// An append-only record file, one JSON object a line. Each line is flushed as it is written, so a
/// killed process loses at most the line it was writing.
class JsonLines {
 public:
  explicit JsonLines(std::filesystem::path path) : path_(std::move(path)) {}
  ~JsonLines();
  JsonLines(const JsonLines&) = delete;
  JsonLines& operator=(const JsonLines&) = delete;

  /// False, with an error line, when the file cannot be written.
  bool append(const nlohmann::ordered_json& record);
  const std::filesystem::path& path() const { return path_; }

  /// The wall-clock time for a record: UTC, ISO 8601 with milliseconds ("2026-01-31T12:00:00.250Z").
  static std::string timestamp();
  /// Every whole record of a file; a line cut short by a kill, or otherwise unreadable, is left out.
  static std::vector<nlohmann::json> read(const std::filesystem::path& path);

 private:
  bool open();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace engine
