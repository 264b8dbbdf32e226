/*
 * Drives the game manager inside a small loaded level and checks how a run starts, ends and looks.
 * The star count held by the UI decides between the win and fail panels, while the manager adds
 * the delay and slow motion that come before them. The tests set the stars, call the manager and
 * then advance time, because the outcome is fixed at the call and shown later. Looped cases reload
 * the scene, since a decision once taken holds for the rest of it.
 */
#include "session/gamemanager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render_data.h"
#include "session/level_fixture.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

class GamemanagerTest : public LevelFixture {
 protected:
  bool WinShown() { return Find("/UI/Win")->activeSelf(); }
  bool FailShown() { return Find("/UI/Fail")->activeSelf(); }
  // Gives the lowest index among the three cameras that is active, or -1 when none is.
  int LiveCamera() {
    for (int i = 0; i < 3; ++i)
      if (Find(("/Cams/C" + std::to_string(i)).c_str())->activeSelf()) return i;
    return -1;
  }
};

TEST_F(GamemanagerTest, ReadsTheRocketModelOnCreation) {
  prefs->SetInt(keys::rocketNoPref.name, 3);
  Load("RocketRun");
  EXPECT_EQ(gm().rocketNoPref, 3);
  // SavePrefs takes the key as text while the check reads it through the key constant, so the two
  // spellings have to agree.
  gm().SavePrefs("rocketNoPref", 5);
  EXPECT_EQ(prefs->GetInt(keys::rocketNoPref.name, 0), 5);
}

TEST_F(GamemanagerTest, CheckWinDecidesOnceWhateverTheStars) {
  for (int firstStars : {0, 2}) {
    Load("RocketRun");
    ui().starVal = firstStars;
    gm().CheckWin(0, true);
    // Turns 0 into 2 and 2 into 0, so a second decision would bring up the opposite panel.
    ui().starVal = 2 - firstStars;  // the later call would decide the other way
    gm().CheckWin(0, true);
    // Zero was passed as the delay, but a fail still waits its fixed 2 s, so the check has to come
    // later than that.
    Seconds(2.1);
    EXPECT_TRUE(gm().checkedWin);
    EXPECT_EQ(WinShown(), firstStars > 0) << firstStars;
    EXPECT_EQ(FailShown(), firstStars == 0) << firstStars;
  }
}

TEST_F(GamemanagerTest, TheOutcomeShowsAfterItsDelayAtFullSpeed) {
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
    ui().starVal = c.stars;
    gm().CheckWin(c.delay, c.slowMoOff);
    EXPECT_EQ(world->time().timeScale, 1);
    // Looks 0.05 s before and after the due time: with a delay of 3, no panel at 2.95 s and the
    // right one at 3.05 s.
    Seconds(c.showsAt - 0.05);
    EXPECT_FALSE(WinShown() || FailShown()) << c.stars << " stars, delay " << c.delay;
    Seconds(0.1);
    EXPECT_EQ(WinShown(), c.win) << c.stars << " stars, delay " << c.delay;
    EXPECT_EQ(FailShown(), !c.win) << c.stars << " stars, delay " << c.delay;
  }
}

// Timeline in real seconds from the call: scale 0.2 until 1.0, 0.6 until 1.5, then 1. Only then
// does the passed delay of 2 s begin, so the panel is due at 3.5. The checks fall at 0.95, 1.05,
// 1.45, 1.55, 3.45 and 3.65.
TEST_F(GamemanagerTest, RocketWinSlowMotionTakesARealSecondAndAHalfFirst) {
  Load("RocketRun");
  ui().starVal = 3;
  gm().CheckWin(2, false);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(0.95);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.6f);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.6f);
  Seconds(0.1);
  EXPECT_EQ(world->time().timeScale, 1);
  // The level already counts as ended here, about two seconds before the panel is up.
  EXPECT_TRUE(ui().isEnd());
  Seconds(1.9);
  EXPECT_FALSE(WinShown());
  Seconds(0.2);
  EXPECT_TRUE(WinShown());
}

TEST_F(GamemanagerTest, GuardedSlowMotionRunsOnceBlastSlowMotionEveryTime) {
  Load("RocketRun");
  gm().StartSlowMO();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  EXPECT_EQ(world->time().timeScale, 1);
  // The guard is used up, so this call leaves the scale at 1. BlastSlowMo has no such guard and
  // slows time on both calls below.
  gm().StartSlowMO();
  EXPECT_EQ(world->time().timeScale, 1);
  gm().BlastSlowMo();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  gm().BlastSlowMo();
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.2f);
  Seconds(1.05);
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(GamemanagerTest, StartingTwiceStartsOnceAndCamerasNeverWrap) {
  Load("RocketRun");
  EXPECT_EQ(LiveCamera(), 0);
  // Starting through the UI already reaches the manager, so the direct call after it is the second
  // start. The camera count must stay at 1.
  ui().StartGame();
  gm().GameStart();
  EXPECT_TRUE(gm().isDone());
  EXPECT_TRUE(gm().canStart);
  EXPECT_EQ(gm().cameraCount, 1);
  EXPECT_EQ(LiveCamera(), 1);
  gm().ChangeCam();  // the end of the run
  EXPECT_EQ(LiveCamera(), 2);
  gm().ChangeCam();  // nothing after the last camera
  EXPECT_EQ(gm().cameraCount, 2);
  EXPECT_EQ(LiveCamera(), 2);
}

TEST_F(GamemanagerTest, AirStrikeEndsByTheStars) {
  for (int stars : {0, 1}) {
    Load("RocketRun");
    ui().starVal = stars;
    gm().AirstrikeWin();
    // Either panel is up within 1.1 s, sooner than the 2 s a fail takes through CheckWin.
    Seconds(1.1);
    EXPECT_EQ(WinShown(), stars > 0);
    EXPECT_EQ(FailShown(), stars == 0);
  }
}

TEST_F(GamemanagerTest, DoubleGunSwapsTheGun) {
  Load("RocketRun");
  auto* second = world->CreateGameObject("DoubleGun");
  second->SetActive(false);
  gm().doubleGunObj = second;
  gm().RvDoubleGun();
  EXPECT_TRUE(gm().isDoubleGun);
  EXPECT_FALSE(Find("/Gun")->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  // The reference must follow the swap, or code using gunObj would go on addressing the gun that
  // was switched off.
  EXPECT_EQ(gm().gunObj.get(), second);
}

TEST_F(GamemanagerTest, SkyAndFogFromTheirArraysAndOutOfRangeIsIgnored) {
  sg::RenderSettings& rs = sg::InstallRenderData(*world);
  Load("RocketRun");
  auto day = std::make_shared<sg::Material>();
  day->name = "Day";
  // Sky and fog colour are looked up with the same index, so the arrays have to be kept in step.
  gm().skies = {day};
  gm().fogColor = {sg::Color(0.1f, 0.2f, 0.3f)};
  gm().fogEndColor = {sg::Color(0.9f, 0.8f, 0.7f)};
  gm().SetSky(0);
  EXPECT_EQ(rs.skybox, day);
  EXPECT_FLOAT_EQ(rs.fogColor.g, 0.2f);
  gm().SetSky(4);  // a designer's slip: logged, nothing changes
  EXPECT_EQ(rs.skybox, day);
  // The end sky takes its colour from fogEndColor, so red goes from 0.1 to 0.9, and it also sets
  // the fog distances.
  gm().SetEndSky();
  EXPECT_EQ(rs.fogStartDistance, 500);
  EXPECT_EQ(rs.fogEndDistance, 650);
  EXPECT_FLOAT_EQ(rs.fogColor.r, 0.9f);
}

class PlaneLevelTest : public GamemanagerTest {};

TEST_F(PlaneLevelTest, APlaneLevelPicksItsSkyWhenTheLevelBegins) {
  // Only plane levels choose a sky on their own; the rocket run leaves it to the course.
  sg::RenderSettings& rs = sg::InstallRenderData(*world);
  Write("scenes/level.json", R"({"assets": {"materials": {"A": {"shader": "sky"}, "B": {"shader": "sky"}}},
    "objects": [{"name": "GM", "components": [{"type": "gamemanager", "isplaneLevel": true, "skies": ["A", "B"],
                 "fogColor": [[1, 0, 0], [0, 1, 0]]}]}]})");
  Load("RocketRun");
  ASSERT_TRUE(rs.skybox);
  EXPECT_TRUE(rs.skybox->name == "A" || rs.skybox->name == "B");
  // The scene's own sky is A while the manager's list holds only B, so a choice made by the
  // manager would show up as B.
  Write("scenes/level.json", R"({"settings": {"render": {"skybox": "A"}},
    "assets": {"materials": {"A": {"shader": "sky"}, "B": {"shader": "sky"}}},
    "objects": [{"name": "GM", "components": [{"type": "gamemanager", "isRocketGame": true, "skies": ["B"],
                 "fogColor": [[1, 0, 0]]}]}]})");
  Load("RocketRun");
  Frames(2);
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->name, "A");
}

}  // namespace
}  // namespace game::test
