// The shipped end zone: the row a designer built must let every camera stage happen, and a
// swarm arriving either way (diving down the course or flying ahead after a curve) must fly
// into every building's volume and end the run.
#include <gtest/gtest.h>

#include <string>

#include "common/test_world.h"
#include "finale/end_sequence.h"
#include "finale/target_building.h"
#include "platform/prefs.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_session.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// The prefabs are used as they are, and only the references from one prefab to another are set
// here, since those exist only once all three stand in one scene.
const char* kScene = R"({"objects": [
  {"prefab": "GameManager", "set": {".": {"LevelSession.isRocketRun": true}}},
  {"prefab": "Swarm", "set": {".": {"SwarmController.session": "/GameManager"}}},
  {"prefab": "EndZone", "set": {".": {"EndSequence.swarm": "/Swarm", "EndSequence.session": "/GameManager"}}}
]})";

// A failed ASSERT leaves only this helper, not the test that called it, so the lines after Load
// still run.
void Load(TestWorld& w) {
  auto r = w.Load(kScene, "end_zone.json");
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

EndSequence& End(TestWorld& w) { return *w.Find("/EndZone")->GetComponent<EndSequence>(); }
SwarmController& Swarm(TestWorld& w) { return *w.Find("/Swarm")->GetComponent<SwarmController>(); }

TEST(EndZone, TheRowReachesEveryCameraStage) {
  TestWorld w;
  Load(w);
  EndSequence& e = End(w);
  const int row = e.targetRow->childCount();
  // Thirteen broken buildings bring the boss camera and the boss itself stands last, so a row
  // needs at least 14.
  ASSERT_GE(row, 14);
  ASSERT_EQ(static_cast<int>(e.targets.size()), row);
  int standing = 0;
  for (int i = 0; i < row; ++i) {
    TargetBuilding& b = *e.targets[i];
    EXPECT_EQ(b.transform().GetSiblingIndex(), i) << "the target order is the row order";
    EXPECT_EQ(b.isBoss, i == row - 1) << "only the last building is the jackpot boss";
    EXPECT_FALSE(b.healthMultipliers.empty());
    if (!b.isBoss) {
      ++standing;
      EXPECT_GE(b.pieceBodies.size(), 8u) << b.gameObject().path();
    } else {
      EXPECT_GE(b.bossAnimators.size(), 2u);
      EXPECT_EQ(b.bossSounds.size(), b.bossAnimators.size());
    }
    // Health must rise strictly from one building to the next; two equal neighbours fail. The boss
    // is left out of the comparison.
    if (i > 0 && !b.isBoss) {
      EXPECT_GT(b.health, e.targets[i - 1]->health) << "the row grows tougher";
    }
  }
  EXPECT_GE(standing, EndSequence::kBossStage) << "the boss camera needs thirteen broken buildings";
  EXPECT_FALSE(e.bossNames.empty());
  EXPECT_TRUE(e.wideCamera);
  EXPECT_TRUE(e.bossCamera);
}

// One way of reaching the end zone: where the swarm starts, its rotation as Euler angles in
// degrees, and the flight mode it is in.
struct Arrival {
  const char* name;
  sg::Vector3 start;
  sg::Vector3 rotation;
  bool isForward;
};

class EndZoneRun : public ::testing::TestWithParam<Arrival> {};

// A strong swarm breaks the whole row up to the boss, sees the boss camera and ends the run.
TEST_P(EndZoneRun, AStrongSwarmReachesTheBossAndEndsTheRun) {
  const Arrival& a = GetParam();
  TestWorld w;
  Load(w);
  SwarmController& s = Swarm(w);
  s.transform().SetPosition(a.start);
  s.transform().SetEulerAngles(a.rotation);
  s.isForward = a.isForward;
  s.StartRun();
  s.AddRockets(59, s.transform().position(), true);
  // Power is set after the rockets are added, so the total is 40000 whatever adding them did to
  // it.
  s.power = 40000;
  s.moveSpeed = 30;
  EndSequence& e = End(w);
  LevelSession& levelSession = *w.Find("/GameManager")->GetComponent<LevelSession>();
  // Up to 2400 frames of 1/30 s, about 80 seconds, are allowed. The limit keeps a swarm that
  // misses a volume from looping forever; the checks below then fail instead.
  for (int f = 0; f < 60 * 40 && !levelSession.checkedWin; ++f) w.Frames(1, 1.0f / 30);
  EXPECT_TRUE(e.entered()) << a.name;
  EXPECT_GE(s.targetsDestroyed, EndSequence::kBossStage) << a.name;
  EXPECT_TRUE(levelSession.checkedWin) << a.name << ": the run ends";
  // The record is an index counted from 0, so thirteen broken buildings mean at least 12.
  EXPECT_GE(w->prefs().GetInt("HighscoreBoardNoPref", -1), EndSequence::kBossStage - 1);
  // The boss camera comes on half a second after its stage is reached, which may be later than the
  // win check, so the test waits before looking.
  w.Seconds(1);
  EXPECT_TRUE(e.bossCamera->activeSelf()) << a.name;
}

// The last argument turns each arrival's name into the test name suffix. GoogleTest accepts only
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Arrivals, EndZoneRun,
                         ::testing::Values(Arrival{"diving", {0, 14, 0}, {45, 0, 0}, true},
                                           Arrival{"ahead", {0, 0, -20}, {-45, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
