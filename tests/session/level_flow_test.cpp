// The flow between levels: what a level starts with whatever the old scene left behind, which
// scene a replay loads, how a level left through the Modes panel ends its mission, and the
// defend level's way on without an ad.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio.h"
#include "session/level_fixture.h"
#include "session/modes_panel.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// The cycle's two scenes and a defend level reached by name, as from the Modes panel.
class LevelFlowTest : public LevelFixture {
 protected:
  LevelFlowTest() {
    Write("scenes/defend.json", Level("\"isDefendLevel\": true"));
    world->scenes().SetBuildList({{0, "Boot", "scenes/boot.json"},
                                  {1, "RocketRun", "scenes/level.json"},
                                  {2, "BaseLevel", "scenes/base.json"},
                                  {3, "MainMenu", "scenes/menu.json"},
                                  {5, "DefendLevel", "scenes/defend.json"}});
  }
  float volume() { return world->Get<sg::Audio>().volume(); }
  const std::string& scene() { return world->scenes().activeName(); }
};

TEST_F(LevelFlowTest, EveryLevelStartsAtTimeScaleOneAndThePlayersVolume) {
  struct Case {
    const char* what;
    std::function<void(sg::World&)> leave;
    bool soundOff;
  } cases[] = {
      {"a slow motion cut off by the load", [](sg::World&) { LevelSession::Instance->BlastSlowMotion(); }, false},
      {"a time scale left low and sound muted", [](sg::World& w) {
         w.time().timeScale = 0.2f;
         w.Get<sg::Audio>().SetVolume(0);
       }, false},
      {"sound switched off by the player", [](sg::World& w) { w.time().timeScale = 0.6f; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->SetInt(keys::sound.name, c.soundOff ? 1 : 0);
    Load("RocketRun");
    world->Get<sg::Audio>().SetVolume(c.soundOff ? 0 : 1);
    const int loads = world->scenes().loadsCompleted();
    c.leave(*world);
    Interface().NextLevel();
    while (world->scenes().loadsCompleted() == loads) Frames(1);
    EXPECT_EQ(world->time().timeScale, 1);
    EXPECT_EQ(volume(), c.soundOff ? 0 : 1);
  }
}

// The air strike's win shows the card first; the finale's later win must not start its slow
// motion under the card.
TEST_F(LevelFlowTest, ALaterWinPlaysNoSlowMotionUnderTheCard) {
  Load("RocketRun");
  Interface().stars = 2;
  Interface().Win(1);
  Session().CheckWin(2, false);
  Frames(2);
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(LevelFlowTest, ReplaysReloadTheScenePlayed) {
  struct Case {
    const char* what;
    int levelNumber;
    bool won;
    std::function<void(LevelInterface&)> press;
    const char* loads;
  } cases[] = {
      {"retry after a fail", 0, false, [](LevelInterface& ui) { ui.ReplayLevel(); }, "DefendLevel"},
      {"retry after a fail, through an interstitial", 5, false, [](LevelInterface& ui) { ui.ReplayLevel(); }, "DefendLevel"},
      {"the rewarded retry after a win", 1, true, [](LevelInterface& ui) { ui.AdReplayButton(); }, "DefendLevel"},
      {"the defend skip", 1, false, [](LevelInterface& ui) { ui.AdDefendSkipButton(); }, "DefendLevel"},
      {"the next level after a win", 1, true, [](LevelInterface& ui) { ui.NextLevel(); }, "RocketRun"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->SetInt(keys::levelNoPref.name, c.levelNumber);
    Load("DefendLevel");
    if (c.won) Interface().Win(0);
    else Interface().Fail(0);
    Frames(2);
    c.press(Interface());
    Seconds(1.5);  // the ad, when there is one, and the load
    EXPECT_EQ(scene(), c.loads);
  }
}

TEST_F(LevelFlowTest, LeavingThroughModesEndsTheMissionBeforeTheNextStarts) {
  Load("RocketRun");
  auto* modes = world->CreateGameObject("Modes")->AddComponent<ModesPanel>();
  modes->LoadMode("DefendLevel");
  modes->LoadMode("DefendLevel");  // a second tap before the load
  Frames(3);
  ASSERT_EQ(scene(), "DefendLevel");
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new", "missionFailed new", "missionStarted retry"));
  for (const sg::AdsCall& e : Events("missionFailed")) EXPECT_EQ(std::get<int>(e.params[1].second), 1);
  EXPECT_EQ(Stats(*world).levelsAbandoned, 1);
  EXPECT_EQ(Stats(*world).levelsEnded(), 0) << "a level left is not a level played";
}

// A defend level after the first opens on a panel whose play and skip buttons need an ad; its
// plain play button starts the level without one.
TEST_F(LevelFlowTest, ADefendLevelCanBeStartedWithoutAnAd) {
  ads->SetMode(sg::AdsMode::None);
  Load("DefendLevel");
  Interface().AdDefendPlayButton();
  Frames(2);
  EXPECT_FALSE(Session().canStart) << "no ad, no start";
  Interface().DefendPlayButton();
  Frames(2);
  EXPECT_TRUE(Session().canStart);
  EXPECT_TRUE(AdRequests().empty());
}

}  // namespace
}  // namespace game::test
