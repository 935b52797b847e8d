/*
 * Sends each line to the console, an optional file and any open captures, under one mutex that
 * also guards the settings. The file is kept within a size limit by moving it aside and starting
 * afresh.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::ofstream file;
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::uintmax_t maxBytes = Log::kDefaultMaxFileBytes;
  bool quiet = false;
  bool debug = false;
  std::vector<LogCapture*> captures;
};

// Built on first use, so logging works during static initialisation as well.
LogState& state() {
  static LogState s;
  return s;
}

// One previous file is enough to read what led up to a problem; more would only fill the device.
void rotate(LogState& s) {
  s.file.close();
  auto previous = s.path;
  previous += ".1";
  std::error_code ec;
  // Replaces an earlier previous file. If the rename fails, the truncating open below still
  // empties the current one.
  std::filesystem::rename(s.path, previous, ec);
  s.file.open(s.path, std::ios::trunc);
  s.size = 0;
}
}  // namespace

void Log::debug(std::string_view text) {
  write(LogLevel::Debug, text);
}
void Log::info(std::string_view text) {
  write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const char* tag = level == LogLevel::Error ? "[error] " : level == LogLevel::Debug ? "[debug] " : "[info] ";
  bool shown = level != LogLevel::Debug || s.debug;
  if (shown && !s.quiet) {
#ifdef __EMSCRIPTEN__
    // The browser console shows standard output as log lines and standard error as errors.
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
#else
    std::FILE* out = stderr;
#endif
    // The length is passed because a string_view need not end in a null.
    std::fprintf(out, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  if (shown && s.file.is_open()) {
    std::uintmax_t length = std::char_traits<char>::length(tag) + text.size() + 1;
    // With a limit of 100 and 90 written, a line of 20 rotates first. An empty file takes a line
    // of any length, as rotating would gain nothing.
    if (s.size > 0 && s.size + length > s.maxBytes) rotate(s);
    s.file << tag << text << '\n';
    s.file.flush();
    s.size += length;
  }
  // Captures get every line, including debug lines that are not shown and those written while
  // quiet.
  for (LogCapture* c : s.captures) {
    std::lock_guard clock(c->mutex_);
    c->lines_.push_back({level, std::string(text)});
  }
}

void Log::setFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  s.path = path;
  s.maxBytes = maxBytes;
  s.size = 0;
  // An empty path turns file logging off.
  if (path.empty()) return;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  s.file.open(path, std::ios::app);
  // The file is appended to, so what it already holds counts towards the limit.
  auto size = std::filesystem::file_size(path, ec);
  s.size = ec ? 0 : size;
}

void Log::setQuiet(bool quiet) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Silences the console only.
  s.quiet = quiet;
}

void Log::setDebug(bool shown) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.debug = shown;
}

LogCapture::LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Write holds the same mutex while it fills captures, so none is left half used when it goes.
  std::erase(s.captures, this);
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::contains(std::string_view text) const {
  return count(text) > 0;
}

// Counts matching lines, not occurrences: two matches in one line count once.
int LogCapture::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
