/*
 * Exercises the Prefs key-value store against real files: what a read returns for absent, mistyped
 * or out-of-range values, when a write can be seen by a second connection, and which State Open
 * reports for new, existing, damaged, foreign or unreachable files. The fixture gives each test
 * its own directory, named after the running test. Several tests write through one store and then
 * open the same path again to see what was kept.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace sg {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An interrupted run can leave its directory behind; clearing it first means Open finds no
    // file, which the check for State::Created depends on.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Restoring the owner's permissions lets the removal work even if a test had taken them away;
    // the error_code overloads keep a failure here from throwing.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::string path;
};

TEST_F(PrefsTest, AbsentKeysReadTheCallersDefault) {
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Created);
  EXPECT_EQ(p->GetInt("HighscoreBoardNoPref", -1), -1);
  EXPECT_FLOAT_EQ(p->GetFloat("RocketTotalAmountPref", 20), 20);
  EXPECT_EQ(p->GetString("LastTimeClicked", ""), "");
  EXPECT_FALSE(p->HasKey("LastTimeClicked"));
}

TEST_F(PrefsTest, WritesAreVisibleAtOnceAndSurviveReopening) {
  {
    auto p = Prefs::Open(path);
    p->SetInt("cashPref", 250);
    p->SetFloat("rewardLoadFillerPref", 0.35f);
    p->SetString("LastTimeClicked", "638700000000000000");
    EXPECT_EQ(p->GetInt("cashPref", 0), 250);
    // The key is written twice, so reopening must give 240 and not the earlier 250.
    p->SetInt("cashPref", 240);
  }
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Opened);
  EXPECT_EQ(p->GetInt("cashPref", 0), 240);
  EXPECT_FLOAT_EQ(p->GetFloat("rewardLoadFillerPref", 0), 0.35f);
  EXPECT_EQ(p->GetString("LastTimeClicked"), "638700000000000000");
  EXPECT_TRUE(p->HasKey("LastTimeClicked"));
}

TEST_F(PrefsTest, WriteIsOnDiskBeforeTheStoreCloses) {
  auto p = Prefs::Open(path);
  p->SetInt("levelNoPref", 7);
  // A second connection sees the committed value while the first is still open,
  // as a new process would after a crash.
  auto q = Prefs::Open(path);
  EXPECT_EQ(q->GetInt("levelNoPref", 0), 7);
}

TEST_F(PrefsTest, AKeyReadWithAnotherTypeGivesTheDefault) {
  auto p = Prefs::Open(path);
  p->SetInt("sound", 1);
  // The stored integer 1 is not converted to 1.0 or "1", and the mismatched reads leave it intact.
  EXPECT_FLOAT_EQ(p->GetFloat("sound", 0.5f), 0.5f);
  EXPECT_EQ(p->GetString("sound", "x"), "x");
  EXPECT_EQ(p->GetInt("sound", 0), 1);
}

TEST_F(PrefsTest, ClampedReadBringsValuesIntoRange) {
  auto p = Prefs::Open(path);
  p->SetInt("levelNoPref", -5);
  p->SetInt("rocketNoPref", 99);
  EXPECT_EQ(p->GetIntClamped("levelNoPref", 0, 0, 1000000), 0);
  EXPECT_EQ(p->GetIntClamped("rocketNoPref", 0, 0, 5), 5);
}

TEST_F(PrefsTest, DamagedFilesAreKeptAsideAndPlayStartsFromDefaults) {
  struct Case {
    const char* name;
    // A std::string, because one case contains zero bytes: its explicit length of 19 keeps what
    // follows the first NUL, where a plain literal would end after 15 characters.
    std::string bytes;
  } cases[] = {
      {"garbage", std::string(4096, '\x5a')},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 19)},
      {"text", "cashPref=100000\n"},
  };
  for (const Case& c : cases) {
    // Starting each case from an empty directory keeps the previous case's store and moved-aside
    // file from satisfying the checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(path, std::ios::binary) << c.bytes;
    auto p = Prefs::Open(path);
    EXPECT_EQ(p->state(), Prefs::State::Recovered) << c.name;
    EXPECT_EQ(p->GetInt("cashPref", 0), 0) << c.name;
    ASSERT_FALSE(p->movedAsidePath().empty()) << c.name;
    EXPECT_TRUE(fs::exists(p->movedAsidePath())) << c.name << ": the damaged file is kept";
    p->SetInt("cashPref", 5);
    EXPECT_EQ(Prefs::Open(path)->GetInt("cashPref", 0), 5) << c.name << ": the new store works";
  }
}

TEST_F(PrefsTest, ZeroLengthFileIsAFreshStore) {
  std::ofstream(path, std::ios::binary).close();
  auto p = Prefs::Open(path);
  EXPECT_NE(p->state(), Prefs::State::MemoryOnly);
  p->SetInt("a", 1);
  EXPECT_EQ(Prefs::Open(path)->GetInt("a", 0), 1);
}

TEST_F(PrefsTest, ForeignDatabaseIsNotTakenForSavedProgress) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // This is a valid SQLite file, so opening without an error is not enough for a file to count as
  // saved progress.
  sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Recovered);
  EXPECT_TRUE(fs::exists(p->movedAsidePath()));
}

TEST_F(PrefsTest, UnwritablePlaceFallsBackToMemory) {
  // The parent folders do not exist, so no file can be created there; the store must still hold
  // values while it lives.
  auto p = Prefs::Open((dir / "no" / "such" / "dir" / "prefs.db").string());
  EXPECT_EQ(p->state(), Prefs::State::MemoryOnly);
  p->SetInt("cashPref", 3);
  EXPECT_EQ(p->GetInt("cashPref", 0), 3);
}

}  // namespace
}  // namespace sg
