/*
 * Writes frame timings as a CSV table: open creates the file with its heading, add appends a row
 * per frame and the destructor closes it. Until open has succeeded, add returns at once, so a
 * caller need not ask first.
 */
#include "app/FrameLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/Engine.h"

namespace app {

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

std::string FrameLog::open(const std::string& file) {
  file_ = std::fopen(file.c_str(), "w");
  if (!file_) return std::strerror(errno);
  std::fputs(
      "frame,game_s,wall_ms,cpu_ms,input_ms,physics_ms,starts_ms,update_ms,streams_ms,routines_ms,tweens_ms,"
      "late_update_ms,destruction_ms,render_ms,created,removed\n",
      file_);
  return {};
}

double FrameLog::threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void FrameLog::add(std::int64_t frame, double gameSeconds, double wallMs, double cpuMs,
                   const engine::FramePhases& p) {
  if (!file_) return;
  // The order must match the heading written by open, 16 columns in both. A phase added here
  // without its heading would shift the columns after it.
  std::fprintf(file_, "%lld,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%llu,%llu\n",
               static_cast<long long>(frame), gameSeconds, wallMs, cpuMs, p.input, p.physics, p.starts,
               p.update, p.streams, p.routines, p.tweens, p.lateUpdate, p.destruction, p.render,
               static_cast<unsigned long long>(p.created), static_cast<unsigned long long>(p.removed));
}

}  // namespace app
