#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

/// The persistent key-value store of integers (SQLite). setInt is held in memory until save(), which
/// writes every pending change in one transaction: what save() returned is on disk.
/// A file that cannot be opened or is not a valid store is logged, moved aside (never overwritten)
/// and replaced by an empty store.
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

  explicit Prefs(std::filesystem::path file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int getInt(const std::string& key, int defaultValue = 0) const;
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  /// False (and logged) if the write failed; the pending changes are kept for the next save.
  /// Inside a Batch nothing is written yet, and it returns false.
  bool save();

  const std::filesystem::path& file() const { return file_; }
  /// Where a broken file was moved, if one was.
  const std::filesystem::path& movedAside() const { return movedAside_; }

 private:
  struct Db;
  bool openDb();
  void moveAside();

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::unique_ptr<Db> db_;
  std::map<std::string, int> values_;
  // Pending writes: a value, or none for a deleted key.
  std::map<std::string, std::unique_ptr<int>> pending_;
  int batchDepth_ = 0;
  bool saveWanted_ = false;
};

}  // namespace engine
