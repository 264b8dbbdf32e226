// Saved progress against a kill between the writes of one player action: moving on from a
// level, buying an upgrade, claiming a day card or a meter's reward each change several keys,
// and a kill after any single write must leave a state the player could have reached.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/world.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"

namespace sg::reliability {
namespace {

namespace keys = game::keys;
using Saved = std::map<std::string, Prefs::Value>;

Saved Sorted(const std::unordered_map<std::string, Prefs::Value>& values) { return {values.begin(), values.end()}; }

int IntOf(const Saved& s, const keys::IntKey& key) {
  auto it = s.find(key.name);
  return it == s.end() ? key.def : std::get<int>(it->second);
}

std::string Describe(const Saved& s) {
  std::string out;
  for (const auto& [k, v] : s) {
    out += k + "=";
    std::visit([&](const auto& x) {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) out += x;
      else out += std::to_string(x);
    }, v);
    out += " ";
  }
  return out;
}

// What the game's own rules say every reachable save holds, whatever the level: the cycle
// position follows the level number, and the start count and level follow the upgrades bought.
std::vector<std::string> BrokenRules(const Saved& s) {
  std::vector<std::string> broken;
  const int level = IntOf(s, keys::levelNoPref);
  if (IntOf(s, keys::levelprogressNo) != level % 5) broken.push_back("the cycle position is out of step with the level");
  if (IntOf(s, keys::currentCountPref) != IntOf(s, keys::rocketCountLevelPref) + 1)
    broken.push_back("the start count does not match the count upgrades bought");
  const int levelUpgrades = IntOf(s, keys::rocketUpgradeLevelPref);
  if (IntOf(s, keys::currentLevelPref) != (levelUpgrades == 0 ? 1 : 10 * levelUpgrades))
    broken.push_back("the start level does not match the level upgrades bought");
  return broken;
}

// The keys in which a state differs from another.
std::string Differences(const Saved& a, const Saved& b) {
  std::string out;
  for (const auto& [k, v] : a)
    if (auto it = b.find(k); it == b.end() || it->second != v) out += k + " ";
  for (const auto& [k, v] : b)
    if (!a.count(k)) out += k + " ";
  return out;
}

std::string Nearest(const Saved& saved, const std::vector<Saved>& states) {
  std::string best;
  std::size_t fewest = SIZE_MAX;
  for (const Saved& s : states) {
    std::string d = Differences(saved, s);
    std::size_t n = std::count(d.begin(), d.end(), ' ');
    if (n < fewest) fewest = n, best = d;
  }
  return best;
}

// Whether a state is one of those the run showed between two frames. The calendar's clock is
// the wall clock, written as the wait starts, so it is left out. A coin flight credits each
// coin as it lands, several in a frame: a balance part-way between two frames' balances, with
// nothing else changed, is one the player saw arrive.
bool Reachable(Saved saved, std::vector<Saved> states) {
  saved.erase(keys::LastTimeClicked);
  for (Saved& s : states) s.erase(keys::LastTimeClicked);
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i] == saved) return true;
    if (i + 1 == states.size()) break;
    const int cash = IntOf(saved, keys::cashPref);
    const int from = IntOf(states[i], keys::cashPref), to = IntOf(states[i + 1], keys::cashPref);
    Saved same = saved;
    same[keys::cashPref.name] = from;
    if (states[i].count(keys::cashPref.name) == 0) same.erase(keys::cashPref.name);
    if (same == states[i] && cash >= std::min(from, to) && cash <= std::max(from, to)) return true;
  }
  return false;
}

// The six-level bot run from an empty save (a base level among them, and upgrades, a day card
// and a meter's reward on the way).
std::vector<std::string> SixLevels(const std::string& data, int levels = 6) {
  return {"--headless", "--autoplay", "--levels", std::to_string(levels), "--ad-seconds", "0", "--data-dir", data};
}

// After every write call of the run, a forked child copies the save files as they stand: what
// a kill at that moment leaves on disk. Every copy must open as it is and hold one of the
// states the uninterrupted run showed between two frames.
TEST(AtomicActions, AKillAfterAnyWriteOfASixLevelRunLeavesAReachableState) {
  Scratch scratch;
  const std::string data = scratch.Path("d");
  const std::string db = scratch.Path("d/prefs.db");
  const fs::path copies = scratch.dir() / "copies";
  fs::create_directories(copies);
  int written = 0;
  Prefs::SetTestHook([&](const Prefs& p) {
    if (p.path() != db) return;
    ++written;
    pid_t pid = fork();
    if (pid == 0) {
      std::error_code ec;
      const std::string to = (copies / (std::to_string(written) + ".db")).string();
      fs::copy_file(db, to, ec);
      if (fs::exists(db + "-wal")) fs::copy_file(db + "-wal", to + "-wal", ec);
      _exit(ec ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << written;
  });
  std::vector<Saved> betweenFrames{Saved{}};
  GameRun run = RunGame(SixLevels(data), [&](World& world, long) {
    Saved now = Sorted(world.prefs().values());
    if (now != betweenFrames.back()) betweenFrames.push_back(std::move(now));
  });
  Prefs::SetTestHook({});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.ErrorLines().empty()) << run.ErrorLines().front();
  const Saved last = betweenFrames.back();
  EXPECT_EQ(IntOf(last, keys::levelNoPref), 6);
  EXPECT_GT(IntOf(last, keys::rocketCountLevelPref) + IntOf(last, keys::rocketUpgradeLevelPref), 0)
      << "the run bought no upgrade, so a purchase was never put to the test";
  ASSERT_GT(written, 20);

  int unreachable = 0;
  for (int n = 1; n <= written; ++n) {
    SCOPED_TRACE("killed after write " + std::to_string(n) + " of " + std::to_string(written));
    auto prefs = Prefs::Open((copies / (std::to_string(n) + ".db")).string());
    ASSERT_TRUE(prefs->state() == Prefs::State::Opened || prefs->state() == Prefs::State::Created);
    Saved saved = Sorted(prefs->values());
    for (const std::string& rule : BrokenRules(saved)) ADD_FAILURE() << rule << ": " << Describe(saved);
    if (Reachable(saved, betweenFrames)) continue;
    if (++unreachable <= 5)
      ADD_FAILURE() << "a state the run never showed, unlike the nearest in " << Nearest(saved, betweenFrames) << "| "
                    << Describe(saved);
  }
  EXPECT_EQ(unreachable, 0);
}

// The program itself stopped right after a commit, at a few points spread over the run, then
// started again on what it left: it plays on, and what it saves keeps the game's rules.
TEST(AtomicActions, TheGameStoppedAfterACommitPlaysOnFromWhatItLeft) {
  for (std::uint64_t stopAfter : {5u, 17u, 33u}) {
    SCOPED_TRACE("stopped after commit " + std::to_string(stopAfter));
    Scratch scratch;
    const std::string data = scratch.Path("d");
    const std::string db = scratch.Path("d/prefs.db");
    pid_t pid = fork();
    if (pid == 0) {
      Prefs::SetTestHook([stopAfter](const Prefs& p) {
        if (p.commits() == stopAfter) _exit(42);
      });
      RunMain(SixLevels(data));
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the run made fewer commits";
    ASSERT_EQ(IntegrityCheck(db), "ok");
    Saved left = Sorted(Prefs::Open(db)->values());
    for (const std::string& rule : BrokenRules(left)) ADD_FAILURE() << rule << ": " << Describe(left);

    GameRun run = RunGame(SixLevels(data, 2));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.ErrorLines().empty()) << run.ErrorLines().front();
    Saved after = Sorted(Prefs::Open(db)->values());
    EXPECT_EQ(IntOf(after, keys::levelNoPref), IntOf(left, keys::levelNoPref) + 2);
    for (const std::string& rule : BrokenRules(after)) ADD_FAILURE() << rule << ": " << Describe(after);
  }
}

}  // namespace
}  // namespace sg::reliability
