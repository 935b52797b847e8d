#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool quiet = false;
  std::vector<LogCapture*> captures;
};

LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::info(std::string_view text) {
  write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
  write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const char* tag = level == LogLevel::Error ? "[error] " : "[info] ";
  if (!s.quiet) {
#ifdef __EMSCRIPTEN__
    // The browser console shows standard output as log lines and standard error as errors.
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
#else
    std::FILE* out = stderr;
#endif
    std::fprintf(out, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << tag << text << '\n';
    s.file.flush();
  }
  for (LogCapture* c : s.captures) {
    std::lock_guard clock(c->mutex_);
    c->lines_.push_back({level, std::string(text)});
  }
}

void Log::setFile(const std::filesystem::path& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  s.file.open(path, std::ios::app);
}

void Log::setQuiet(bool quiet) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.quiet = quiet;
}

LogCapture::LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase(s.captures, this);
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::contains(std::string_view text) const {
  return count(text) > 0;
}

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
