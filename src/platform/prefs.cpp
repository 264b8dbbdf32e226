#include "platform/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/log.h"

namespace sg {
namespace {

namespace fs = std::filesystem;

// Marks a database file as ours, so a foreign SQLite file is not mistaken for saved progress.
constexpr int kApplicationId = 0x53574754;
// Opening may wait a moment for another program's short transaction; a write never waits, so
// it cannot hold up a frame: a busy file keeps the progress in memory until the next write.
constexpr int kOpenWaitMs = 200;
// The write-ahead log is folded back into the file every few pages and cut back to this size,
// so a save of a few KiB never needs megabytes of free space.
constexpr int kWalPages = 16;
constexpr int kJournalLimitBytes = 64 * 1024;
// A file that could not be opened for writing is tried again no more often than this.
constexpr auto kReopenEvery = std::chrono::seconds(2);

std::function<void(const Prefs&)>& TestHook() {
  static std::function<void(const Prefs&)> hook;
  return hook;
}

void CallTestHook(const Prefs& p) {
  if (TestHook()) TestHook()(p);
}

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

// Renames without ever replacing a file that is there already.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag: check first (only this store moves files here).
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves from to base, or to base-2, base-3, ... when a kept copy has that name already.
bool MoveAsideUnique(const std::string& from, const std::string& base, std::string& to, std::string& err) {
  for (int n = 1; n < 1000; ++n) {
    to = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(from, to)) return true;
    if (errno != EEXIST && errno != ENOTEMPTY) break;
  }
  err = std::strerror(errno);
  return false;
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

// Whether the -wal beside the file holds anything a reader of the file alone would miss.
bool HasLog(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path + "-wal", ec);
  return !ec && size > 0;
}

// Logs a problem with one key only once per run, so a hot loop cannot flood the log.
void WarnOnce(std::string_view key, std::string_view what) {
  // The set is shared by all stores in the process. Its entries join key and message, so a second
  // kind of problem with the same key is still logged.
  static std::set<std::string, std::less<>> seen;
  std::string id = std::string(key) + "|" + std::string(what);
  if (seen.insert(id).second) log::Error("saved progress: key \"{}\": {}", key, what);
}

// What a failed SQLite call means for the file: only a file that is not a database is damage.
bool IsDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

std::string WhyUnwritable(int rc, const std::string& err) {
  switch (rc & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program holds the file";
    case SQLITE_READONLY: return "the file is read-only";
    default: return err;
  }
}

}  // namespace

void Prefs::SetTestHook(std::function<void(const Prefs&)> hook) { TestHook() = std::move(hook); }

Prefs::Transaction::Transaction(Prefs& prefs) : prefs_(prefs) { ++prefs_.depth_; }

Prefs::Transaction::~Transaction() {
  if (--prefs_.depth_ > 0) return;
  prefs_.Commit();
  CallTestHook(prefs_);
}

std::unique_ptr<Prefs> Prefs::InMemory() {
  std::unique_ptr<Prefs> p(new Prefs());
  p->state_ = State::MemoryOnly;
  return p;
}

std::unique_ptr<Prefs> Prefs::Open(const std::string& path) {
  std::unique_ptr<Prefs> p(new Prefs());
  p->path_ = path;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const bool present = fs::exists(status);
  const bool existed = present && fs::is_regular_file(status) && fs::file_size(path, ec) > 0;
  std::string err;
  Trouble trouble = Trouble::None;
  if (present && !fs::is_regular_file(status)) {
    trouble = Trouble::Damaged;
    err = "not a file";
  } else if (!p->TakeLock()) {
    // Another copy of the game plays on this file: show its progress, never write over it.
    p->state_ = State::InUse;
    std::string readErr;
    bool read = p->OpenDb(path, false, readErr) == Trouble::None && p->LoadAll(readErr) == Trouble::None;
    if (!read) {
      p->CloseDb();
      p->cache_.clear();
      read = p->OpenDb(AsItStands(path), false, readErr) == Trouble::None && p->LoadAll(readErr) == Trouble::None;
    }
    p->CloseDb();
    p->ReleaseLock();
    if (read)
      log::Error("saved progress: {} is in use by another copy of the game; playing from its progress, but nothing "
                 "this copy does is saved",
                 path);
    else
      log::Error("saved progress: {} is in use by another copy of the game and cannot be read ({}); playing from "
                 "defaults, and nothing this copy does is saved",
                 path, readErr);
    return p;
  } else {
    trouble = p->OpenDb(path, true, err);
    if (trouble == Trouble::None) trouble = p->LoadAll(err);
    if (trouble == Trouble::None) {
      p->state_ = existed ? State::Opened : State::Created;
      return p;
    }
  }
  p->CloseDb();
  p->cache_.clear();

  if (trouble != Trouble::Damaged && existed && !WritableHere(path)) {
    // In a folder we may not write, SQLite cannot even read a write-ahead-log file normally;
    // read it as it stands instead of taking it for damaged.
    std::string standErr;
    Trouble t = p->OpenDb(AsItStands(path), true, standErr);
    if (t == Trouble::None) trouble = Trouble::ReadOnly;
    else if (t == Trouble::Damaged) trouble = t, err = standErr;
    else p->CloseDb();
  }
  if (trouble == Trouble::ReadOnly) {
    // Keep what the player has earned: read it, and play on in memory.
    if (!p->db_ && p->OpenDb(path, false, err) != Trouble::None) p->CloseDb();
    std::string ignored;
    if (p->db_) p->LoadAll(ignored);
    p->CloseDb();
    p->ReleaseLock();
    log::Error("saved progress: {} is read-only; its progress is loaded but new progress lasts until the game exits",
               path);
    p->state_ = State::MemoryOnly;
    return p;
  }
  if (trouble == Trouble::Unavailable) {
    // A full disk, an I/O error or a lock: the file stays where it is. Its values are read
    // where they can be, and only when every value was read may progress be written later.
    p->state_ = State::MemoryOnly;
    bool complete = !existed;
    if (existed) {
      std::string readErr;
      complete = p->OpenDb(path, false, readErr) == Trouble::None && p->LoadAll(readErr) == Trouble::None;
      if (!complete) {
        p->CloseDb();
        p->cache_.clear();
        bool read = p->OpenDb(AsItStands(path), false, readErr) == Trouble::None && p->LoadAll(readErr) == Trouble::None;
        complete = read && !HasLog(path);
        if (!read) p->cache_.clear();
      }
      p->CloseDb();
    }
    p->mayReopen_ = complete;
    p->nextReopen_ = std::chrono::steady_clock::now() + kReopenEvery;
    if (!existed && !fs::exists(path, ec))
      log::Error("saved progress: cannot create {} ({}); progress will last until the game exits", path, err);
    else if (complete)
      log::Error("saved progress: {} cannot be written now ({}); playing on from memory and saving when it can", path,
                 err);
    else
      log::Error("saved progress: {} cannot be read now ({}); playing from what could be read, and nothing is saved",
                 path, err);
    if (!existed && !fs::exists(path, ec)) p->mayReopen_ = false;
    return p;
  }

  // Not a database of ours: keep it aside, under a name of its own, and start afresh.
  std::string aside, moveErr;
  p->ReleaseLock();
  if (!MoveAsideUnique(path, path + ".damaged-" + Timestamp(), aside, moveErr)) {
    log::Error("saved progress: {} is unreadable ({}) and cannot be moved aside ({}); playing from defaults in memory",
               path, err, moveErr);
    p->state_ = State::MemoryOnly;
    return p;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignore;
    if (fs::exists(path + suffix, ignore)) RenameNoReplace(path + suffix, aside + suffix);
  }
  p->movedAside_ = aside;
  std::string err2;
  Trouble again = p->TakeLock() ? p->OpenDb(path, true, err2) : Trouble::Unavailable;
  if (again == Trouble::None) again = p->LoadAll(err2);
  if (again == Trouble::None) {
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

bool Prefs::TakeLock() {
  // An advisory lock of its own on the file, apart from SQLite's: held for as long as this
  // store is open, so a second copy of the game knows the file is taken.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to lock; opening the store says why
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    return !taken;
  }
  lockFd_ = fd;
  return true;
}

void Prefs::ReleaseLock() {
  // Closed only once SQLite has let go of the file: closing any descriptor of a file drops
  // the process's POSIX locks on it, SQLite's included.
  if (lockFd_ >= 0 && !db_) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

Prefs::Trouble Prefs::OpenDb(const std::string& path, bool writing, std::string& err) {
  const bool asItStands = IsAsItStands(path);
  const bool forWriting = writing && !asItStands;
  int flags = asItStands ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                         : (forWriting ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
  auto fail = [&](Trouble kind) {
    if (err.empty()) err = db_ ? sqlite3_errmsg(db_) : "cannot open";
    return kind;
  };
  auto failRc = [&](int rc) { return fail(IsDamage(rc) ? Trouble::Damaged : Trouble::Unavailable); };
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) return failRc(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, reopening_ ? 0 : kOpenWaitMs);
  long long appId = 0, tables = 0;
  if (!QueryInt(db_, "PRAGMA application_id", appId, err)) return failRc(sqlite3_errcode(db_));
  if (!QueryInt(db_, "SELECT count(*) FROM sqlite_master", tables, err)) return failRc(sqlite3_errcode(db_));
  if (appId != kApplicationId && tables > 0) {
    err = "not a swarmgate save file";
    return Trouble::Damaged;
  }
  sqlite3_stmt* qc = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &qc, nullptr) != SQLITE_OK) return failRc(sqlite3_errcode(db_));
  rc = sqlite3_step(qc);
  if (rc != SQLITE_ROW) {
    err = sqlite3_errmsg(db_);
    sqlite3_finalize(qc);
    return failRc(rc);
  }
  const unsigned char* text = sqlite3_column_text(qc, 0);
  std::string result = text ? reinterpret_cast<const char*>(text) : "";
  sqlite3_finalize(qc);
  if (result != "ok") {
    // SQLite's report runs over several lines; the log gets one.
    for (char& c : result)
      if (c == '\n') c = ' ';
    err = "integrity check failed: " + result;
    return Trouble::Damaged;
  }
  if (!forWriting) return Trouble::None;
  if (sqlite3_db_readonly(db_, "main") == 1) {
    err = "the file is read-only";
    return Trouble::ReadOnly;
  }
  const std::string setup = fmt::format(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint={}; PRAGMA journal_size_limit={};",
      kWalPages, kJournalLimitBytes);
  // NORMAL in WAL mode keeps every committed write across a crash of the process.
  if (!Exec(db_, setup.c_str(), err)) return failRc(sqlite3_extended_errcode(db_));
  if (appId != kApplicationId &&
      !Exec(db_, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), err))
    return failRc(sqlite3_extended_errcode(db_));
  if (!Exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
            err))
    return failRc(sqlite3_extended_errcode(db_));
  if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         -1, &upsert_, nullptr) != SQLITE_OK)
    return failRc(sqlite3_extended_errcode(db_));
  sqlite3_busy_timeout(db_, 0);
  return Trouble::None;
}

Prefs::Trouble Prefs::LoadAll(std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db_);
    // A file of ours without the table yet (made read-only before its first write) is empty.
    if (std::string_view(err).starts_with("no such table")) return Trouble::None;
    return IsDamage(sqlite3_errcode(db_)) ? Trouble::Damaged : Trouble::Unavailable;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    std::string key = reinterpret_cast<const char*>(k);
    int type = sqlite3_column_int(st, 1);
    int stored = sqlite3_column_type(st, 2);
    if (type == kInt && stored == SQLITE_INTEGER) {
      long long v = sqlite3_column_int64(st, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        WarnOnce(key, "integer out of range in the save file; using the nearest valid value");
        v = v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
      }
      cache_[key] = static_cast<int>(v);
    } else if (type == kFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      double d = sqlite3_column_double(st, 2);
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        WarnOnce(key, "float is not a finite 32-bit value in the save file; ignored");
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
  if (rc != SQLITE_DONE) {
    err = sqlite3_errmsg(db_);
    return IsDamage(rc) ? Trouble::Damaged : Trouble::Unavailable;
  }
  return Trouble::None;
}

// The statement goes first, since sqlite3_close refuses while one is still open. Clearing both
// pointers makes a second call, such as the destructor's, do nothing.
void Prefs::CloseDb() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Prefs::~Prefs() {
  Flush();
  if (!dirty_.empty() && (db_ || mayReopen_))
    log::Error("saved progress: {} change(s) could not be written to {} before the game closed", dirty_.size(), path_);
  CloseDb();
  ReleaseLock();
}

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

float Prefs::GetFloatClamped(std::string_view key, float def, float lo, float hi) const {
  float v = GetFloat(key, def);
  if (std::isnan(v)) {
    WarnOnce(key, "value is not a number; using " + fmt::format("{:g}", def));
    return def;
  }
  if (v < lo || v > hi) {
    float c = v < lo ? lo : hi;
    WarnOnce(key, fmt::format("value {:g} is outside [{:g}, {:g}]; using {:g}", v, lo, hi, c));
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
  ++writes_;
  dirty_.insert(k);
  cache_[std::move(k)] = std::move(v);
  if (depth_ == 0) Commit();
  CallTestHook(*this);
}

bool Prefs::Flush() {
  if (dirty_.empty()) return true;
  nextReopen_ = {};
  Commit();
  return dirty_.empty();
}

bool Prefs::Reopen() {
  if (!mayReopen_ || db_ || std::chrono::steady_clock::now() < nextReopen_) return db_ != nullptr;
  nextReopen_ = std::chrono::steady_clock::now() + kReopenEvery;
  if (lockFd_ < 0 && !TakeLock()) {
    // Another copy took the file meanwhile: from now on it owns the progress.
    mayReopen_ = false;
    return false;
  }
  std::string err;
  reopening_ = true;  // while playing: not even opening may wait for a lock
  if (OpenDb(path_, true, err) != Trouble::None) {
    CloseDb();
    return false;
  }
  state_ = State::Opened;
  return true;
}

bool Prefs::WriteDirty(std::string& err, int& rc) {
  auto failed = [&] {
    rc = sqlite3_extended_errcode(db_);
    err = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  for (const std::string& k : dirty_) {
    const Value& v = cache_.at(k);
    sqlite3_bind_text(upsert_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(upsert_, 3, *i);
    else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    int step = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (step != SQLITE_DONE) return failed();
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  return true;
}

void Prefs::Commit() {
  if (dirty_.empty() || (!db_ && !Reopen())) return;
  std::string err;
  int rc = 0;
  if (WriteDirty(err, rc)) {
    dirty_.clear();
    ++commits_;
    if (failing_) {
      failing_ = false;
      if (logged_.insert("again").second) log::Info("saved progress: writing to {} works again", path_);
    }
    return;
  }
  failing_ = true;
  std::string why = WhyUnwritable(rc, err);
  LogOnce(why, fmt::format("saved progress: cannot write {} ({}); keeping progress in memory and saving it when the "
                           "file can be written",
                           path_, why));
}

void Prefs::LogOnce(const std::string& what, const std::string& line) {
  if (logged_.insert(what).second) log::Error("{}", line);
}

}  // namespace sg
