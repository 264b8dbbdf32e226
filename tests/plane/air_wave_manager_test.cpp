// The air waves: spawning without repetition and alternating sides, the first level's
// demonstration point, waves and the win, kills and combos.
#include "plane/air_wave_manager.h"

#include <gtest/gtest.h>

#include "plane/enemy_plane.h"
#include "plane/plane_fixture.h"
#include "plane/gun_turret.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

class WavesTest : public ::testing::Test {
 protected:
  // Plays plan `level` of the plans with `planes` planes in the scene and a gun.
  void Build(const Json& plans, int planes, int level = 0) {
    w->prefs().SetInt("planelevelNoPref", level);
    Json objects = GunObjects(1);
    objects.push_back(WavesObject(planes, plans));
    objects.push_back(UiObject());
    LoadScene(w, Scene(objects, plans));
    airWaves_ = AirWaveManager::Instance.get();
    airWaves_->turret = w.Find("Gun")->GetComponent<GunTurret>();
  }
  EnemyPlane& Plane(int i) { return *w.Find("Waves/Planes/P" + std::to_string(i))->GetComponent<EnemyPlane>(); }
  std::string HoldOf(int i) {
    sg::Transform* m = Plane(i).holdPoint.get();
    return m ? m->gameObject().path() : "";
  }
  std::string Combo() { return w.Find("Combo")->GetComponent<sg::Text>()->text; }

  sg::test::TestWorld w;
  AirWaveManager* airWaves_ = nullptr;
};

Json TwoLevels(Json first, Json second) {
  return {{"Level1", {{"planesPerWave", first}}}, {"Level2", {{"planesPerWave", second}}}};
}

// A plan would hang the level at its first wave that cannot end: one of no planes (only a
// death moves the waves on), or more planes in all than the scene holds (the refilled pool
// sends planes already shot down). Both are refused when the scene loads, naming the plan.
TEST(WavesLoad, PlansTheLevelCannotEndAreRefused) {
  struct Case {
    Json plans;
    int planes;
    const char* problem;  // "" when the scene loads
  };
  const Case cases[] = {
      {TwoLevels({3, 2}, {5}), 5, ""},
      {TwoLevels({0, 2}, {1}), 3, "planesPerWave[0]: expected a count of 1 or more"},
      {TwoLevels({3, 2}, {4, 2}), 5, "Level2: 6 planes in its waves, more than the 5 planes of the scene"},
  };
  for (const Case& c : cases) {
    sg::test::TestWorld w;
    Json objects = GunObjects(1);
    objects.push_back(WavesObject(c.planes, c.plans));
    objects.push_back(UiObject());
    auto r = w.Load(Scene(objects, c.plans).dump());
    if (*c.problem) {
      ASSERT_FALSE(r) << c.plans.dump();
      EXPECT_NE(r.error().find(c.problem), std::string::npos) << r.error();
      if (std::string(c.problem).find("planes of the scene") != std::string::npos) {
        EXPECT_NE(r.error().find("AirWaveManager.wavePlans"), std::string::npos) << r.error();
      }
    } else {
      EXPECT_TRUE(r) << r.error();
    }
  }
}

TEST_F(WavesTest, StartPlanesOfTheFirstLevelGatherAtTheDemonstrationPoint) {
  Build(TwoLevels({3, 2}, {1}), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(HoldOf(i), "/Waves/Demo");
    EXPECT_FALSE(Plane(i).isReleased);  // they wait to be released
  }
  airWaves_->ReleaseStartPlanes();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Plane(i).isReleased);
  for (int i = 0; i < 3; ++i) Plane(i).Dead();
  EXPECT_EQ(airWaves_->Wave(), 1);
  EXPECT_EQ(airWaves_->targetsLeft, 2);
  w.Seconds(AirWaveManager::kNextWaveDelay + 0.05f);
  // Wave planes of the same level hold at the normal positions and attack on arrival.
  EXPECT_EQ(HoldOf(3).rfind("/Waves/Hold", 0), 0u);
  EXPECT_EQ(HoldOf(4).rfind("/Waves/Hold", 0), 0u);
  EXPECT_TRUE(Plane(3).isReleased);
}

TEST_F(WavesTest, SidesAlternateAndHoldPositionsRepeatOnlyOnceUsedUp) {
  Build(TwoLevels({1}, {6}), 6, 1);
  // Planes 0, 2, 4 go to the first side (two hold positions), 1, 3, 5 to the second.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(HoldOf(i).rfind(i % 2 == 0 ? "/Waves/HoldA" : "/Waves/HoldB", 0), 0u) << i;
  EXPECT_NE(HoldOf(0), HoldOf(2));
  EXPECT_NE(HoldOf(1), HoldOf(3));
  EXPECT_TRUE(HoldOf(4) == HoldOf(0) || HoldOf(4) == HoldOf(2));  // reused after the refill
  // Two spawn points: every pair of planes uses both.
  for (int i = 0; i < 6; i += 2) EXPECT_NE(Plane(i).spawnX, Plane(i + 1).spawnX);
}

TEST_F(WavesTest, KillsCountAndTheLastPlaneWinsWithSlowMotion) {
  Build(TwoLevels({1, 1}, {1}), 2);
  Plane(0).Dead();
  EXPECT_EQ(airWaves_->killCount, 1);
  EXPECT_EQ(w.Find("Waves")->GetComponent<AirWaveManager>()->Wave(), 1);
  w.Seconds(AirWaveManager::kNextWaveDelay + 0.05f);
  ASSERT_TRUE(Plane(1).gameObject().activeSelf());
  Plane(1).Dead();
  EXPECT_EQ(airWaves_->killCount, 2);
  EXPECT_FALSE(airWaves_->turret->isLive);
  EXPECT_TRUE(LevelInterface::Instance->isEnd());
  w.Seconds(0.25f);
  EXPECT_FLOAT_EQ(w->time().timeScale, AirWaveManager::kSlowScale);
  w.Seconds(3);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1);
}

TEST_F(WavesTest, TheLastRocketOfTheLastWaveWinsWithoutSlowMotion) {
  Build(TwoLevels({1}, {1}), 1);
  ++airWaves_->targetsLeft;  // the plane's rocket is in flight
  Plane(0).Dead();
  EXPECT_FALSE(LevelInterface::Instance->isEnd());
  Plane(0).MissileHit({0, 5, 20}, true, true);
  EXPECT_TRUE(LevelInterface::Instance->isEnd());
  EXPECT_TRUE(airWaves_->turret->isLive);
  EXPECT_EQ(airWaves_->killCount, 1);
  for (int i = 0; i < 40; ++i) {
    w.Frames(1);
    ASSERT_FLOAT_EQ(w->time().timeScale, 1);
  }
}

TEST_F(WavesTest, CombosColourByKillsAndEndAfterThreeQuietSeconds) {
  Build(TwoLevels({1}, {1}), 1);
  airWaves_->comboText = w->CreateGameObject("Combo")->AddComponent<sg::Text>();
  struct Step {
    const char* text;
    int colour;
  };
  const Step steps[] = {{"x1", 0}, {"x2", 1}, {"x3", 2}, {"x4", 2}, {"x5", 3}};
  for (const Step& s : steps) {
    airWaves_->ShowKillCombo({0, 5, 30});
    EXPECT_EQ(Combo(), s.text);
    EXPECT_EQ(airWaves_->comboColor, s.colour) << s.text;
    EXPECT_EQ(w.Find("Combo")->GetComponent<sg::Text>()->color, airWaves_->comboColors[s.colour]);
    w.Seconds(2.5f);  // kills less than 3 s apart keep the combo
  }
  w.Seconds(3.1f);
  EXPECT_EQ(Combo(), "");  // the label goes with the combo
  airWaves_->ShowKillCombo({0, 5, 30});
  EXPECT_EQ(Combo(), "x1");
  EXPECT_EQ(airWaves_->comboColor, 0);
  airWaves_->ClearCombo();
  airWaves_->ShowBlastCombo(6, {0, 5, 30});
  EXPECT_EQ(Combo(), "x6");
  EXPECT_EQ(airWaves_->comboColor, 1);
}

TEST(AirWaveManagerCombo, ColourIndexTables) {
  struct Case {
    int combo, kill, blast;
  };
  const Case cases[] = {{1, 0, 0}, {2, 1, 0}, {4, 2, 0}, {5, 3, 1}, {9, 3, 1}, {10, 3, 2}, {14, 3, 2}, {15, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(AirWaveManager::KillComboColor(c.combo, -1), c.kill) << c.combo;
    EXPECT_EQ(AirWaveManager::BlastComboColor(c.combo, -1), c.blast) << c.combo;
  }
  // A negative combo keeps the colour in use.
  EXPECT_EQ(AirWaveManager::KillComboColor(-2, 2), 2);
  EXPECT_EQ(AirWaveManager::BlastComboColor(-2, 3), 3);
}

TEST_F(WavesTest, AfterTheLastPlaneLevelARandomPlanIsPlayed) {
  Build(TwoLevels({1}, {2}), 3, 7);
  EXPECT_GE(airWaves_->planNumber, 0);
  EXPECT_LT(airWaves_->planNumber, 2);
}

TEST_F(WavesTest, MoveNextLevelSavesTheCounter) {
  Build(TwoLevels({1}, {1}), 1);
  airWaves_->MoveNextLevel();
  EXPECT_EQ(w->prefs().GetInt("planelevelNoPref", 0), 1);
  EXPECT_EQ(airWaves_->planeLevelNumber, 1);
}

TEST(WavePlan, PlansAreCheckedWhenRead) {
  struct Case {
    const char* json;
    const char* problem;  // "" when it reads
  };
  const Case cases[] = {
      {R"({"planesPerWave": [3, 2], "unlockedPlane": 1, "meterShare": 0.5})", ""},
      {R"({"planesPerWave": []})", "planesPerWave"},
      {R"({"planesPerWave": [1, -2]})", "planesPerWave[1]"},
      {R"({"planesPerWave": [2, 0]})", "planesPerWave[1]"},
      {R"({"planesPerWave": [1], "unlockedPlane": -1})", "unlockedPlane"},
      {R"({"planesPerWave": [1], "waves": 2})", "unknown key"},
  };
  for (const Case& c : cases) {
    WavePlan plan;
    std::string err = ParseWavePlan(Json::parse(c.json), plan);
    if (*c.problem) EXPECT_NE(err.find(c.problem), std::string::npos) << c.json << ": " << err;
    else EXPECT_EQ(err, "") << c.json;
  }
}

}  // namespace
}  // namespace game::test
