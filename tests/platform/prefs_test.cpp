/*
 * Runs the Prefs store against real SQLite files and checks which state each kind of file opens
 * in, what reads return and what reaches the disk. The fixture gives each test an empty directory
 * of its own. FaultyDisk puts itself in as SQLite's default file layer, with its faults set
 * through static switches, and LogLines counts the error lines the store logs. Both must exist
 * before Prefs::Open to have an effect on it, and a store opened through FaultyDisk must close
 * before that object goes.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/log.h"

namespace sg {
namespace {

namespace fs = std::filesystem;

// The directory is named after the running test, so tests sharing one temp directory do not open
// each other's files.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by a run that ended before TearDown would be opened as an existing store, and a
    // test expecting Created would fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights are restored first so that the removal can enter the directory. Both calls
    // report through ec, so a directory already gone does not throw out of TearDown.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::string path;
};

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The store's error lines while it lives.
class LogLines {
 public:
  // The sink keeps a reference to text_, so text_ is declared before sink_ and outlives it.
  LogLines() : sink_(std::make_shared<spdlog::sinks::ostream_sink_st>(text_)) {
    // Puts the level at the start of each line, which is what Errors() matches on.
    sink_->set_pattern("[%l] %v");
    log::Logger()->sinks().push_back(sink_);
  }
  // Removes whichever sink is last, so sinks added during this object's life must be gone again by
  // now. Left in place, the sink would write to a destroyed stream.
  ~LogLines() { log::Logger()->sinks().pop_back(); }
  int Errors() const {
    std::istringstream in(text_.str());
    int n = 0;
    // Each comparison adds 0 or 1: "[error] a" followed by "[info] b" gives 1.
    for (std::string l; std::getline(in, l);) n += l.starts_with("[error]");
    return n;
  }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
};

// A disk that can be made to fail: every SQLite file opened while it is the default goes
// through it, and a write fails as on a full disk when the bytes left run out, a read as on a
// failing disk when reads are switched off.
struct FaultyDisk {
  static inline long long bytesLeft = -1;  // -1: no limit
  static inline bool readsFail = false;

  // SQLite sees only base, which must stay the first member so that the cast in R() is valid. real
  // points at the wrapped file, which lies in the same allocation directly behind this struct.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  // The VFS named "unix" exists only in SQLite builds for Unix-like systems, so the tests using
  // FaultyDisk need one.
  static sqlite3_vfs* Real() { return sqlite3_vfs_find("unix"); }
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Close(sqlite3_file* f) { return R(f)->pMethods ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK; }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return readsFail ? SQLITE_IOERR_READ : R(f)->pMethods->xRead(R(f), p, n, at);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // A write passes whole or not at all, and a refused one uses up nothing. With 100 bytes left,
    // a write of 60 passes and leaves 40, a second of 60 returns SQLITE_FULL, and a later one of
    // 40 still fits.
    if (bytesLeft >= 0) {
      if (bytesLeft < n) return SQLITE_FULL;
      bytesLeft -= n;
    }
    return R(f)->pMethods->xWrite(R(f), p, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 n) { return R(f)->pMethods->xTruncate(R(f), n); }
  static int Sync(sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* n) { return R(f)->pMethods->xFileSize(R(f), n); }
  static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
  static int Reserved(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
  static int Control(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
  static int Sector(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
  static int Device(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
  // Shared memory goes straight to the real file, so it is neither charged to bytesLeft nor
  // stopped by readsFail.
  static int ShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), i, n, w, p);
  }
  static int ShmLock(sqlite3_file* f, int at, int n, int flags) { return R(f)->pMethods->xShmLock(R(f), at, n, flags); }
  static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
  static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }
  static int Fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;  // no memory mapping: every read goes through Read
    return SQLITE_OK;
  }
  static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    // The table is static because SQLite keeps the pointer for as long as a file is open. Version
    // 3 announces the shared-memory methods, which write-ahead logging uses, and the fetch pair.
    // The entries must follow the field order of sqlite3_io_methods.
    static const sqlite3_io_methods methods = {3,        Close, Read,   Write,  Truncate,   Sync,     FileSize,
                                               Lock,     Unlock, Reserved, Control, Sector, Device,    ShmMap,
                                               ShmLock,  ShmBarrier, ShmUnmap, Fetch, Unfetch};
    File* file = reinterpret_cast<File*>(f);
    // The first byte after File; the constructor enlarges szOsFile so that SQLite allocates room
    // for both.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // The real VFS is passed rather than this one, because its open may rely on its own pAppData,
    // which is cleared in the copy.
    int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
    // SQLite calls xClose even after a failed open if pMethods is set, so the wrapper is marked
    // open exactly when the real file is.
    file->base.pMethods = file->real->pMethods ? &methods : nullptr;
    return rc;
  }

  FaultyDisk() {
    // Copying takes over the calls that are not replaced, such as delete, access and path
    // handling, so these still act on the real disk.
    vfs = *Real();
    vfs.zName = "faulty";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
    vfs.xOpen = &Open;
    vfs.pAppData = nullptr;
    // The 1 makes it the default, which is how stores opened by path alone come to use it.
    sqlite3_vfs_register(&vfs, 1);
    bytesLeft = -1;
    readsFail = false;
  }
  // The switches are static and would otherwise carry over into the next test.
  ~FaultyDisk() {
    bytesLeft = -1;
    readsFail = false;
    sqlite3_vfs_unregister(&vfs);
  }
  // SQLite links this very struct into its list instead of copying it, so the object must not move
  // while registered.
  sqlite3_vfs vfs;
};

// Reading with a default does not store it: HasKey is still false after GetString on the same key.
TEST_F(PrefsTest, AbsentKeysReadTheCallersDefault) {
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Created);
  EXPECT_EQ(p->GetInt("HighscoreBoardNoPref", -1), -1);
  EXPECT_FLOAT_EQ(p->GetFloat("RocketTotalAmountPref", 20), 20);
  EXPECT_EQ(p->GetString("LastTimeClicked", ""), "");
  EXPECT_FALSE(p->HasKey("LastTimeClicked"));
}

// The inner block closes the first store; with it still open, the second Open would report InUse
// instead of Opened.
TEST_F(PrefsTest, WritesAreVisibleAtOnceAndSurviveReopening) {
  {
    auto p = Prefs::Open(path);
    p->SetInt("cashPref", 250);
    p->SetFloat("rewardLoadFillerPref", 0.35f);
    p->SetString("LastTimeClicked", "638700000000000000");
    EXPECT_EQ(p->GetInt("cashPref", 0), 250);
    p->SetInt("cashPref", 240);
  }
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Opened);
  EXPECT_EQ(p->GetInt("cashPref", 0), 240);
  EXPECT_FLOAT_EQ(p->GetFloat("rewardLoadFillerPref", 0), 0.35f);
  EXPECT_EQ(p->GetString("LastTimeClicked"), "638700000000000000");
  EXPECT_TRUE(p->HasKey("LastTimeClicked"));
}

// SetInt is followed by no Flush and no close, so the value can reach the second store only if the
// write was already committed.
TEST_F(PrefsTest, WriteIsOnDiskBeforeTheStoreCloses) {
  auto p = Prefs::Open(path);
  p->SetInt("levelNoPref", 7);
  // A second connection sees the committed value while the first is still open,
  // as a new process would after a crash.
  auto q = Prefs::Open(path);
  EXPECT_EQ(q->GetInt("levelNoPref", 0), 7);
}

// The last check shows that reading with the wrong type leaves the stored int as it was.
TEST_F(PrefsTest, AKeyReadWithAnotherTypeGivesTheDefault) {
  auto p = Prefs::Open(path);
  p->SetInt("sound", 1);
  EXPECT_FLOAT_EQ(p->GetFloat("sound", 0.5f), 0.5f);
  EXPECT_EQ(p->GetString("sound", "x"), "x");
  EXPECT_EQ(p->GetInt("sound", 0), 1);
}

// Of the two stored values, -5 lies below the range and comes back as 0, while 99 lies above it
// and comes back as the last argument, 5.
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
    // The contents may hold NUL bytes, so the header case passes its length: 15 characters, three
    // escaped bytes and the literal's own terminator make 19. It starts like a real database but
    // ends well inside the 100-byte header.
    std::string bytes;
  } cases[] = {
      {"garbage", std::string(4096, '\x5a')},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 19)},
      {"text", "cashPref=100000\n"},
  };
  for (const Case& c : cases) {
    // Starts each case without the previous store or its moved-aside file.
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

// SQLite accepts an empty file as an empty database, so this must not count as damage that costs
// the player a working store. Only MemoryOnly is ruled out here; the second Open then proves that
// the write reached the file.
TEST_F(PrefsTest, ZeroLengthFileIsAFreshStore) {
  std::ofstream(path, std::ios::binary).close();
  auto p = Prefs::Open(path);
  EXPECT_NE(p->state(), Prefs::State::MemoryOnly);
  p->SetInt("a", 1);
  EXPECT_EQ(Prefs::Open(path)->GetInt("a", 0), 1);
}

// The file is sound to SQLite but lacks the store's own table, so the state has to come from a
// check of the contents and not from an SQLite corruption error. It is kept aside, since it may
// matter to someone else.
TEST_F(PrefsTest, ForeignDatabaseIsNotTakenForSavedProgress) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto p = Prefs::Open(path);
  EXPECT_EQ(p->state(), Prefs::State::Recovered);
  EXPECT_TRUE(fs::exists(p->movedAsidePath()));
}

TEST_F(PrefsTest, UnwritablePlaceFallsBackToMemory) {
  // SQLite creates a missing file but not missing directories, so the open fails whatever rights
  // the user running the test has.
  auto p = Prefs::Open((dir / "no" / "such" / "dir" / "prefs.db").string());
  EXPECT_EQ(p->state(), Prefs::State::MemoryOnly);
  p->SetInt("cashPref", 3);
  EXPECT_EQ(p->GetInt("cashPref", 0), 3);
}


// A save of a player at level 13 with some coins, closed as the game leaves it.
void WriteGoodSave(const std::string& file) {
  // The store closes on return, which frees the file for the caller's next Open.
  auto p = Prefs::Open(file);
  p->SetInt("levelNoPref", 12);
  p->SetInt("cashPref", 640);
}

TEST_F(PrefsTest, AFullDiskIsNotDamageAndWhatWasHeldIsWrittenOnceThereIsSpace) {
  for (bool fullAtOpen : {true, false}) {
    SCOPED_TRACE(fullAtOpen ? "full when opened" : "full while playing");
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteGoodSave(path);
    // Declared before the log and the stores, so it is destroyed last, after each connection using
    // it has closed.
    FaultyDisk disk;
    LogLines log;
    if (fullAtOpen) FaultyDisk::bytesLeft = 0;
    auto p = Prefs::Open(path);
    EXPECT_NE(p->state(), Prefs::State::Recovered);
    EXPECT_TRUE(p->movedAsidePath().empty());
    EXPECT_EQ(p->GetInt("levelNoPref", 0), 12) << "the saved progress is played on";
    FaultyDisk::bytesLeft = 0;
    // Level after level on a full disk: kept in memory, said once.
    for (int level = 13; level < 40; ++level) {
      // Ends with each pass, so the 27 levels from 13 to 39 are 27 separate attempts to write, yet
      // only one error line is expected.
      Prefs::Transaction moveOn(*p);
      p->SetInt("levelNoPref", level);
      p->SetInt("cashPref", 640 + level);
    }
    EXPECT_EQ(p->GetInt("levelNoPref", 0), 39);
    EXPECT_GT(p->unwritten(), 0u);
    EXPECT_EQ(log.Errors(), 1) << log.text();
    // Space comes back: the next write takes everything held with it.
    FaultyDisk::bytesLeft = -1;
    p->SetInt("sound", 1);
    EXPECT_TRUE(p->Flush());
    EXPECT_EQ(p->unwritten(), 0u);
    // Closes the store first, as the next Open would otherwise find the file in use.
    p.reset();
    auto q = Prefs::Open(path);
    EXPECT_EQ(q->state(), Prefs::State::Opened);
    EXPECT_EQ(q->GetInt("levelNoPref", 0), 39);
    // The last level was 39, so the coins are 640 + 39 = 679.
    EXPECT_EQ(q->GetInt("cashPref", 0), 679);
    EXPECT_EQ(q->GetInt("sound", 0), 1);
  }
}

TEST_F(PrefsTest, ANearlyFullDiskIsLoggedOnceAndTheStoreWritesWhatItHeldWhenItCloses) {
  WriteGoodSave(path);
  FaultyDisk disk;
  LogLines log;
  {
    auto p = Prefs::Open(path);
    // Room for a write now and then: successes and failures alternate.
    for (int level = 13; level < 200; ++level) {
      // Set before the transaction begins so that it covers all of its writes. Level 198 divides
      // by 3 and gets 64 KiB; level 199 gets nothing, so the loop ends with a failed write that
      // only closing can make good.
      FaultyDisk::bytesLeft = level % 3 == 0 ? 64 * 1024 : 0;
      Prefs::Transaction moveOn(*p);
      p->SetInt("levelNoPref", level);
      p->SetInt("cashPref", level * 5);
    }
    FaultyDisk::bytesLeft = -1;
  }  // closed here, with the last levels still in memory
  // A successful write between two failures must not make the store log the next failure again.
  EXPECT_EQ(log.Errors(), 1) << log.text();
  auto q = Prefs::Open(path);
  EXPECT_EQ(q->GetInt("levelNoPref", 0), 199);
  EXPECT_EQ(q->GetInt("cashPref", 0), 995);
}

TEST_F(PrefsTest, AnUnreadableDiskLeavesTheSaveUntouched) {
  WriteGoodSave(path);
  // The save is closed by now, so the main file holds all of it and can be compared byte for byte.
  const std::string before = ReadAll(path);
  {
    FaultyDisk disk;
    // Must follow the constructor, which switches reads back on, and precede Open, which is the
    // step meant to fail.
    FaultyDisk::readsFail = true;
    auto p = Prefs::Open(path);
    EXPECT_EQ(p->state(), Prefs::State::MemoryOnly);
    EXPECT_TRUE(p->movedAsidePath().empty());
    // Progress it never saw must not be written over, even once the disk reads again.
    p->SetInt("levelNoPref", 1);
    FaultyDisk::readsFail = false;
    p->SetInt("cashPref", 5);
  }
  EXPECT_EQ(ReadAll(path), before);
  auto q = Prefs::Open(path);
  EXPECT_EQ(q->state(), Prefs::State::Opened);
  EXPECT_EQ(q->GetInt("levelNoPref", 0), 12);
}

// The first store holds the file throughout, and the second gets a readable copy of its progress.
// The value 13 set in the second must never show up in the file, which the final read of 12
// confirms.
TEST_F(PrefsTest, ASecondCopyOnTheSameFileReadsItsProgressAndWritesNothing) {
  LogLines log;
  auto first = Prefs::Open(path);
  first->SetInt("levelNoPref", 12);
  {
    auto second = Prefs::Open(path);
    EXPECT_EQ(second->state(), Prefs::State::InUse);
    EXPECT_EQ(second->GetInt("levelNoPref", 0), 12);
    EXPECT_EQ(log.Errors(), 1) << log.text();
    EXPECT_NE(log.text().find("another copy of the game"), std::string::npos) << log.text();
    second->SetInt("levelNoPref", 13);
    EXPECT_EQ(second->GetInt("levelNoPref", 0), 13) << "played on in memory";
  }
  // Written after the second copy has closed, to show that its closing does not cost the first its
  // hold on the file.
  first->SetInt("cashPref", 50);
  first.reset();
  auto again = Prefs::Open(path);
  EXPECT_EQ(again->state(), Prefs::State::Opened) << "the file is free once the first copy closes";
  EXPECT_EQ(again->GetInt("levelNoPref", 0), 12);
  EXPECT_EQ(again->GetInt("cashPref", 0), 50);
}

// Another program (not the game) holding SQLite's own locks on the file.
TEST_F(PrefsTest, AFileLockedByAnotherProgramIsNotDamageAndWritesDoNotWaitForIt) {
  struct Case {
    const char* name;
    // The exclusive case shuts out readers as well, whereas BEGIN IMMEDIATE blocks only other
    // writers, so the store meets a file it cannot read and one it cannot write.
    const char* sql;  // what the other program holds
  } cases[] = {
      {"exclusive locking", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"},
      {"a write transaction", "BEGIN IMMEDIATE;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteGoodSave(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Goes straight into the store's table, so the row has to match its column layout; the end of
    // the test reads it back as the int 1.
    ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO prefs VALUES('other', 0, 1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
      LogLines log;
      auto p = Prefs::Open(path);
      EXPECT_TRUE(p->movedAsidePath().empty());
      EXPECT_NE(p->state(), Prefs::State::Recovered);
      p->SetInt("cashPref", 700);
      EXPECT_EQ(p->unwritten(), 1u) << "the write is held, not waited for";
      EXPECT_EQ(p->GetInt("cashPref", 0), 700);
      p->SetInt("sound", 1);
      EXPECT_EQ(log.Errors(), 1) << log.text();
      // The commit comes while the store is still open, so the store closes on a file that is no
      // longer locked.
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
    // Looks at the directory itself, which also catches a file moved aside without
    // movedAsidePath() reporting it.
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    auto q = Prefs::Open(path);
    EXPECT_EQ(q->state(), Prefs::State::Opened);
    EXPECT_EQ(q->GetInt("levelNoPref", 0), 12) << "the save is where it was";
    EXPECT_EQ(q->GetInt("other", 0), 1) << "and so is the other program's write";
  }
}

TEST_F(PrefsTest, TheWriteAheadLogStaysSmall) {
  auto p = Prefs::Open(path);
  std::uintmax_t most = 0;
  for (int i = 0; i < 3000; ++i) {
    Prefs::Transaction moveOn(*p);
    p->SetInt("levelNoPref", i);
    p->SetInt("cashPref", i * 7);
    p->SetFloat("rewardLoadFillerPref", static_cast<float>(i % 10) / 10);
    std::error_code ec;
    // Measured before moveOn ends, so it sees the log as the earlier passes left it. On an error
    // file_size returns the largest possible value, so a missing log would fail the limit below
    // rather than pass unnoticed.
    most = std::max(most, fs::file_size(path + "-wal", ec));
  }
  EXPECT_LE(most, 160u * 1024) << "a save of a few KiB needs no megabytes of log";
}

TEST_F(PrefsTest, EveryDamagedFileKeepsACopyOfItsOwn) {
  std::vector<std::string> kept;
  for (int i = 0; i < 3; ++i) {
    // The previous pass left a working store at this path; opening the stream truncates it and
    // puts new damage in its place.
    std::ofstream(path, std::ios::binary) << "damaged " << i << std::string(4096, 'x');
    auto p = Prefs::Open(path);
    ASSERT_EQ(p->state(), Prefs::State::Recovered);
    kept.push_back(p->movedAsidePath());
  }
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_NE(kept[1], kept[2]);
  // "damaged 0" is 9 characters long. Comparing contents as well as names shows that no later copy
  // replaced an earlier one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(kept[i]).substr(0, 9), "damaged " + std::to_string(i)) << kept[i];
}

}  // namespace
}  // namespace sg
