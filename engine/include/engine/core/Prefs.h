#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

/// The persistent key-value store of integers (SQLite). setInt is held in memory until save(), which
/// writes every pending change in one transaction: what save() returned true for is on disk.
///
/// Only a file that is not a store of ours (not a database, corrupt, or a database that cannot hold our
/// table) is moved aside (never overwritten) and replaced by an empty store. A store that cannot be used
/// for now (locked, busy, unreadable, disk full) stays where it is: the values live in memory and every
/// save tries the file again.
class Prefs {
 public:
  /// While one lives, save() only notes that a save is wanted; when the outermost batch ends, the
  /// changes made under it go to the file in one transaction, so a kill or a crash in the middle
  /// leaves the file before the group or after it, never between. Main thread; batches nest.
  class Batch {
   public:
    explicit Batch(Prefs& prefs) : prefs_(prefs) { ++prefs_.batchDepth_; }
    ~Batch() {
      if (--prefs_.batchDepth_ == 0 && std::exchange(prefs_.saveWanted_, false)) prefs_.save();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Prefs& prefs_;
  };

  /// An empty path keeps every value in memory for the life of the store (saves report false).
  explicit Prefs(std::filesystem::path file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int getInt(const std::string& key, int defaultValue = 0) const;
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  /// False (and logged at error level) if the changes did not reach the file; they are kept for the
  /// next save. Inside a Batch nothing is written yet, and it returns false.
  bool save();

  /// The key's value is brought into [min, max] now and whenever the file is read again, with one log
  /// line when it moves; the corrected value is written with the next save.
  void keepInRange(const std::string& key, int min, int max);

  const std::filesystem::path& file() const { return file_; }
  /// Where a broken file was moved, if one was.
  const std::filesystem::path& movedAside() const { return movedAside_; }
  /// True while the values come from and go to the file.
  bool onDisk() const;

 private:
  struct Db;
  enum class State { Open, Unavailable, MemoryOnly };
  struct Loaded;

  void open();
  bool retryOpen();
  Loaded openDb();
  bool moveAside();
  void clampInto(const std::string& key);
  bool write();

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::unique_ptr<Db> db_;
  State state_ = State::MemoryOnly;
  std::map<std::string, int> values_;
  // Pending writes: a value, or none for a deleted key.
  std::map<std::string, std::optional<int>> pending_;
  std::map<std::string, std::pair<int, int>> ranges_;
  int batchDepth_ = 0;
  bool saveWanted_ = false;
};

}  // namespace engine
