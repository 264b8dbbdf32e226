/*
 * Gives a test its own folder, plays the game inside the test process and inspects save files
 * through SQLite directly. RunGame wraps RunMain: it adds a log sink and captures stderr, lets
 * app::Main finish, then undoes both and splits the log into lines. The sink list belongs to a
 * shared logger, so runs within one process must not overlap.
 */
#include "reliability/reliability_fixture.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "common/test_world.h"
#include "platform/log.h"

namespace sg::reliability {

Scratch::Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "scratch";
  // Parameterised test names contain slashes, which would nest folders: "A/B_C/0" becomes
  // "A_B_C_0".
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = fs::temp_directory_path() / ("sg_rel_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Scratch::~Scratch() {
  std::error_code ec;
  // A test may have made the folder read-only, which would block the removal. The error_code
  // overloads keep the destructor from throwing.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

std::string Scratch::CopyContent() const {
  fs::path content = dir_ / "content";
  fs::remove_all(content);
  fs::copy(sg::test::DataDir(), content, fs::copy_options::recursive);
  return content.string();
}

void Scratch::Write(std::string_view rel, std::string_view text) const {
  fs::path p = dir_ / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> GameRun::LogLinesWith(std::string_view needle) const {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.find(needle) != std::string::npos) out.push_back(l);
  return out;
}

std::vector<std::string> GameRun::ErrorLines() const { return LogLinesWith("[error]"); }

int RunMain(std::vector<std::string> args, const app::FrameObserver& observe) {
  args.insert(args.begin(), "swarmgate");
  args.push_back("--quiet");
  // The pointers lead into the strings of args, so they are taken after its last insertion.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return app::Main(static_cast<int>(argv.size()), argv.data(), observe);
}

GameRun RunGame(std::vector<std::string> args, const app::FrameObserver& observe) {
  std::ostringstream logText;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(logText);
  // Puts the level in front, as in "[error] text", which is what ErrorLines searches for.
  sink->set_pattern("[%l] %v");
  auto& sinks = log::Logger()->sinks();
  sinks.push_back(sink);
  ::testing::internal::CaptureStderr();
  GameRun run;
  run.code = RunMain(std::move(args), observe);
  run.err = ::testing::internal::GetCapturedStderr();
  // The sink writes to the local logText, so it must leave the logger before this function
  // returns.
  sinks.pop_back();

  std::istringstream lines(logText.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.log.push_back(line);
  return run;
}

std::string PlaceholderContent(const Scratch& scratch) {
  std::string content = scratch.CopyContent();
  // The session manager and the interface with its development buttons: the bot wins such a
  // level by its win button, so only the flow between levels and the saved progress are played.
  for (auto [file, kind] : {std::pair{"rocket_run.json", "isRocketRun"}, std::pair{"base_level.json", "isBaseLevel"}}) {
    // Opening the stream truncates the copied scene; kind completes the key, as in
    // "LevelSession.isRocketRun".
    std::ofstream(fs::path(content) / "scenes" / file) << R"({"objects": [
      {"prefab": "Services"}, {"prefab": "Haptics"}, {"prefab": "Environment"}, {"prefab": "Cameras"},
      {"prefab": "GameManager", "set": {".": {"LevelSession.)" << kind << R"(": true, "LevelSession.interface": "/LevelUI",
        "LevelSession.cameras": ["/Cameras/StartCam", "/Cameras/RunCam", "/Cameras/EndCam"]}}},
      {"prefab": "LevelUI", "set": {".": {"LevelInterface.session": "/GameManager"}, "Gameplay/DevButtons": {"active": true}}}]})";
  }
  return content;
}

std::string IntegrityCheck(const std::string& dbPath) {
  sqlite3* db = nullptr;
  // Without the CREATE flag a missing file is an error, not a new empty database that would pass.
  // Write access lets SQLite recover a write-ahead log left by a killed process.
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string err = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return err;
  }
  std::string verdict;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    verdict = sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Each problem comes as its own row; an intact file gives the single row "ok".
      if (!verdict.empty()) verdict += "; ";
      const unsigned char* t = sqlite3_column_text(st, 0);
      verdict += t ? reinterpret_cast<const char*>(t) : "?";
    }
    // No row means the first step failed, so the error text becomes the verdict.
    if (verdict.empty()) verdict = sqlite3_errmsg(db);
  }
  // An unfinalized statement would make sqlite3_close refuse to close.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return verdict;
}

}  // namespace sg::reliability
