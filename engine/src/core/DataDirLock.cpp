/*
 * Keeps an exclusive flock on a file in the data directory for as long as the object lives, so
 * that a second process finds the directory taken. A failed open or lock is reported through
 * error_, and fd_ is set only once the lock is held.
 */
#include "engine/core/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto file = dir / "cubeswarm.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before pread, which may overwrite errno.
    int err = errno;
    char pid[32] = {};
    ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    error_ = err == EWOULDBLOCK
                 ? "in use by another process" + (holder.empty() ? "" : " (pid " + holder + ")")
                 : "cannot lock " + file.string() + ": " + std::strerror(err);
    ::close(fd);
    return;
  }
  // The pid only names the holder in another process's message; the lock is what counts.
  std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first: writing 87 over 4321 would otherwise leave a stray 1 on a second line.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  fd_ = fd;
}

DataDirLock::~DataDirLock() {
  // Closing the descriptor gives up the lock; the file itself stays.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
