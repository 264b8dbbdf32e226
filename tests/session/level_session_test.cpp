/*
 * These tests check how a level session decides the outcome and steers time, cameras, gun and sky.
 * The stars are set on the interface by hand, then the session is asked to decide, and the result
 * is read from the win and fail panels. Waits are in real seconds and bracket the expected moment
 * from both sides, since slow motion changes the game's own clock. Sessions belong to their scene,
 * so each Load gives a fresh one with its once-only guards reset.
 */
#include "session/level_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render_data.h"
#include "session/level_fixture.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

class LevelSessionTest : public LevelFixture {
 protected:
  bool WinShown() { return Find("/UI/Win")->activeSelf(); }
  bool FailShown() { return Find("/UI/Fail")->activeSelf(); }
  // Gives the lowest active camera, or -1 when none is active.
  int LiveCamera() {
    for (int i = 0; i < 3; ++i)
      if (Find(("/Cams/C" + std::to_string(i)).c_str())->activeSelf()) return i;
    return -1;
  }
};

TEST_F(LevelSessionTest, ReadsTheRocketModelOnCreation) {
  // The pref is set before the load because the session reads it as it is created; a later change
  // would not show in rocketModel.
  prefs->SetInt(keys::rocketNoPref.name, 3);
  Load("RocketRun");
  EXPECT_EQ(Session().rocketModel, 3);
  Session().SavePrefs("rocketNoPref", 5);
  EXPECT_EQ(prefs->GetInt(keys::rocketNoPref.name, 0), 5);
}

TEST_F(LevelSessionTest, CheckWinDecidesOnceWhateverTheStars) {
  for (int firstStars : {0, 2}) {
    Load("RocketRun");
    Interface().stars = firstStars;
    Session().CheckWin(0, true);
    // 0 becomes 2 and 2 becomes 0, so a second decision would open the opposite panel.
    Interface().stars = 2 - firstStars;  // the later call would decide the other way
    Session().CheckWin(0, true);
    // A fail without stars waits 2 s whatever delay is passed, so the check has to come after
    // that.
    Seconds(2.1);
    EXPECT_TRUE(Session().checkedWin);
    EXPECT_EQ(WinShown(), firstStars > 0) << firstStars;
    EXPECT_EQ(FailShown(), firstStars == 0) << firstStars;
  }
}

TEST_F(LevelSessionTest, TheOutcomeShowsAfterItsDelayAtFullSpeed) {
  struct Case {
    int stars;
    float delay;
    bool slowMoOff;
    double showsAt;
    bool win;
  } cases[] = {
      {0, 5.5f, false, 2, false},  // no stars: a fail after 2 s and no slow motion, whatever was passed
      {0, 1.5f, true, 2, false},
      {1, 3, true, 3, true},
  };
  for (const Case& c : cases) {
    Load("RocketRun");
    Interface().stars = c.stars;
    Session().CheckWin(c.delay, c.slowMoOff);
    EXPECT_EQ(world->time().timeScale, 1);
    // The panel must still be hidden 0.05 s before its time and visible 0.05 s after it.
    Seconds(c.showsAt - 0.05);
    EXPECT_FALSE(WinShown() || FailShown()) << c.stars << " stars, delay " << c.delay;
    Seconds(0.1);
    EXPECT_EQ(WinShown(), c.win) << c.stars << " stars, delay " << c.delay;
    EXPECT_EQ(FailShown(), !c.win) << c.stars << " stars, delay " << c.delay;
  }
}

TEST_F(LevelSessionTest, RocketWinSlowMotionTakesARealSecondAndAHalfFirst) {
  Load("RocketRun");
  Interface().stars = 3;
  Session().CheckWin(2, false);
  // The scale is 0.2 for the first real second, 0.6 until 1.5 s, then 1. The delay of 2 s starts
  // only after that, so the panel is due at 3.5 s: still hidden at 3.45 s, shown at 3.65 s.
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(0.95);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.6f);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.6f);
  Seconds(0.1);
  EXPECT_EQ(world->time().timeScale, 1);
  // The level already counts as ended here, although its panel is still two seconds away.
  EXPECT_TRUE(Interface().isEnd());
  Seconds(1.9);
  EXPECT_FALSE(WinShown());
  Seconds(0.2);
  EXPECT_TRUE(WinShown());
}

TEST_F(LevelSessionTest, GuardedSlowMotionRunsOnceBlastSlowMotionEveryTime) {
  Load("RocketRun");
  Session().StartSlowMotion();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  EXPECT_EQ(world->time().timeScale, 1);
  // The first run is over by now, so it is the guard and not a running slow motion that refuses
  // this call.
  Session().StartSlowMotion();
  EXPECT_EQ(world->time().timeScale, 1);
  Session().BlastSlowMotion();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  Session().BlastSlowMotion();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(LevelSessionTest, StartingTwiceStartsOnceAndCamerasNeverWrap) {
  Load("RocketRun");
  EXPECT_EQ(LiveCamera(), 0);
  Interface().StartGame();
  Session().StartLevel();
  EXPECT_TRUE(Session().isDone());
  EXPECT_TRUE(Session().canStart);
  // Two starts that both took effect would have left the count at 2 and the last camera live.
  EXPECT_EQ(Session().cameraCount, 1);
  EXPECT_EQ(LiveCamera(), 1);
  Session().SwitchCamera();  // the end of the run
  EXPECT_EQ(LiveCamera(), 2);
  Session().SwitchCamera();  // nothing after the last camera
  EXPECT_EQ(Session().cameraCount, 2);
  EXPECT_EQ(LiveCamera(), 2);
}

TEST_F(LevelSessionTest, AirStrikeEndsByTheStars) {
  for (int stars : {0, 1}) {
    Load("RocketRun");
    Interface().stars = stars;
    Session().AirStrikeWin();
    Seconds(1.1);
    EXPECT_EQ(WinShown(), stars > 0);
    EXPECT_EQ(FailShown(), stars == 0);
  }
}

TEST_F(LevelSessionTest, DoubleGunSwapsTheGun) {
  Load("RocketRun");
  auto* second = world->CreateGameObject("DoubleGun");
  second->SetActive(false);
  Session().doubleGun = second;
  Session().GrantDoubleGun();
  EXPECT_TRUE(Session().isDoubleGun);
  EXPECT_FALSE(Find("/Gun")->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  // The session's gun now refers to the new object, so code that goes through it reaches the
  // active gun.
  EXPECT_EQ(Session().gun.get(), second);
}

TEST_F(LevelSessionTest, SkyAndFogFromTheirArraysAndOutOfRangeIsIgnored) {
  // Render data is installed before the load so that the session finds it when the level begins.
  sg::RenderSettings& rs = sg::InstallRenderData(*world);
  Load("RocketRun");
  auto day = std::make_shared<sg::Material>();
  day->name = "Day";
  Session().skies = {day};
  Session().fogColors = {sg::Color(0.1f, 0.2f, 0.3f)};
  Session().endFogColors = {sg::Color(0.9f, 0.8f, 0.7f)};
  Session().SetSky(0);
  EXPECT_EQ(rs.skybox, day);
  EXPECT_FLOAT_EQ(rs.fogColor.g, 0.2f);
  // The array holds a single sky, so 0 is its only valid index.
  Session().SetSky(4);  // a designer's slip: logged, nothing changes
  EXPECT_EQ(rs.skybox, day);
  Session().SetEndSky();
  EXPECT_EQ(rs.fogStartDistance, 500);
  EXPECT_EQ(rs.fogEndDistance, 650);
  EXPECT_FLOAT_EQ(rs.fogColor.r, 0.9f);
}

class PlaneLevelTest : public LevelSessionTest {};

TEST_F(PlaneLevelTest, APlaneLevelPicksItsSkyWhenTheLevelBegins) {
  // Only plane levels choose a sky on their own; the rocket run leaves it to the course.
  sg::RenderSettings& rs = sg::InstallRenderData(*world);
  // The scene file is replaced before Load reads it. This scene has no LevelInterface, so only the
  // render settings are checked.
  Write("scenes/level.json", R"({"assets": {"materials": {"A": {"shader": "sky"}, "B": {"shader": "sky"}}},
    "objects": [{"name": "GM", "components": [{"type": "LevelSession", "isPlaneLevel": true, "skies": ["A", "B"],
                 "fogColors": [[1, 0, 0], [0, 1, 0]]}]}]})");
  Load("RocketRun");
  ASSERT_TRUE(rs.skybox);
  // Either sky is a valid pick, so the test does not depend on which one is drawn.
  EXPECT_TRUE(rs.skybox->name == "A" || rs.skybox->name == "B");
  // The scene's own sky is A and the session's list holds only B, so a session that chose for
  // itself would be noticed.
  Write("scenes/level.json", R"({"settings": {"render": {"skybox": "A"}},
    "assets": {"materials": {"A": {"shader": "sky"}, "B": {"shader": "sky"}}},
    "objects": [{"name": "GM", "components": [{"type": "LevelSession", "isRocketRun": true, "skies": ["B"],
                 "fogColors": [[1, 0, 0]]}]}]})");
  Load("RocketRun");
  // Two more frames give a late choice time to show.
  Frames(2);
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->name, "A");
}

}  // namespace
}  // namespace game::test
