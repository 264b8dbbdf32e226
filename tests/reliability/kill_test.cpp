// Saved progress against the process being killed at any moment (kill -9): after every kill
// the save file passes SQLite's integrity check, holds only values that were really written,
// keeps every write that had returned, and its counters never move backwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs.h"
#include "platform/world.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"

namespace sg::reliability {
namespace {

namespace keys = game::keys;

// What the writer stores at step n: each value is a function of n, so a value read back
// can be told apart from one that was never written.
int CashAt(int n) { return 25 * n; }
float FillAt(int n) { return static_cast<float>(n % 20) / 20.0f; }
std::string TicksAt(int n) { return std::to_string(638700000000000000LL + n); }

// The child: moves on a level at a time as the game does (several keys, each committed on
// its own, the level counter last) and tells the parent each step that has been written.
[[noreturn]] void WriteForever(const std::string& path, int reportFd) {
  auto prefs = Prefs::Open(path);
  int n = prefs->GetInt(keys::levelNoPref.name, 0);
  for (;;) {
    ++n;
    prefs->SetInt(keys::cashPref.name, CashAt(n));
    prefs->SetFloat(keys::rewardLoadFillerPref.name, FillAt(n));
    prefs->SetString(keys::LastTimeClicked, TicksAt(n));
    prefs->SetInt(keys::levelNoPref.name, n);
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(3);
  }
}

// Runs child in a new process, kills it with SIGKILL after the delay and returns the last
// value it reported (or -1 when it reported nothing). With afterFirstReport the delay counts
// from the child's first report.
template <typename Child>
int KillAfter(std::chrono::microseconds delay, Child child, bool afterFirstReport = false) {
  int fds[2];
  if (pipe(fds) != 0) return -2;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  int first = -1;
  if (afterFirstReport && read(fds[0], &first, sizeof first) != sizeof first) first = -1;
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  int last = first, v = 0;
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
  close(fds[0]);
  return last;
}

TEST(KillNine, TheStoreSurvivesTwoHundredKillsAtRandomMoments) {
  Scratch scratch;
  const std::string path = scratch.Path("prefs.db");
  std::mt19937 rng(18);
  // Mostly inside the write loop; a few right at start, while the file is being made or opened.
  std::uniform_int_distribution<int> micros(0, 20000);
  int level = 0, landed = 0;
  for (int kill = 0; kill < 200; ++kill) {
    auto delay = std::chrono::microseconds(kill % 10 == 0 ? kill / 10 * 50 : micros(rng));
    int reported = KillAfter(delay, [&](int fd) { WriteForever(path, fd); });
    if (!fs::exists(path)) {
      ASSERT_EQ(reported, -1) << "kill " << kill << ": writes reported without a file";
      continue;  // killed before the store made its file
    }

    ASSERT_EQ(IntegrityCheck(path), "ok") << "kill " << kill;
    auto prefs = Prefs::Open(path);
    ASSERT_NE(prefs->state(), Prefs::State::Recovered) << "kill " << kill << ": nothing may be taken for damage";
    ASSERT_NE(prefs->state(), Prefs::State::MemoryOnly) << "kill " << kill;
    int now = prefs->GetInt(keys::levelNoPref.name, 0);
    ASSERT_GE(now, level) << "kill " << kill << ": the level counter moved backwards";
    if (reported >= 0) {
      ++landed;
      ASSERT_GE(now, reported) << "kill " << kill << ": a write that had returned was lost";
      ASSERT_LE(now, reported + 1) << "kill " << kill;
    }
    // The level counter is written last, so the other keys hold this step's or the next one's.
    if (now > 0) {
      int cash = prefs->GetInt(keys::cashPref.name, -1);
      EXPECT_TRUE(cash == CashAt(now) || cash == CashAt(now + 1)) << "kill " << kill << ": cash " << cash;
      float fill = prefs->GetFloat(keys::rewardLoadFillerPref.name, -1);
      EXPECT_TRUE(fill == FillAt(now) || fill == FillAt(now + 1)) << "kill " << kill << ": fill " << fill;
      std::string ticks = prefs->GetString(keys::LastTimeClicked);
      EXPECT_TRUE(ticks == TicksAt(now) || ticks == TicksAt(now + 1)) << "kill " << kill << ": " << ticks;
    }
    level = now;
  }
  EXPECT_GE(landed, 40) << "the kills hardly landed inside the writes";
}

TEST(KillNine, TheHeadlessGameKilledWhilePlayingKeepsItsProgress) {
  Scratch scratch;
  const std::string content = PlaceholderContent(scratch);
  const std::string data = scratch.Path("d");
  const std::string db = scratch.Path("d/prefs.db");
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> millis(0, 1500);
  int level = 0, cash = 0;
  for (int kill = 0; kill < 12; ++kill) {
    // Killed while playing: the delay counts from the first frame, once the store is open.
    KillAfter(
        std::chrono::milliseconds(millis(rng)),
        [&](int fd) {
          if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
          RunMain({"--headless", "--autoplay", "--levels", "100000", "--ad-seconds", "0", "--data-dir", data,
                   "--content", content},
                  [fd](World&, long frames) {
                    int n = static_cast<int>(frames);
                    if (n == 1 && write(fd, &n, sizeof n) != sizeof n) _exit(3);
                  });
        },
        true);
    ASSERT_EQ(IntegrityCheck(db), "ok") << "kill " << kill;
    auto prefs = Prefs::Open(db);
    ASSERT_EQ(prefs->state(), Prefs::State::Opened) << "kill " << kill;
    int now = prefs->GetInt(keys::levelNoPref.name, 0);
    int coins = prefs->GetInt(keys::cashPref.name, 0);
    int step = prefs->GetInt(keys::levelprogressNo.name, 0);
    EXPECT_GE(now, level) << "kill " << kill;
    EXPECT_GE(coins, cash) << "kill " << kill << ": placeholder levels only pay";
    EXPECT_TRUE(step >= 0 && step <= 4) << "kill " << kill << ": " << step;
    level = now;
    cash = coins;
  }
  EXPECT_GT(level, 0) << "no level was finished between the kills";
  // And the game plays on from there.
  GameRun run = RunGame({"--headless", "--autoplay", "--levels", "2", "--ad-seconds", "0", "--data-dir", data,
                         "--content", content});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.ErrorLines().empty()) << run.ErrorLines().front();
  EXPECT_EQ(Prefs::Open(db)->GetInt(keys::levelNoPref.name, 0), level + 2);
}

}  // namespace
}  // namespace sg::reliability
