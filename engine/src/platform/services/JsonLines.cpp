/*
 * Appends records to a file as one JSON object per line and reads such files back. The file is
 * opened by the first append, not by the constructor, and stays open until destruction. A line
 * that was cut short spoils only itself: open ends it before new records follow, and read skips
 * what does not parse.
 */
#include "engine/platform/services/JsonLines.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

JsonLines::~JsonLines() {
  if (file_) std::fclose(file_);
}

bool JsonLines::open() {
  if (file_) return true;
  // A failed open is final for this object: the error is logged once and later appends return
  // false quietly.
  if (failed_) return false;
  std::error_code ec;
  // The error code only keeps this from throwing; a missing directory shows up as a failed fopen
  // below.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  // A line torn by an earlier kill has no end; without one the first new record would join it and be
  // lost with it.
  bool endsTorn = false;
  if (std::FILE* in = std::fopen(path_.c_str(), "rb")) {
    // In an empty file the seek to one byte before the end fails, so it does not count as torn.
    if (std::fseek(in, -1, SEEK_END) == 0) endsTorn = std::fgetc(in) != '\n';
    std::fclose(in);
  }
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    failed_ = true;
    Log::error("cannot write " + path_.string() + ": records are not kept");
    return false;
  }
  if (endsTorn) std::fputc('\n', file_);
  return true;
}

bool JsonLines::append(const nlohmann::ordered_json& record) {
  if (!open()) return false;
  std::string line = record.dump() + "\n";
  // Flushing after each record hands it to the system at once, so a process killed later does not
  // lose it.
  bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
  if (!ok) Log::error("cannot write " + path_.string() + ": a record is lost");
  return ok;
}

std::string JsonLines::timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // Only the part below a second is kept: 1234567 ms gives 567.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return buf;
}

std::vector<nlohmann::json> JsonLines::read(const std::filesystem::path& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // With exceptions off, bad text gives a discarded value, which is not an object and so is
    // skipped.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object()) out.push_back(std::move(record));
  }
  return out;
}

}  // namespace engine
