#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Holds a data directory for this process while it lives: an advisory lock on DIR/cubeswarm.lock,
/// released by the system when the process ends in any way (a kill included).
class DataDirLock {
 public:
  explicit DataDirLock(const std::filesystem::path& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  bool held() const { return fd_ >= 0; }
  /// When not held: who holds it, or why it could not be taken.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace engine
