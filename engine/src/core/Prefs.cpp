#include "engine/core/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

struct Prefs::Db {
  sqlite3* handle = nullptr;
  ~Db() {
    if (handle) sqlite3_close(handle);
  }
};

namespace {
bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  Log::error(std::string("prefs: ") + sql + ": " + (err ? err : "unknown error"));
  sqlite3_free(err);
  return false;
}
}  // namespace

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (!openDb()) {
    moveAside();
    if (!openDb()) Log::error("prefs: cannot create " + file_.string() + "; progress is kept in memory only");
  }
}

Prefs::~Prefs() = default;

bool Prefs::openDb() {
  db_ = std::make_unique<Db>();
  if (sqlite3_open_v2(file_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Log::error("prefs: cannot open " + file_.string() + ": " + sqlite3_errmsg(db_->handle));
    db_.reset();
    return false;
  }
  sqlite3_busy_timeout(db_->handle, 2000);
  // A rollback journal with full syncs: a committed save survives a kill or a power cut.
  if (!exec(db_->handle, "PRAGMA synchronous=FULL;") ||
      !exec(db_->handle, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);")) {
    db_.reset();
    return false;
  }
  values_.clear();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_->handle, "SELECT key, value FROM prefs;", -1, &stmt, nullptr) != SQLITE_OK) {
    Log::error(std::string("prefs: cannot read ") + file_.string() + ": " + sqlite3_errmsg(db_->handle));
    db_.reset();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    values_[key ? key : ""] = sqlite3_column_int(stmt, 1);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    Log::error(std::string("prefs: cannot read ") + file_.string() + ": " + sqlite3_errmsg(db_->handle));
    values_.clear();
    db_.reset();
    return false;
  }
  return true;
}

void Prefs::moveAside() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::filesystem::path target;
  for (int n = 0;; ++n) {
    target = file_;
    target += ".broken-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!std::filesystem::exists(target, ec)) break;
  }
  std::filesystem::rename(file_, target, ec);
  if (ec) {
    Log::error("prefs: cannot move " + file_.string() + " aside: " + ec.message());
    return;
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    auto side = file_;
    side += suffix;
    auto sideTarget = target;
    sideTarget += suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideTarget, ec);
  }
  movedAside_ = target;
  Log::error("prefs: " + file_.string() + " is not a valid store; moved to " + target.string() +
             " and starting empty");
}

int Prefs::getInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Prefs::setInt(const std::string& key, int value) {
  values_[key] = value;
  pending_[key] = std::make_unique<int>(value);
}

bool Prefs::hasKey(const std::string& key) const { return values_.contains(key); }

void Prefs::deleteKey(const std::string& key) {
  values_.erase(key);
  pending_[key] = nullptr;
}

bool Prefs::save() {
  if (batchDepth_ > 0) {
    saveWanted_ = true;
    return false;
  }
  if (pending_.empty()) return true;
  if (!db_) return false;
  sqlite3* db = db_->handle;
  if (!exec(db, "BEGIN IMMEDIATE;")) return false;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                               -1, &upsert, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1;", -1, &remove, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    sqlite3_stmt* stmt = it->second ? upsert : remove;
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, it->first.c_str(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
    if (it->second) sqlite3_bind_int(stmt, 2, *it->second);
    ok = sqlite3_step(stmt) == SQLITE_DONE;
  }
  if (!ok) Log::error(std::string("prefs: save failed: ") + sqlite3_errmsg(db));
  sqlite3_finalize(upsert);
  sqlite3_finalize(remove);
  if (ok && exec(db, "COMMIT;")) {
    pending_.clear();
    return true;
  }
  exec(db, "ROLLBACK;");
  return false;
}

}  // namespace engine
