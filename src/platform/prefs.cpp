/*
 * Keeps typed values in a map in memory and mirrors each write into a one-table SQLite file. Open
 * drives the start: OpenDb checks the file and prepares the insert statement, LoadAll fills the
 * map, and a failure leads on to a read-only load, a fresh file or plain memory. After that the
 * getters look at the map alone, while Write goes to the database first, when one is open, and
 * then to the map. A null db_ is what makes a store memory-only.
 */
#include "platform/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>

#include "platform/log.h"

namespace sg {
namespace {

namespace fs = std::filesystem;

// Marks a database file as ours, so a foreign SQLite file is not mistaken for saved progress.
constexpr int kApplicationId = 0x53574754;

// The message from sqlite3_exec belongs to the caller, so it is copied into err before
// sqlite3_free releases it.
bool Exec(sqlite3* db, const char* sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Takes the first column of the first row. A query without rows also succeeds and leaves out as it
// was, so callers set a starting value.
bool QueryInt(sqlite3* db, const char* sql, long long& out, std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db);
    return false;
  }
  int rc = sqlite3_step(st);
  bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (rc == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
  else if (!ok) err = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return ok;
}

std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Whether this process may change the file and make files beside it (-wal, -shm).
bool WritableHere(const std::string& path) {
  // A bare file name has an empty parent, which stands for the current directory. Making files in
  // a directory needs both write and search permission on it.
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  return ::access(path.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// The file as an SQLite URI that reads it read-only as it stands, without -wal or -shm.
constexpr std::string_view kAsItStands = "?immutable=1";
std::string AsItStands(const std::string& path) {
  std::string out = "file:";
  // These three characters have a meaning of their own in a URI, so they are escaped: "a#1.db"
  // becomes "file:a%231.db?immutable=1".
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else out += c;
  }
  return out + std::string(kAsItStands);
}
// The name itself carries the open mode, so OpenDb can tell from its path argument which flags to
// use.
bool IsAsItStands(std::string_view name) { return name.starts_with("file:") && name.ends_with(kAsItStands); }

// Logs a problem with one key only once per run, so a hot loop cannot flood the log.
void WarnOnce(std::string_view key, std::string_view what) {
  // The set is shared by all stores in the process. Its entries join key and message, so a second
  // kind of problem with the same key is still logged.
  static std::set<std::string, std::less<>> seen;
  std::string id = std::string(key) + "|" + std::string(what);
  if (seen.insert(id).second) log::Error("saved progress: key \"{}\": {}", key, what);
}

}  // namespace

std::unique_ptr<Prefs> Prefs::InMemory() {
  std::unique_ptr<Prefs> p(new Prefs());
  p->state_ = State::MemoryOnly;
  return p;
}

std::unique_ptr<Prefs> Prefs::Open(const std::string& path) {
  std::unique_ptr<Prefs> p(new Prefs());
  p->path_ = path;
  std::error_code ec;
  // An empty file counts as absent, so filling it reports Created.
  bool existed = fs::exists(path, ec) && fs::file_size(path, ec) > 0;
  std::string err;
  if (p->OpenDb(path, err) && p->LoadAll(err)) {
    p->state_ = existed ? State::Opened : State::Created;
    return p;
  }
  if (!p->readOnly_ && existed && !WritableHere(path)) {
    // In a folder we may not write, SQLite cannot even read a write-ahead-log file normally;
    // read it as it stands instead of taking it for damaged.
    p->CloseDb();
    // This call returns false even when it works: the URI opens read-only, so OpenDb stops at its
    // read-only check with readOnly_ set and the connection open. The flag decides what follows,
    // and a file that fails an earlier check leaves it unset and is moved aside below.
    std::string ignored;
    p->OpenDb(AsItStands(path), ignored);
  }
  if (p->readOnly_) {
    // Keep what the player has earned: read it, and play on in memory.
    std::string ignored;
    // readOnly_ is set only after the identity and integrity checks have passed, so the rows can
    // be read. Closing the database afterwards makes later writes go to the map alone.
    p->LoadAll(ignored);
    p->CloseDb();
    log::Error("saved progress: {} is read-only; its progress is loaded but new progress lasts until the game exits",
               path);
    p->state_ = State::MemoryOnly;
    return p;
  }
  p->CloseDb();
  // LoadAll may have stored some rows before it failed; they must not mix with the defaults.
  p->cache_.clear();

  if (!existed && !fs::exists(path, ec)) {
    log::Error("saved progress: cannot create {} ({}); progress will last until the game exits", path, err);
    p->state_ = State::MemoryOnly;
    return p;
  }

  // Damaged or foreign: keep it aside, start afresh.
  std::string aside = path + ".damaged-" + Timestamp();
  fs::rename(path, aside, ec);
  if (ec) {
    log::Error("saved progress: {} is unreadable ({}) and cannot be moved aside ({}); playing from defaults in memory",
               path, err, ec.message());
    p->state_ = State::MemoryOnly;
    return p;
  }
  // The side files belong to the database by name. Left behind, an old -wal would sit beside the
  // new file created at the same path.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignore;
    if (fs::exists(path + suffix, ignore)) fs::rename(path + suffix, aside + suffix, ignore);
  }
  // Set before the second attempt, so the caller can learn where the old file went even if no new
  // store can be made.
  p->movedAside_ = aside;
  std::string err2;
  if (p->OpenDb(path, err2) && p->LoadAll(err2)) {
    log::Error("saved progress: {} was unreadable ({}); kept it as {} and started from defaults", path, err, aside);
    p->state_ = State::Recovered;
    return p;
  }
  p->CloseDb();
  p->cache_.clear();
  log::Error("saved progress: {} was unreadable ({}), kept as {}; a new store cannot be made ({}); progress will last "
             "until the game exits",
             path, err, aside, err2);
  p->state_ = State::MemoryOnly;
  return p;
}

// Checks identity, integrity and writability in that order before running any statement that
// changes the file. On failure db_ may still be open: Open either reads from it or calls CloseDb.
bool Prefs::OpenDb(const std::string& path, std::string& err) {
  int flags = IsAsItStands(path) ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // SQLite usually hands back a connection even when opening fails, which is where the message
  // comes from; it still has to be closed.
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    err = db_ ? sqlite3_errmsg(db_) : "cannot open";
    return false;
  }
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  long long appId = 0, tables = 0;
  if (!QueryInt(db_, "PRAGMA application_id", appId, err)) return false;
  if (!QueryInt(db_, "SELECT count(*) FROM sqlite_master", tables, err)) return false;
  // A new file has no tables yet, so it passes whatever its id and is marked further down.
  if (appId != kApplicationId && tables > 0) {
    err = "not a swarmgate save file";
    return false;
  }
  long long check = 0;
  sqlite3_stmt* qc = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &qc, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db_);
    return false;
  }
  // A sound file gives the single row "ok". Only the first row is read, and its text is copied
  // because finalizing the statement frees it.
  int rc = sqlite3_step(qc);
  std::string result = rc == SQLITE_ROW && sqlite3_column_text(qc, 0)
                           ? reinterpret_cast<const char*>(sqlite3_column_text(qc, 0))
                           : std::string(sqlite3_errmsg(db_));
  sqlite3_finalize(qc);
  (void)check;
  if (result != "ok") {
    // SQLite's report runs over several lines; the log gets one.
    for (char& c : result)
      if (c == '\n') c = ' ';
    err = "integrity check failed: " + result;
    return false;
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    readOnly_ = true;
    err = "the file is read-only";
    return false;
  }
  if (!Exec(db_, "PRAGMA journal_mode=WAL", err)) return false;
  // NORMAL in WAL mode keeps every committed write across a crash of the process.
  if (!Exec(db_, "PRAGMA synchronous=NORMAL", err)) return false;
  if (appId != kApplicationId &&
      !Exec(db_, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), err))
    return false;
  // The value column has no declared type, so SQLite keeps integers, floats and text as they were
  // bound.
  if (!Exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
            err))
    return false;
  if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         -1, &upsert_, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// Copies the rows into the map as it goes. After a failure the rows read so far remain there,
// which the read-only path in Open relies on to save what it can.
bool Prefs::LoadAll(std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    std::string key = reinterpret_cast<const char*>(k);
    int type = sqlite3_column_int(st, 1);
    int stored = sqlite3_column_type(st, 2);
    // The type column and the way SQLite stored the value must agree; a mismatch is logged and the
    // key stays absent.
    if (type == kInt && stored == SQLITE_INTEGER) {
      long long v = sqlite3_column_int64(st, 2);
      // For example, 3000000000 becomes 2147483647. The row in the file keeps its number until the
      // key is next written.
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        WarnOnce(key, "integer out of range in the save file; using the nearest valid value");
        v = v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
      }
      cache_[key] = static_cast<int>(v);
    } else if (type == kFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      double d = sqlite3_column_double(st, 2);
      if (!std::isfinite(d)) {
        WarnOnce(key, "float is not finite in the save file; ignored");
        continue;
      }
      cache_[key] = static_cast<float>(d);
    } else if (type == kString && stored == SQLITE_TEXT) {
      cache_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    } else {
      WarnOnce(key, "value of the wrong type in the save file; ignored");
    }
  }
  sqlite3_finalize(st);
  // The loop ends on any code other than a row, and just SQLITE_DONE means the table was read to
  // its end.
  if (rc != SQLITE_DONE) {
    err = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// The statement goes first, since sqlite3_close refuses while one is still open. Clearing both
// pointers makes a second call, such as the destructor's, do nothing.
void Prefs::CloseDb() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Prefs::~Prefs() { CloseDb(); }

// Types are not converted: a key stored as a float gives the default here, with a warning.
int Prefs::GetInt(std::string_view key, int def) const {
  auto it = cache_.find(std::string(key));
  if (it == cache_.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  WarnOnce(key, "read as an integer but stored as another type; using the default");
  return def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
  auto it = cache_.find(std::string(key));
  if (it == cache_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  WarnOnce(key, "read as a float but stored as another type; using the default");
  return def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
  auto it = cache_.find(std::string(key));
  if (it == cache_.end()) return std::string(def);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  WarnOnce(key, "read as a string but stored as another type; using the default");
  return std::string(def);
}

bool Prefs::HasKey(std::string_view key) const { return cache_.count(std::string(key)) > 0; }

// The default is clamped too: an absent key with default 12 and range [0, 10] gives 10 and a
// warning. The stored value is not changed.
int Prefs::GetIntClamped(std::string_view key, int def, int lo, int hi) const {
  int v = GetInt(key, def);
  if (v < lo || v > hi) {
    int c = v < lo ? lo : hi;
    WarnOnce(key, "value " + std::to_string(v) + " is outside [" + std::to_string(lo) + ", " + std::to_string(hi) +
                      "]; using " + std::to_string(c));
    return c;
  }
  return v;
}

void Prefs::SetInt(std::string_view key, int value) { Write(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Write(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }

void Prefs::Write(std::string_view key, Value v) {
  std::string k(key);
  auto it = cache_.find(k);
  if (it != cache_.end() && it->second.index() != v.index())
    WarnOnce(key, "written with a different type than before");
  // Counts calls, including those that reach memory alone or fail on disk.
  ++writes_;
  if (db_ && upsert_) {
    sqlite3_bind_text(upsert_, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    // The variant's index doubles as the stored type, so the order of Value must match the Type
    // enum that LoadAll compares with.
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(upsert_, 3, *i);
    else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(upsert_);
    // The statement is reused for the next write and must be reset before its parameters can be
    // bound again.
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) {
      // Logged on the first failure of a streak; a later success clears the flag, so a new streak
      // is reported again.
      if (!writeFailed_) log::Error("saved progress: cannot write {} ({}); keeping progress in memory", path_, sqlite3_errmsg(db_));
      writeFailed_ = true;
    } else if (writeFailed_) {
      log::Info("saved progress: writing to {} works again", path_);
      writeFailed_ = false;
    }
  }
  // Done even when the database write failed, so the next read still returns the new value.
  cache_[std::move(k)] = std::move(v);
}

}  // namespace sg
