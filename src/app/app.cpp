#include "app/app.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <unistd.h>
#include <fstream>

#include <fmt/format.h>
#include <iterator>

#include "app/data_check.h"
#include "app/layout_moments.h"
#include "app/options.h"
#include "app/services.h"
#include "platform/load_context.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "economy/economy_manager.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/run_stats.h"

namespace sg::app {
namespace {

namespace fs = std::filesystem;

constexpr float kHeadlessStep = 1.0f / 60.0f;
// A bot run that has not finished its levels after this much game time per level is stuck.
constexpr double kStallSecondsPerLevel = 900.0;

// One line on stderr, whatever the message holds (a prefab's problems come on lines of their own).
int Fatal(std::string message) {
  for (std::size_t at; (at = message.find(":\n")) != std::string::npos;) message.replace(at, 2, ": ");
  for (char& c : message)
    if (c == '\n') c = ';';
  std::fprintf(stderr, "swarmgate: %s\n", message.c_str());
  return 1;
}

// Why a file cannot be written at path, or empty when it can: checked before a run whose
// output comes only at its end.
std::string UnwritableFile(const std::string& path) {
  std::error_code ec;
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (fs::is_directory(path, ec)) return "it is a folder";
  if (!fs::is_directory(dir, ec)) return "no folder " + dir.string();
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  return {};
}

bool WriteJson(const std::string& path, const Json& j) {
  std::ofstream out(path);
  if (!out) return false;
  out << j.dump(1) << "\n";
  return static_cast<bool>(out);
}

// Resident memory of the program in KiB (Linux), or -1 where /proc is not there.
long ResidentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds from the allocator, in KiB: against the resident size it tells a
// leak (this grows) from the allocator's own fragmentation (only the resident size grows).
long HeapInUseKiB() {
#if defined(__GLIBC__)
  struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
  return -1;
#endif
}

// With --stats a headless run prints one line per scene it enters, so that long runs can
// check the time scale each level starts with and follow the memory level by level.
void TrackLevelStarts(World& world) {
  world.scenes().onLoaded.push_back([&world](const std::string& name, int index) {
    const game::RunStats& s = game::Stats(world);
    std::printf("level-start scene=%s index=%d ended=%d won=%d failed=%d abandoned=%d frame=%lld unscaledSeconds=%.3f timeScale=%.9g rssKiB=%ld heapKiB=%ld objects=%zu\n",
                name.c_str(), index, s.levelsEnded(), s.levelsWon, s.levelsFailed, s.levelsAbandoned,
                static_cast<long long>(world.time().frameCount),
                world.time().unscaledTime, static_cast<double>(world.time().timeScale), ResidentKiB(), HeapInUseKiB(), world.objectCount());
    std::fflush(stdout);
  });
}

// With --stats a headless run prints one line per level that ends, with what no analytics
// event carries: the run's power against the level's marks, the stars, the level's reward and
// the next upgrade prices (a balance report reads them). "na" where the scene lacks the part;
// the power may be negative (rockets lost).
class LevelEnds {
 public:
  void Frame(World& world) {
    const game::RunStats& s = game::Stats(world);
    if (s.levelsEnded() == reported_) return;
    reported_ = s.levelsEnded();
    const bool won = s.levelsWon > won_;
    won_ = s.levelsWon;
    const game::LevelInterface* ui = game::LevelInterface::Instance.get();
    const game::LevelSession* session = game::LevelSession::Instance.get();
    const game::EconomyManager* eco = game::EconomyManager::Instance.get();
    const game::SwarmController* swarm = ui ? ui->swarm.get() : nullptr;
    auto value = [](bool present, double v) { return present ? fmt::format("{:.9g}", v) : std::string("na"); };
    std::printf("level-end scene=%s won=%d levelNo=%s stars=%s power=%s passPower=%s winPower=%s reward=%s "
                "minReward=%s maxReward=%s countCost=%s upgradeCost=%s cash=%s unscaledSeconds=%.3f\n",
                world.scenes().activeName().c_str(), won ? 1 : 0, value(ui, ui ? ui->levelNumber : 0).c_str(),
                value(ui, ui ? ui->stars : 0).c_str(), value(swarm, swarm ? swarm->gainedPower : 0).c_str(),
                value(session, session ? session->passPower : 0).c_str(),
                value(session, session ? session->winPower : 0).c_str(),
                value(eco, eco ? eco->currentReward : 0).c_str(), value(eco, eco ? eco->minReward : 0).c_str(),
                value(eco, eco ? eco->maxReward : 0).c_str(), value(eco, eco ? eco->countCost : 0).c_str(),
                value(eco, eco ? eco->levelCost : 0).c_str(), value(ui, ui ? ui->cash : 0).c_str(),
                world.time().unscaledTime);
    std::fflush(stdout);
  }

 private:
  int reported_ = 0;
  int won_ = 0;
};

// With --stats a headless run ends with one line per scene it played: the game time and wall
// time spent in it, so that the speed of each level kind can be read from one long run.
class SceneTimes {
 public:
  void Enter(const std::string& name, long long frame) {
    Close(frame);
    current_ = name;
    ++totals_[name].visits;
  }
  void Print(long long frame) {
    Close(frame);
    for (const auto& [name, t] : totals_)
      std::printf("scene-time scene=%s visits=%d gameSeconds=%.1f wallSeconds=%.3f speed=%.0f\n", name.c_str(), t.visits,
                  t.frames * kHeadlessStep, t.wall, t.wall > 0 ? t.frames * kHeadlessStep / t.wall : 0.0);
    std::fflush(stdout);
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Total {
    int visits = 0;
    long long frames = 0;
    double wall = 0;
  };
  void Close(long long frame) {
    Clock::time_point now = Clock::now();
    if (!current_.empty()) {
      totals_[current_].frames += frame - since_;
      totals_[current_].wall += std::chrono::duration<double>(now - start_).count();
    }
    since_ = frame;
    start_ = now;
  }
  std::map<std::string, Total> totals_;
  std::string current_;
  long long since_ = 0;
  Clock::time_point start_ = Clock::now();
};

}  // namespace

bool StopConditionsMet(const Options& o, World& world, long frames) {
  if (o.frames && frames >= *o.frames) return true;
  if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) return true;
  if (o.levels && game::Stats(world).levelsMovedOn >= *o.levels) return true;
  return false;
}

int Main(int argc, char** argv, const FrameObserver& observe) {
  int code = 0;
  auto parsed = ParseOptions(argc, argv, code);
  if (!parsed) return code;
  const Options& o = *parsed;
  if (o.quiet) log::Logger()->set_level(spdlog::level::warn);

  std::string content = o.contentDir.empty() ? DefaultContentDir(argv[0]) : o.contentDir;
  std::string index = content + "/scenes/index.json";
  if (!fs::exists(index)) return Fatal("no game data at " + content + " (missing scenes/index.json; see --content)");
  if (o.checkData) {
    auto checked = CheckGameData(content, index);
    if (!checked) return Fatal(checked.error());
    std::printf("swarmgate: game data at %s is good: %d scenes, %d prefabs\n", content.c_str(), checked->scenes,
                checked->prefabs);
    return 0;
  }

  if (!o.screenshot.empty())
    if (std::string why = UnwritableFile(o.screenshot); !why.empty())
      return Fatal("cannot write the screenshot " + o.screenshot + " (" + why + ")");

  // Made before the world and so closed after it: components still write as the world takes
  // them down (a bonus level counts itself in OnDestroy), and the store flushes as it closes.
  std::unique_ptr<Prefs> prefs;
  World world(WorldOptions{o.seed, content});
  if (auto r = world.scenes().LoadBuildList(index); !r) return Fatal(r.error());
  std::string start = o.scene.empty() ? world.scenes().buildList().front().name : o.scene;
  if (!world.scenes().FindEntry(start)) return Fatal("unknown scene \"" + start + "\" (not in " + index + ")");
  game::TrackSceneLoads(world);
  SceneTimes sceneTimes;
  LevelEnds levelEnds;
  if (o.headless && o.stats) {
    TrackLevelStarts(world);
    world.scenes().onLoaded.push_back(
        [&](const std::string& name, int) { sceneTimes.Enter(name, static_cast<long long>(world.time().frameCount)); });
  }
  auto installed = InstallServices(world, o);
  if (!installed) return Fatal(installed.error());

  // The first scene is built and checked before the saved progress is opened; every later
  // scene is checked as it loads, and a bad one stops the run with the same message.
  if (auto r = world.scenes().Prepare(start); !r) return Fatal(r.error());

  // Only now, with options and the first scene known to be good, is the saved progress opened.
  std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  prefs = Prefs::Open((fs::path(dataDir) / "prefs.db").string());
  world.SetPrefs(prefs.get());
  if (auto r = world.scenes().LoadNow(start); !r) return Fatal(r.error());

  long frames = 0;
  int result = 0;
  if (o.headless) {
    while (!StopConditionsMet(o, world, frames)) {
      BeforeFrame(world, o);
      world.Step(kHeadlessStep);
      ++frames;
      if (world.failed()) return Fatal(world.failure());
      if (o.stats) levelEnds.Frame(world);
      if (observe) observe(world, frames);
      if (o.levels && world.time().unscaledTime > kStallSecondsPerLevel * *o.levels)
        return Fatal("the run stalled: " + std::to_string(game::Stats(world).levelsMovedOn) + " of " +
                     std::to_string(*o.levels) + " levels done after " +
                     std::to_string(static_cast<long>(world.time().unscaledTime)) + " s");
    }
  } else {
    result = RunWindowed(world, o, [&](long f) { return StopConditionsMet(o, world, f); });
    if (world.failed()) return Fatal(world.failure());
  }

  if (!o.dumpState.empty() && !WriteJson(o.dumpState, DumpWorld(world)))
    return Fatal("cannot write " + o.dumpState);
  if (auto r = FinishServices(world, o); !r) return Fatal(r.error());
  if (const LayoutRun* run = world.TryGet<LayoutRun>(); run && o.checkLayout) {
    std::printf("layout: %d moments checked, %d findings, %d known ones still to fix\n", run->moments(), run->findings(),
                run->known());
    if (run->findings() > 0 && result == 0) result = 1;
  }
  if (o.headless && o.stats) sceneTimes.Print(static_cast<long long>(world.time().frameCount));
  return result;
}

}  // namespace sg::app
