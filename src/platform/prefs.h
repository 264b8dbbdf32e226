// The saved-progress store: string keys holding an integer, a float or a string, kept in an
// SQLite file. Every write is committed at once (write-ahead log), so it is visible to the
// next read and survives the process being killed. Reads of an absent key return the
// caller's default.
//
// The store never fails the game: a damaged or foreign file is moved aside (kept, renamed)
// and the game starts from defaults; a place that cannot be written falls back to memory.
// Each such problem is logged once.
#pragma once

#include <cstdint>
#include <memory>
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
    Recovered,   // the old file was damaged, moved aside, and a new one made
    MemoryOnly,  // nothing could be written on disk; progress lasts until exit
  };

  // Opens or creates the store at path.
  static std::unique_ptr<Prefs> Open(const std::string& path);
  static std::unique_ptr<Prefs> InMemory();
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(std::string_view key, int def) const;
  float GetFloat(std::string_view key, float def) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  bool HasKey(std::string_view key) const;
  // Reads an integer and brings it into [lo, hi]; a stored value outside is logged and clamped.
  int GetIntClamped(std::string_view key, int def, int lo, int hi) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  State state() const { return state_; }
  // Where a damaged file was moved, when it was.
  const std::string& movedAsidePath() const { return movedAside_; }
  const std::string& path() const { return path_; }
  std::uint64_t writes() const { return writes_; }

 private:
  using Value = std::variant<int, float, std::string>;
  enum Type { kInt = 0, kFloat = 1, kString = 2 };

  Prefs() = default;
  bool OpenDb(const std::string& path, std::string& err);
  bool LoadAll(std::string& err);
  void Write(std::string_view key, Value v);
  void CloseDb();

  std::string path_;
  State state_ = State::MemoryOnly;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::unordered_map<std::string, Value> cache_;
  std::uint64_t writes_ = 0;
  bool writeFailed_ = false;
  bool readOnly_ = false;
};

}  // namespace sg
