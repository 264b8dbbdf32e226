// The saved-progress store: string keys holding an integer, a float or a string, kept in an
// SQLite file. A write is visible to the next read at once. Outside a transaction it is
// committed at once; inside one, every write of the transaction is committed together when
// the outermost transaction ends, so a player action that changes several keys is saved
// whole or not at all.
//
// The store never fails the game. Only a file that is not a database of ours is moved aside
// (kept under a name of its own) and replaced by a fresh store. A full disk, an I/O error, a
// lock held by another program or a read-only file leaves the file where it is: its values are
// read where they can be, the game plays on from memory, and what could not be written is
// written when the disk lets it, at the latest when the store closes. A second copy of the
// game on the same file says so and never writes. Each condition is logged once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace sg {

class Prefs {
 public:
  enum class State {
    Opened,      // an existing store was opened
    Created,     // a new store was made
    Recovered,   // the old file was not a store of ours, was moved aside, and a new one made
    MemoryOnly,  // the file cannot be written now; progress is kept in memory
    InUse,       // another copy of the game has the file: its values are read, nothing is written
  };
  using Value = std::variant<int, float, std::string>;

  // Groups writes: they are committed together when the outermost transaction ends. Nested
  // transactions join the outer one.
  class Transaction {
   public:
    explicit Transaction(Prefs& prefs);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    Prefs& prefs_;
  };

  // Opens or creates the store at path.
  static std::unique_ptr<Prefs> Open(const std::string& path);
  static std::unique_ptr<Prefs> InMemory();
  // Writes what is held in memory, then closes.
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(std::string_view key, int def) const;
  float GetFloat(std::string_view key, float def) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  bool HasKey(std::string_view key) const;
  // Reads an integer and brings it into [lo, hi]; a stored value outside is logged and clamped.
  int GetIntClamped(std::string_view key, int def, int lo, int hi) const;
  // The same for a float; a stored value that is not a number reads as the default.
  float GetFloatClamped(std::string_view key, float def, float lo, float hi) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Tries to write what is held in memory now; true when nothing is left unwritten.
  bool Flush();

  State state() const { return state_; }
  // Where a damaged file was moved, when it was.
  const std::string& movedAsidePath() const { return movedAside_; }
  const std::string& path() const { return path_; }
  std::uint64_t writes() const { return writes_; }
  // Transactions committed to the file so far (a write outside a transaction is one).
  std::uint64_t commits() const { return commits_; }
  // Keys changed in memory and not yet in the file.
  std::size_t unwritten() const { return dirty_.size(); }
  const std::unordered_map<std::string, Value>& values() const { return cache_; }

  // Tests only: called after every write call and every commit of any store, so a test can
  // stop the program right after the Nth of them.
  static void SetTestHook(std::function<void(const Prefs&)> hook);

 private:
  enum Type { kInt = 0, kFloat = 1, kString = 2 };
  // What stands between the store and its file.
  enum class Trouble { None, Damaged, ReadOnly, Unavailable };

  Prefs() = default;
  // writing: set the file up for writes; else only read it.
  Trouble OpenDb(const std::string& path, bool writing, std::string& err);
  Trouble LoadAll(std::string& err);
  bool TakeLock();
  void ReleaseLock();
  void Write(std::string_view key, Value v);
  void Commit();
  bool WriteDirty(std::string& err, int& rc);
  bool Reopen();
  void CloseDb();
  void LogOnce(const std::string& what, const std::string& line);

  std::string path_;
  State state_ = State::MemoryOnly;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::unordered_map<std::string, Value> cache_;
  std::set<std::string> dirty_;
  std::set<std::string> logged_;
  std::uint64_t writes_ = 0;
  std::uint64_t commits_ = 0;
  int depth_ = 0;
  int lockFd_ = -1;
  bool failing_ = false;
  // The file's values were read, so writing later cannot replace progress we never saw.
  bool mayReopen_ = false;
  bool reopening_ = false;
  std::chrono::steady_clock::time_point nextReopen_{};
};

}  // namespace sg
