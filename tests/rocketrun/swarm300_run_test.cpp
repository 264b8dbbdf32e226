// The benchmark run of scripts/bench --play300, headless: the Swarm300 scene with its scripted
// drags (bench/swarm300_input.json) from fresh progress. The frame figures it is run for are
// only as good as the run is alike each time: the swarm must reach 300 rockets early, hold them
// for most of the course and end with the finale and a won level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "common/test_world.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_interface.h"
#include "session/run_stats.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What the run saw, frame by frame.
struct Seen {
  int most = 0;             // rockets at most
  long runFrames = 0;       // the swarm flying the course (started, not yet in the end zone)
  long runFramesAtMost = 0; // ... with 300 rockets
  bool finale = false;
  bool won = false;
};

TEST(Swarm300Run, TheScriptedRunHoldsThreeHundredRocketsToTheFinale) {
  const fs::path data = fs::temp_directory_path() / "sg_swarm300_run";
  fs::remove_all(data);
  const std::string input = sg::test::DataDir() + "/../bench/swarm300_input.json";
  // The same stop as the benchmark's: the win panel shows a few seconds before.
  std::vector<std::string> args = {"swarmgate", "--headless", "--quiet", "--scene", "Swarm300", "--input", input,
                                   "--seconds", "55", "--data-dir", data.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Seen seen;
  int code = sg::app::Main(static_cast<int>(argv.size()), argv.data(), [&](sg::World& world, long) {
    const LevelInterface* ui = LevelInterface::Instance.get();
    const SwarmController* swarm = ui ? ui->swarm.get() : nullptr;
    if (!swarm) return;
    seen.most = std::max(seen.most, swarm->rocketObjects());
    seen.finale = seen.finale || swarm->inEndSequence;
    if (!swarm->stopMovement && !swarm->inEndSequence) {
      ++seen.runFrames;
      if (swarm->rocketObjects() == 300) ++seen.runFramesAtMost;
    }
    seen.won = Stats(world).levelsWon > 0;
  });
  fs::remove_all(data);
  ASSERT_EQ(code, 0) << "the scene, its course or the input timeline did not load";
  EXPECT_EQ(seen.most, 300);
  // About 25 s of course, all but the first three rows' 5 s of it at 300.
  EXPECT_GT(seen.runFrames, 20 * 60);
  EXPECT_GT(seen.runFramesAtMost, seen.runFrames * 3 / 4) << seen.runFramesAtMost << " of " << seen.runFrames;
  EXPECT_TRUE(seen.finale);
  EXPECT_TRUE(seen.won);
}

Json Read(const std::string& file) {
  std::ifstream in(sg::test::DataDir() + "/" + file);
  return Json::parse(in);
}

// The benchmark scene is the rocket run but for its name, its comment and its course list, so
// that its figures stand for the level players play; a change to the one goes to the other.
TEST(Swarm300Run, TheSceneIsTheRocketRunButForItsCourses) {
  Json bench = Read("scenes/swarm300.json");
  Json run = Read("scenes/rocket_run.json");
  bool courseFound = false;
  for (Json& o : bench["objects"])
    if (o.value("prefab", "") == "Course") {
      Json& root = o["set"]["."];
      ASSERT_TRUE(root.contains("CourseBuilder.courses"));
      for (const Json& c : root["CourseBuilder.courses"]) EXPECT_EQ(c, "courses/swarm300.json");
      root.erase("CourseBuilder.courses");
      courseFound = true;
    }
  ASSERT_TRUE(courseFound);
  for (Json* scene : {&bench, &run}) {
    scene->erase("name");
    scene->erase("comment");
  }
  EXPECT_TRUE(bench == run) << "scenes/swarm300.json has drifted from scenes/rocket_run.json: "
                            << Json::diff(run, bench).dump();
}

}  // namespace
}  // namespace game::test
