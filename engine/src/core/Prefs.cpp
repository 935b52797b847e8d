/*
 * Keeps integer settings in memory and mirrors them to a small SQLite database. Reads are answered
 * from values_ alone; a change goes to values_ and to pending_, and reaches the file only when
 * save() writes everything pending in one transaction. Opening checks the file thoroughly before
 * trusting its rows: a file that is no valid store is renamed out of the way and replaced, while
 * one that cannot be used at the moment is left alone and tried again by a later save. state_
 * records which of these cases holds and decides what save() may do.
 */
#include "engine/core/Prefs.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Long enough for another reader's short transaction, short enough that a save held up by a stuck
// process costs one visible hitch, not a frozen game.
constexpr int kBusyTimeoutMs = 1000;

// Held in 64 bits so that a stored value is compared at full width before it is narrowed to int.
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

enum class Outcome { Ok, Foreign, Unavailable };

// Only these say the file itself is not a store; every other failure (busy, locked, full, no
// permission, I/O) is about the moment, and the file must be kept for a later try.
Outcome classify(int rc) {
  // Extended result codes carry the primary code in their low byte: 267, a kind of corruption,
  // masks to 11, which is SQLITE_CORRUPT.
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return Outcome::Foreign;
    default:
      return Outcome::Unavailable;
  }
}

// Owns one prepared statement and finalises it on scope exit, which is harmless when preparing
// failed and stmt stayed null. rc holds the result of the latest prepare or step, so after a row
// loop it tells a finished read from a broken one.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc == SQLITE_OK; }
  int step() { return rc = sqlite3_step(stmt); }
  std::string text(int col) const {
    auto t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    // SQLite gives a null pointer for a NULL column, and std::string must not be built from that.
    return t ? t : "";
  }
};
}  // namespace

struct Prefs::Db {
  sqlite3* handle = nullptr;
  // A failure found while a statement is still open drops the connection before the statement is
  // finalised; a plain close would refuse then and leave the connection and its file open for good.
  ~Db() {
    if (handle) sqlite3_close_v2(handle);
  }
};

// What one attempt at opening produced. The values stay 64 bits wide, as SQLite stores them, until
// open() narrows them.
struct Prefs::Loaded {
  Outcome outcome = Outcome::Ok;
  std::string reason;
  std::map<std::string, std::int64_t> values;
};

// With an empty path no file is touched. A failure to create the directory is not reported here,
// because opening the database then fails and gives the reason.
Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  open();
}

// Does not save: changes still pending are dropped with the object.
Prefs::~Prefs() = default;

bool Prefs::onDisk() const {
  return state_ == State::Open;
}

// Makes at most two attempts. A foreign file is moved aside and the second attempt creates a new
// one in its place; if the move fails, the store counts as unavailable so that the file is not
// overwritten.
void Prefs::open() {
  Loaded loaded = openDb();
  if (loaded.outcome == Outcome::Foreign) {
    Log::error("prefs: " + file_.string() + " is not a valid store (" + loaded.reason + ")");
    loaded = moveAside() ? openDb() : Loaded{Outcome::Unavailable, "it cannot be moved aside", {}};
  }
  if (loaded.outcome != Outcome::Ok) {
    db_.reset();
    state_ = State::Unavailable;
    Log::error("prefs: cannot use " + file_.string() + " (" + loaded.reason +
               "); it is kept as it is, and progress is held in memory until a save can reach it");
    return;
  }
  state_ = State::Open;
  for (auto& [key, value] : loaded.values) {
    // For example, 3000000000 is read as 2147483647. The corrected value is also queued, so the
    // next save brings the file in line with memory.
    if (value < kIntMin || value > kIntMax) {
      int fixed = static_cast<int>(value < kIntMin ? kIntMin : kIntMax);
      Log::info("prefs: " + key + " = " + std::to_string(value) + " does not fit 32 bits; read as " +
                std::to_string(fixed));
      pending_[key] = fixed;
      value = fixed;
    }
    values_[key] = static_cast<int>(value);
  }
  for (const auto& [key, range] : ranges_) clampInto(key);
}

// Called by save() when the file could not be used earlier. The session's values are set aside
// first because open() fills values_ from the file, and whatever is found there decides whether
// the session may be written.
bool Prefs::retryOpen() {
  std::map<std::string, int> session = std::move(values_);
  values_.clear();
  open();
  if (state_ == State::Unavailable) {
    values_ = std::move(session);
    return false;
  }
  if (!values_.empty()) {
    // The session started from defaults, not from these values: writing over them would lose the
    // stored progress, and adding to them would count twice. Leave the file alone.
    Log::error("prefs: " + file_.string() +
               " can be read again but holds progress this session did not start from; it is left as it is "
               "and this session's progress stays in memory");
    db_.reset();
    // save() makes no further attempt from this state: it returns false as long as changes are
    // pending.
    state_ = State::MemoryOnly;
    values_ = std::move(session);
    return false;
  }
  values_ = std::move(session);
  // The file turned out to be empty, so the whole session has to be written, not just the latest
  // changes, and queued deletions have nothing to remove.
  pending_.clear();
  for (const auto& [key, value] : values_) pending_[key] = value;
  return true;
}

// Opens the file and lets it through only after the integrity, the schema, the key column and the
// type of each row have been checked. On failure db_ is empty again and no partial values are
// returned.
Prefs::Loaded Prefs::openDb() {
  db_ = std::make_unique<Db>();
  Loaded out;
  // The message arrives as a std::string copied from the connection, so it outlives the reset of
  // db_ below.
  auto fail = [&](int rc, const std::string& why) {
    out.outcome = classify(rc);
    out.reason = why.empty() ? std::string(sqlite3_errstr(rc)) : why;
    out.values.clear();
    db_.reset();
    return out;
  };
  // Borrows the "not a database" code so that classify() answers Foreign for files SQLite itself
  // can read.
  auto foreign = [&](const std::string& why) { return fail(SQLITE_NOTADB, why); };
  int rc = sqlite3_open_v2(file_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite normally hands back a connection even when opening fails, to carry the message. Without
  // one, fail() falls back to the generic text for the code.
  if (rc != SQLITE_OK) return fail(rc, db_->handle ? sqlite3_errmsg(db_->handle) : "");
  sqlite3* db = db_->handle;
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // A rollback journal with full syncs: a committed save survives a kill or a power cut.
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc, sqlite3_errmsg(db));

  {
    // A healthy database answers with the single row "ok"; otherwise the first row describes the
    // damage.
    Statement check(db, "PRAGMA quick_check;");
    if (!check.ok()) return fail(check.rc, sqlite3_errmsg(db));
    if (check.step() != SQLITE_ROW) return fail(check.rc, sqlite3_errmsg(db));
    if (check.text(0) != "ok") return fail(SQLITE_CORRUPT, "corrupt: " + check.text(0));
  }

  // kind is the type of the schema entry called 'prefs', empty if there is none. A new file has no
  // entries at all, which leads to the table being created below.
  std::string kind;
  int others = 0;
  {
    Statement schema(db, "SELECT name, type FROM sqlite_master WHERE name NOT LIKE 'sqlite_%';");
    if (!schema.ok()) return fail(schema.rc, sqlite3_errmsg(db));
    while (schema.step() == SQLITE_ROW) {
      if (schema.text(0) == "prefs")
        kind = schema.text(1);
      else if (schema.text(1) == "table" || schema.text(1) == "view")
        ++others;
    }
    // Without this check, a listing cut short by an error could pass for an empty database.
    if (schema.rc != SQLITE_DONE) return fail(schema.rc, sqlite3_errmsg(db));
  }
  if (kind.empty()) {
    // Some other program's database: adding our table to it would mix its data with ours.
    if (others > 0) return foreign("a database of something else");
    if ((rc = sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);", nullptr,
                           nullptr, nullptr)) != SQLITE_OK)
      return fail(rc, sqlite3_errmsg(db));
    return out;
  }
  if (kind != "table") return foreign("'prefs' is a " + kind + ", not a table");

  {
    // In table_info, column 1 is the name and column 5 the position within the primary key,
    // counted from 1, with 0 for columns outside it. A key made of 'key' and a second column
    // therefore sets otherPrimary.
    bool keyIsPrimary = false, hasValue = false, otherPrimary = false;
    Statement columns(db, "PRAGMA table_info(prefs);");
    if (!columns.ok()) return fail(columns.rc, sqlite3_errmsg(db));
    while (columns.step() == SQLITE_ROW) {
      std::string name = columns.text(1);
      bool primary = sqlite3_column_int(columns.stmt, 5) != 0;
      if (name == "key") keyIsPrimary = primary;
      if (name == "value") hasValue = true;
      if (primary && name != "key") otherPrimary = true;
    }
    if (columns.rc != SQLITE_DONE) return fail(columns.rc, sqlite3_errmsg(db));
    // A save is an upsert on the key, which needs the key to be the one primary key.
    if (!keyIsPrimary || otherPrimary || !hasValue) return foreign("'prefs' is not keyed by 'key' alone");
  }

  Statement rows(db, "SELECT key, value FROM prefs;");
  if (!rows.ok()) return fail(rows.rc, sqlite3_errmsg(db));
  while (rows.step() == SQLITE_ROW) {
    // A declared column type does not stop SQLite from storing other types, so each row is
    // checked.
    if (sqlite3_column_type(rows.stmt, 0) != SQLITE_TEXT ||
        sqlite3_column_type(rows.stmt, 1) != SQLITE_INTEGER)
      return foreign("'prefs' holds a value that is not an integer under a text key");
    out.values[rows.text(0)] = sqlite3_column_int64(rows.stmt, 1);
  }
  if (rows.rc != SQLITE_DONE) return fail(rows.rc, sqlite3_errmsg(db));
  return out;
}

// Renames the file, never deletes it. The connection has to be closed before its file is moved.
bool Prefs::moveAside() {
  db_.reset();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return true;
  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::filesystem::path target;
  // With a stamp of 500 the suffix is ".broken-500", then ".broken-500-1" and so on until a name
  // is free.
  for (int n = 0;; ++n) {
    target = file_;
    target += ".broken-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!std::filesystem::exists(target, ec)) break;
  }
  std::filesystem::rename(file_, target, ec);
  if (ec) {
    Log::error("prefs: cannot move " + file_.string() + " aside: " + ec.message());
    return false;
  }
  // These belong to the moved database. A journal left behind could be applied to the new file of
  // the same name, and the old one may need it to recover.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    auto side = file_;
    side += suffix;
    auto sideTarget = target;
    sideTarget += suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideTarget, ec);
  }
  movedAside_ = target;
  Log::error("prefs: moved " + file_.string() + " to " + target.string() + " and starting empty");
  return true;
}

// Applies to the value present now and to values loaded by a later open; setInt() does not consult
// the range.
void Prefs::keepInRange(const std::string& key, int min, int max) {
  ranges_[key] = {min, max};
  clampInto(key);
}

// Both bounds are inclusive: with 0..10, a value of 14 becomes 10 and is queued for saving, while
// 10 is left alone. A key without a range or a value is ignored.
void Prefs::clampInto(const std::string& key) {
  auto range = ranges_.find(key);
  auto it = values_.find(key);
  if (range == ranges_.end() || it == values_.end()) return;
  auto [min, max] = range->second;
  if (it->second >= min && it->second <= max) return;
  int fixed = it->second < min ? min : max;
  Log::info("prefs: " + key + " = " + std::to_string(it->second) + " is outside " + std::to_string(min) +
            ".." + std::to_string(max) + "; set to " + std::to_string(fixed));
  it->second = fixed;
  pending_[key] = fixed;
}

int Prefs::getInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Prefs::setInt(const std::string& key, int value) {
  values_[key] = value;
  pending_[key] = value;
}

bool Prefs::hasKey(const std::string& key) const {
  return values_.contains(key);
}

void Prefs::deleteKey(const std::string& key) {
  values_.erase(key);
  // An empty optional marks a deletion. There is one entry per key, so a later setInt() replaces
  // the mark and the last call wins.
  pending_[key] = std::nullopt;
}

// Inside a batch it only notes that a save is wanted, and false then means "not written yet". With
// nothing pending it reports success whatever the state.
bool Prefs::save() {
  if (batchDepth_ > 0) {
    saveWanted_ = true;
    return false;
  }
  if (pending_.empty()) return true;
  if (state_ == State::MemoryOnly) return false;
  if (state_ == State::Unavailable && !retryOpen()) return false;
  return write();
}

bool Prefs::write() {
  sqlite3* db = db_->handle;
  std::string failure;
  // Keeps the first failure only, since later ones would hide the cause. The call after a failed
  // COMMIT thus adds nothing if an earlier step already failed.
  auto note = [&](const char* step) {
    if (failure.empty()) failure = std::string(step) + ": " + sqlite3_errmsg(db);
  };
  // Takes the write lock at once, so another writer is waited for here, up to the busy timeout,
  // and not halfway through the changes.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    note("begin");
  } else {
    Statement upsert(db,
                     "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
    Statement remove(db, "DELETE FROM prefs WHERE key = ?1;");
    if (!upsert.ok() || !remove.ok()) note("prepare");
    for (auto it = pending_.begin(); failure.empty() && it != pending_.end(); ++it) {
      sqlite3_stmt* stmt = it->second ? upsert.stmt : remove.stmt;
      // A statement that has been stepped must be reset before it accepts new bindings.
      sqlite3_reset(stmt);
      sqlite3_bind_text(stmt, 1, it->first.c_str(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
      if (it->second) sqlite3_bind_int64(stmt, 2, *it->second);
      if (sqlite3_step(stmt) != SQLITE_DONE) note("write");
    }
  }
  if (failure.empty() && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) {
    // Cleared only after the commit. After a failure everything stays queued, and repeating an
    // upsert or a delete gives the same result.
    pending_.clear();
#ifdef __EMSCRIPTEN__
    // The file system is in memory; the page copies it to the browser's IndexedDB after each commit.
    EM_ASM({
      if (Module.persistData) Module.persistData();
    });
#endif
    return true;
  }
  note("commit");
  // Some failures (a full disk, an I/O error) have already rolled the transaction back.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
  Log::error("prefs: not saved (" + failure + "); the values are kept in memory for the next save");
  return false;
}

}  // namespace engine
