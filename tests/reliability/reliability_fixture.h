// Shared by the reliability tests: a scratch folder per test, the program run in process with
// its log captured, and SQLite's own look at a save file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace sg::reliability {

namespace fs = std::filesystem;

// A fresh folder named after the running test, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& dir() const { return dir_; }
  std::string Path(std::string_view rel) const { return (dir_ / rel).string(); }
  // A copy of the shipped data in "content"; returns its folder.
  std::string CopyContent() const;
  // Writes text to a file under the folder, making its parent folders.
  void Write(std::string_view rel, std::string_view text) const;

 private:
  fs::path dir_;
};

// One run of the program: its exit code, what it logged at warning level or above (one entry
// a line) and its standard error text (where a fatal problem is reported in one line).
struct GameRun {
  int code = -1;
  std::vector<std::string> log;
  std::string err;
  std::vector<std::string> LogLinesWith(std::string_view needle) const;
  std::vector<std::string> ErrorLines() const;  // log lines at error level
};
GameRun RunGame(std::vector<std::string> args, const app::FrameObserver& observe = {});
// The program's entry with "--quiet" added, nothing captured (for a child process).
int RunMain(std::vector<std::string> args, const app::FrameObserver& observe = {});

// The shipped data with the two level scenes of the cycle as bare placeholder levels (won by
// the bot in about a second), so a run moves through many levels fast. Returns the folder.
std::string PlaceholderContent(const Scratch& scratch);

// SQLite's integrity check of a database file: "ok" when intact, else what is wrong.
std::string IntegrityCheck(const std::string& dbPath);

}  // namespace sg::reliability
