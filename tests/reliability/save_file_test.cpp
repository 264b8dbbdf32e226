// The game against a bad save file: a damaged, truncated, empty, foreign or read-only file in
// place of prefs.db. The game starts, says what it found in one line, keeps a damaged file
// aside and plays on.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/component.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"

namespace sg::reliability {

// Writes as the world takes it down, as a bonus level counts itself in OnDestroy.
class SavesAsItGoes : public Component {
 public:
  static void Reflect(TypeBuilder<SavesAsItGoes>&) {}
  void OnDestroy() override { world().prefs().SetInt("savedAsItWent", 1); }
};
SG_REGISTER_COMPONENT(SavesAsItGoes)

namespace {

using ::testing::HasSubstr;
namespace keys = game::keys;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files that sit next to the save file with this prefix (the damaged file kept aside).
std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0 &&
        e.path().extension().string().find("wal") == std::string::npos &&
        e.path().extension().string().find("shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

// A save file of a player at level 13 with some coins.
void WriteGoodSave(const std::string& path) {
  auto p = Prefs::Open(path);
  p->SetInt(keys::levelNoPref.name, 12);
  p->SetInt(keys::cashPref.name, 640);
  for (int i = 0; i < 200; ++i) p->SetInt("filler" + std::to_string(i), i);  // a few pages of data
}

void Checkpoint(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

class SaveFileTest : public ::testing::Test {
 protected:
  std::string Play(int levels = 1) {
    run = RunGame({"--headless", "--autoplay", "--levels", std::to_string(levels), "--ad-seconds", "0", "--data-dir",
                   data, "--content", content, "--events", scratch.Path("events.jsonl")});
    return run.err;
  }
  int Saved(const char* key, int def) { return Prefs::Open(db)->GetInt(key, def); }

  Scratch scratch;
  std::string content = PlaceholderContent(scratch);
  std::string data = scratch.Path("d");
  std::string db = scratch.Path("d/prefs.db");
  GameRun run;
};

TEST_F(SaveFileTest, ADamagedFileIsKeptAsideAndPlayStartsFromDefaults) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"garbage", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(8192, '\x5a'); }},
      {"text", [](const std::string& p) { std::ofstream(p) << "levelNoPref=99\ncashPref=100000\n"; }},
      {"header only", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string("SQLite format 3\0", 16); }},
      {"truncated save",
       [](const std::string& p) {
         WriteGoodSave(p);
         Checkpoint(p);
         fs::resize_file(p, fs::file_size(p) / 2);
       }},
      {"overwritten pages",
       [](const std::string& p) {
         WriteGoodSave(p);
         Checkpoint(p);
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(4096 + 100);
         f << std::string(3000, '\xff');
       }},
      {"foreign database",
       [](const std::string& p) {
         sqlite3* other = nullptr;
         sqlite3_open(p.c_str(), &other);
         sqlite3_exec(other, "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('not a save');", nullptr, nullptr,
                      nullptr);
         sqlite3_close(other);
       }},
      {"a folder", [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    fs::create_directories(data);
    c.make(db);
    const std::string before = fs::is_directory(db) ? "" : ReadAll(db);

    Play();
    ASSERT_EQ(run.code, 0) << run.err;
    auto lines = run.LogLinesWith("saved progress");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(run.log);
    EXPECT_THAT(lines[0], HasSubstr("prefs.db"));
    EXPECT_EQ(run.ErrorLines().size(), 1u) << ::testing::PrintToString(run.log);

    auto aside = AsideFiles(data);
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept, under a name that says so";
    EXPECT_THAT(lines[0], HasSubstr(aside[0].filename().string()));
    if (!before.empty()) {
      EXPECT_EQ(ReadAll(aside[0].string()), before) << "kept as it was";
    }
    // Played from defaults: one level won from level 1.
    EXPECT_EQ(Saved(keys::levelNoPref.name, -1), 1);
    EXPECT_EQ(IntegrityCheck(db), "ok");
  }
}

TEST_F(SaveFileTest, AnEmptyFileIsAFreshStartWithoutComplaint) {
  fs::create_directories(data);
  std::ofstream(db).close();
  Play();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.ErrorLines().empty()) << ::testing::PrintToString(run.log);
  EXPECT_TRUE(AsideFiles(data).empty());
  EXPECT_EQ(Saved(keys::levelNoPref.name, -1), 1);
}

// A save file the game may read but not write (a read-only copy, a read-only folder) is
// played from its values; new progress lasts until the game exits and the file is untouched.
// Root may write any file, so the game runs as an unprivileged user when the test has root.
TEST_F(SaveFileTest, AReadOnlySaveIsPlayedFromItsValuesAndLeftUntouched) {
  for (bool readOnlyFolder : {false, true}) {
    SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "read-only file");
    fs::remove_all(data);
    fs::create_directories(data);
    WriteGoodSave(db);  // closed as the game leaves it: in write-ahead mode, no -wal or -shm beside it
    const std::string before = ReadAll(db);
    fs::path out = scratch.dir() / "out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    fs::permissions(scratch.dir(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, readOnlyFolder ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec
                                         : fs::perms::all);
    const std::string events = (out / "events.jsonl").string();
    const std::string logFile = (out / "log.txt").string();

    pid_t pid = fork();
    if (pid == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
      GameRun child = RunGame({"--headless", "--autoplay", "--levels", "1", "--ad-seconds", "0", "--data-dir", data,
                               "--content", content, "--events", events});
      {
        std::ofstream f(logFile);
        for (const std::string& l : child.log) f << l << "\n";
        if (child.code != 0) f << child.err;
      }  // closed before _exit, which flushes nothing
      _exit(child.code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::permissions(data, fs::perms::all);
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status)) << "the game crashed";
    std::string log = ReadAll(logFile);
    ASSERT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_THAT(log, HasSubstr("read-only"));
    EXPECT_EQ(ReadAll(db), before) << "the file is left as it was";
    EXPECT_TRUE(AsideFiles(data).empty()) << "a readable save is not damaged";
    // The level shown is the saved one: level 13.
    std::ifstream in(events);
    std::string started;
    while (std::getline(in, started) && started.find("missionStarted") == std::string::npos) {
    }
    EXPECT_THAT(started, HasSubstr("[\"missionID\",13]")) << started;
  }
}

// Two copies of the game on one data folder: the one that came second says so, plays from the
// saved progress and writes nothing, so neither overwrites the other's levels.
TEST_F(SaveFileTest, ASecondCopyOfTheGamePlaysFromTheSaveAndWritesNothing) {
  fs::create_directories(data);
  WriteGoodSave(db);
  auto first = Prefs::Open(db);  // the copy already playing
  ASSERT_EQ(first->state(), Prefs::State::Opened);
  Play(2);
  ASSERT_EQ(run.code, 0) << run.err;
  auto lines = run.LogLinesWith("saved progress");
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(run.log);
  EXPECT_THAT(lines[0], HasSubstr("another copy of the game"));
  EXPECT_EQ(run.ErrorLines().size(), 1u) << ::testing::PrintToString(run.log);
  std::ifstream in(scratch.Path("events.jsonl"));
  std::string started;
  while (std::getline(in, started) && started.find("missionStarted") == std::string::npos) {
  }
  EXPECT_THAT(started, HasSubstr("[\"missionID\",13]")) << "played from the saved level: " << started;
  first->SetInt(keys::cashPref.name, 700);  // the first copy plays on
  first.reset();
  EXPECT_EQ(Saved(keys::levelNoPref.name, -1), 12) << "the second copy's levels were not written";
  EXPECT_EQ(Saved(keys::cashPref.name, -1), 700);
  EXPECT_TRUE(AsideFiles(data).empty());
}

// The store is closed after the world: a write made as the program ends reaches the file.
TEST_F(SaveFileTest, AWriteAsTheGameEndsIsSaved) {
  run = RunGame({"--headless", "--frames", "3", "--data-dir", data, "--content", content}, [](World& w, long frames) {
    if (frames == 1) w.CreateGameObject("Saver")->AddComponent<SavesAsItGoes>();
  });
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.ErrorLines().empty()) << ::testing::PrintToString(run.log);
  EXPECT_EQ(Saved("savedAsItWent", 0), 1);
}

}  // namespace
}  // namespace sg::reliability
