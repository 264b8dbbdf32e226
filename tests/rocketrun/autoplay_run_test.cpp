// Headless runs of the shipped rocket-run scene played by the autoplay bot: every designed
// course is flown to its end zone with stars, and the poor player fails.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

// The defaults stand for a run that did not get that far: course stays -1 if the scene fails to
// load, and power stays 0 unless the end zone is reached.
struct Outcome {
  bool reachedEnd = false;
  int course = -1;
  int stars = 0;
  int power = 0;
  double seconds = 0;
};

// Plays rocket run runNo (its course is chosen as the game chooses it) until the swarm flies
// into the end zone, at most limit seconds of game time.
Outcome Play(int runNo, bool poor, float limit = 120) {
  sg::World world(sg::WorldOptions{7, sg::test::DataDir()});
  auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  EXPECT_TRUE(build) << build.error();
  sg::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.autoplayStyle = poor ? "poor" : "good";
  auto services = sg::app::InstallServices(world, o);
  EXPECT_TRUE(services) << services.error();
  // The course is chosen from this stored number, so it is set before the scene loads.
  world.prefs().SetInt("rocketLevelNoPref", runNo);
  auto loaded = world.scenes().LoadNow("RocketRun");
  EXPECT_TRUE(loaded) << loaded.error();
  Outcome out;
  if (!loaded) return out;
  const float dt = 1.0f / 60;
  sg::Ref<SwarmController> swarm = world.FindObjectOfType<SwarmController>();
  // The default limit gives about 7200 frames; a failed world stops the loop early and is reported
  // below it.
  for (int f = 0; f < static_cast<int>(limit / dt) && !world.failed(); ++f) {
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    if (swarm && swarm->inEndSequence) {
      out.reachedEnd = true;
      // Power is taken as the end sequence starts, while stars and course are read after the loop,
      // even when the limit ran out.
      out.power = swarm->gainedPower;
      break;
    }
  }
  EXPECT_FALSE(world.failed()) << world.failure();
  if (auto* course = world.FindObjectOfType<CourseBuilder>()) out.course = course->CourseIndex();
  if (auto* ui = world.FindObjectOfType<LevelInterface>()) out.stars = ui->stars;
  out.seconds = world.time().time;
  return out;
}

class AutoplayRun : public ::testing::TestWithParam<int> {
 protected:
  // The logger outlives the test, so TearDown sets the info level again for the tests that follow.
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(AutoplayRun, GoodBotFliesTheDesignedCourseToItsEndZoneWithStars) {
  Outcome r = Play(GetParam(), false);
  EXPECT_EQ(r.course, GetParam());
  EXPECT_TRUE(r.reachedEnd) << "course " << GetParam() << " after " << r.seconds << " s";
  EXPECT_GE(r.stars, 1) << "course " << GetParam() << ": power " << r.power;
}

// Range leaves out its upper bound: runs 0 to 13, for which run number and course index are equal.
INSTANTIATE_TEST_SUITE_P(DesignedCourses, AutoplayRun, ::testing::Range(0, 14));

TEST(AutoplayPoorRun, TakesTheWorstGatesAndFails) {
  sg::log::Logger()->set_level(spdlog::level::err);
  for (int run : {0, 6}) {
    Outcome r = Play(run, true);
    // A run cut short would leave power at 0 and pass the power check below, so reaching the end
    // is checked too.
    EXPECT_TRUE(r.reachedEnd) << "course " << run;
    EXPECT_EQ(r.stars, 0) << "course " << run << ": power " << r.power;
    EXPECT_LE(r.power, 0) << "course " << run;
  }
  sg::log::Logger()->set_level(spdlog::level::info);
}

TEST(AutoplayCycle, RunsAfterTheDesignedCoursesPlayTheCycle) {
  sg::log::Logger()->set_level(spdlog::level::err);
  // Run 14 is the first past the designed courses and starts the cycle at 11. Three seconds are
  // enough because the course is read whether or not the end is reached.
  Outcome r = Play(14, false, 3);
  EXPECT_EQ(r.course, 11);
  sg::log::Logger()->set_level(spdlog::level::info);
}

}  // namespace
}  // namespace game::test
