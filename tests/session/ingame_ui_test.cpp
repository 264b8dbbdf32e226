/*
 * Exercises the in-game UI: star rating, outcome panels, replay, skip and next level, along with
 * the saved progress, cash, ads and mission events they touch. A typical test stores prefs, loads
 * the level, ends it with Win or Fail, runs frames until the panel is up, then moves on and reads
 * back prefs, ad requests and scene. Saved values have to be stored before the load, because the
 * UI copies them when it starts. Prefs outlast a scene load, so how one scene ended affects what
 * the next one reports.
 */
#include "session/ingame_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui_widgets.h"
#include "rocketrun/newrocket_contrlr.h"
#include "services/admanager.h"

#include "session/level_fixture.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// Stars come at 30, 70 and 100 percent of the target, bounds included: 29.9 of 100 gives none and
// 30 gives one, while 1 of 3 is 33 percent and gives one. A target of 0 gives none whatever the
// power, a negative power also gives none, and going past the target never gives more than three.
TEST(IngameUIStars, ThresholdsOfThePowerTarget) {
  struct Case {
    float power, target;
    int stars;
  } cases[] = {
      {30, 100, 1}, {29.9f, 100, 0}, {69.9f, 100, 1}, {70, 100, 2}, {99.9f, 100, 2}, {100, 100, 3},
      {250, 100, 3}, {0, 100, 0},    {1, 3, 1},       {5, 0, 0},    {-4, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IngameUI::StarsFor(c.power, c.target), c.stars) << c.power << " of " << c.target;
}

class IngameUITest : public LevelFixture {
 protected:
  // Ends the level and replays it (the scene loads again).
  void EndAndReplay(bool won) {
    if (won) ui().Win(0);
    else ui().Fail(0);
    // The panel needs frames to come up before the replay is asked for, and the reload needs the
    // frames that follow it.
    Frames(2);
    ui().ReplayLevel();
    Frames(3);
  }
  // A swarm that only holds its power (its object stays inactive, so it never sets itself up).
  newrocketContrlr& Swarm() {
    auto* go = world->CreateGameObject("Swarm");
    go->SetActive(false);
    auto* swarm = go->AddComponent<newrocketContrlr>();
    // The UI reads the power through this reference, so a test changes the bar by writing
    // currentPowerNo and calling SetSliderValue.
    ui().rC = swarm;
    return *swarm;
  }
};

TEST_F(IngameUITest, TheStarBarFollowsThePowerOfTheRun) {
  Load("RocketRun");
  newrocketContrlr& swarm = Swarm();
  auto* bar = world->CreateGameObject("Bar");
  auto* slider = bar->AddComponent<sg::Slider>();
  // The slider's maximum equals the WinPowerNo set below, so it can show the raw power. The filler
  // starts at half so that its drop to 0 can be seen.
  slider->SetMaxValue(50);
  auto* filler = bar->AddComponent<sg::Image>();
  filler->SetFillAmount(0.5f);
  ui().starSlider = slider;
  ui().LevelFiller = filler;
  gm().WinPowerNo = 50;

  swarm.currentPowerNo = 1;  // a power of exactly 1 empties the filler at once
  ui().SetSliderValue();
  EXPECT_EQ(filler->fillAmount(), 0);
  EXPECT_EQ(ui().starVal, 0);
  // The slider moves to its value over time, unlike the filler, which has just been checked
  // without any wait.
  Seconds(0.35);
  EXPECT_FLOAT_EQ(slider->value(), 1);

  // The slider takes the power itself and the filler its share: 35 of 50 gives 35 and 0.7. That is
  // exactly the bound for the second star.
  swarm.currentPowerNo = 35;  // 70 %
  ui().SetSliderValue();
  Seconds(0.35);
  EXPECT_FLOAT_EQ(slider->value(), 35);
  EXPECT_NEAR(filler->fillAmount(), 0.7f, 1e-5f);
  EXPECT_EQ(ui().starVal, 2);
}

TEST_F(IngameUITest, StartsWithSavedValuesAndReportsTheMission) {
  prefs->SetInt(keys::levelNoPref.name, 4);
  prefs->SetInt(keys::cashPref.name, 120);
  Load("RocketRun");
  EXPECT_EQ(ui().levelNoPref, 4);
  EXPECT_EQ(ui().cashPref, 120);
  EXPECT_TRUE(Find("/UI/Shop")->activeSelf());  // from the level shown as 4 on
  auto started = Events("missionStarted");
  ASSERT_EQ(started.size(), 1u);
  const auto& p = started[0].params;
  // Has to stop the test on a mismatch, because the lines below index the parameters without
  // checking the size.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].first, "missionType");
  EXPECT_EQ(std::get<std::string>(p[0].second), "levels");
  EXPECT_EQ(p[1].first, "missionID");
  // The saved level counts from 0 and the reported mission from 1, so a stored 4 goes out as 5.
  EXPECT_EQ(std::get<int>(p[1].second), 5);
  EXPECT_EQ(std::get<std::string>(p[2].second), "new");
  EXPECT_EQ(p[3].first, "bossID");
  EXPECT_EQ(p[4].first, "bossName");
  EXPECT_EQ(started[0].target, 4);
}

TEST_F(IngameUITest, WinShowsItsPanelAfterTheDelayAndOnlyOnce) {
  Load("RocketRun");
  // The first outcome holds. The two calls after it ask for no delay, so a panel still hidden at
  // 0.9 s shows that they neither replaced the win nor cut its wait short.
  ui().Win(1);
  ui().Fail(0);  // a second outcome in the same scene is ignored
  ui().Win(0);
  Seconds(0.9);
  EXPECT_FALSE(Find("/UI/Win")->activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(Find("/UI/Win")->activeSelf());
  EXPECT_FALSE(Find("/UI/Fail")->activeSelf());
  EXPECT_FALSE(Find("/UI/Common")->activeSelf());
  EXPECT_TRUE(Find("/UI/Pop")->activeSelf());
  EXPECT_EQ(prefs->GetInt(keys::levelwinEventPref.name, 0), 1);
  EXPECT_EQ(Stats(*world).levelsWon, 1);
  EXPECT_EQ(Stats(*world).levelsFailed, 0);
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new", "missionCompleted new"));
}

TEST_F(IngameUITest, TheStarShowShowsTheStarsEarned) {
  for (int earned : {0, 2}) {
    Load("RocketRun");
    std::vector<sg::GameObject*> stars;
    // Swaps in three inactive stars that do not play on waking, so whatever is active or playing
    // later was started by the star show.
    ui().star.clear();
    for (int i = 0; i < 3; ++i) {
      auto* go = world->CreateGameObject("Star" + std::to_string(i));
      go->SetActive(false);
      auto* ps = go->AddComponent<sg::ParticleSystem>();
      ps->playOnAwake = false;
      ui().star.push_back(ps);
      stars.push_back(go);
    }
    ui().starVal = earned;
    ui().Win(0);
    Seconds(0.5);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(stars[i]->activeSelf(), i < earned) << earned << " earned, star " << i;
    }
    if (earned) {
      EXPECT_TRUE(ui().star[0]->isPlaying());
      // By now 1.5 s have passed since the win. The first star was playing at 0.5 s, so its second
      // is over and it must be paused.
      Seconds(1.0);
      EXPECT_TRUE(ui().star[0]->isPaused());  // held a second after it began
    }
  }
}

TEST_F(IngameUITest, TheDevelopmentKeyNWins) {
  Load("RocketRun");
  input->PressKey(sg::KeyCode::N);
  Frames(2);
  EXPECT_TRUE(ui().isEnd());
  EXPECT_TRUE(Find("/UI/Win")->activeSelf());
}

TEST_F(IngameUITest, StartTypesFollowFailsWinsAndReplays) {
  // Fail twice, win, then replay after the win: every level scene reports on its own.
  Load("RocketRun");
  EndAndReplay(false);
  EndAndReplay(false);
  EndAndReplay(true);
  // This scene came from replaying a level already won, so its start and its fail count as replay;
  // the two earlier fails no longer make it a retry.
  ui().Fail(0);
  Frames(2);
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new", "missionFailed new", "missionStarted retry",
                                      "missionFailed retry", "missionStarted retry", "missionCompleted retry",
                                      "missionStarted replay", "missionFailed replay"));
  EXPECT_EQ(ui().levelNoPref, 0);  // replays never move the level on
}

TEST_F(IngameUITest, NextLevelClearsTheFlagsCountsTheLevelAndAdvancesTheCycle) {
  Load("RocketRun");
  // Puts a failure on record first, so the flags checked below have something to clear. Their
  // fallback of 9 tells a stored 0 from a key that was never written.
  EndAndReplay(false);
  ui().Win(0);
  Frames(2);
  ui().NextLevel();
  EXPECT_TRUE(Find("/UI/Loading")->activeSelf());
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1);
  EXPECT_EQ(prefs->GetInt(keys::levelwinEventPref.name, 9), 0);
  EXPECT_EQ(prefs->GetInt(keys::levelfailEventPref.name, 9), 0);
  EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 9), 1);
  Frames(3);
  EXPECT_EQ(world->scenes().activeIndex(), 1);
  // With the flags cleared, the next level starts as new and not as a retry or a replay.
  EXPECT_EQ(Missions().back(), "missionStarted new");
}

TEST_F(IngameUITest, MovingOnTwiceFromOnePanelAdvancesOnce) {
  // A double tap on the win panel, or a skip reward landing after the tap.
  for (bool thenSkip : {false, true}) {
    // Prefs survive the load, so the second pass would otherwise start from the level reached in
    // the first.
    prefs->SetInt(keys::levelNoPref.name, 0);
    prefs->SetInt(keys::levelprogressNo.name, 0);
    Load("RocketRun");
    ui().Win(0);
    Frames(2);
    ui().NextLevel();
    // NextLevel and SkipNextLevel share one guard: whichever comes second is ignored, so both
    // numbers end at 1 instead of 2.
    if (thenSkip) ui().SkipNextLevel();
    else ui().NextLevel();
    EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1) << thenSkip;
    EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 0), 1) << thenSkip;
    Frames(3);
    EXPECT_FALSE(world->scenes().loadPending());
  }
}

TEST_F(IngameUITest, InterstitialsFromTheThirdLevelWonUnlessSkipAds) {
  struct Case {
    int levelNo;
    bool skipAds;
    bool interstitial;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {7, false, true}, {7, true, false}};
  for (const Case& c : cases) {
    prefs->SetInt(keys::levelNoPref.name, c.levelNo);
    Load("RocketRun");
    // Requests pile up over all cases, so each one is measured against the count taken after its
    // own load.
    std::size_t before = AdRequests().size();
    ui().skipAds = c.skipAds;
    ui().Win(0);
    Frames(2);
    ui().NextLevel();
    auto requests = AdRequests();
    if (c.interstitial) {
      ASSERT_EQ(requests.size(), before + 1) << c.levelNo;
      EXPECT_EQ(requests.back(), "interstitial:Level Win");
      EXPECT_EQ(world->time().timeScale, 0);
      Seconds(0.6);  // the ad's time, in real seconds
      EXPECT_EQ(world->time().timeScale, 1);
    } else {
      EXPECT_EQ(requests.size(), before) << c.levelNo;
    }
    Frames(3);
    EXPECT_FALSE(world->scenes().loadPending()) << c.levelNo;
    // The pointer difference is the index of the case. Each case loads twice, once by Load and
    // once by moving on, so the totals run 2, 4, 6, 8, 10. An extra load set off by the end of an
    // ad would break the sum.
    EXPECT_EQ(world->scenes().loadsCompleted(), 2 * (&c - cases) + 2) << c.levelNo;
  }
}

TEST_F(IngameUITest, ReplayShowsAnInterstitialFromTheLevelShownAsFour) {
  // A saved 2 is shown as level 3 and gets no ad, while a saved 3 is shown as 4 and gets one.
  // Replays thus begin their ads one level later than moving on after a win.
  for (int levelNo : {2, 3}) {
    prefs->SetInt(keys::levelNoPref.name, levelNo);
    Load("RocketRun");
    std::size_t before = AdRequests().size();
    ui().Fail(0);
    Frames(2);
    ui().ReplayLevel();
    // Long enough for both the ad and the reload after it.
    Seconds(0.7);
    EXPECT_EQ(AdRequests().size(), before + (levelNo >= 3 ? 1 : 0)) << levelNo;
    if (levelNo >= 3) {
      EXPECT_EQ(AdRequests().back(), "interstitial:Level fail");
    }
  }
}

TEST_F(IngameUITest, WithoutTheAdComponentMovingOnAndReplayingStillLoad) {
  for (bool win : {true, false}) {
    prefs->SetInt(keys::levelNoPref.name, 7);
    Load("RocketRun");
    // Counted after the test's own load, so the one extra load expected below is the one the
    // button causes.
    const int loads = world->scenes().loadsCompleted();
    // The ad component survives scene loads: gone once, it stays gone.
    if (admanager::Instance) world->Destroy(admanager::Instance.get());
    Frames(1);
    if (win) {
      ui().Win(0);
      Frames(2);
      ui().NextLevel();
    } else {
      ui().Fail(0);
      Frames(2);
      ui().ReplayLevel();
    }
    Frames(3);
    EXPECT_EQ(world->scenes().loadsCompleted(), loads + 1) << (win ? "next" : "replay");
  }
}

TEST_F(IngameUITest, SkipByRewardMovesOnWithoutReward) {
  Load("RocketRun");
  ui().Fail(0);
  Frames(2);
  int cash = ui().cashPref;
  ui().RvSkipButton();
  EXPECT_EQ(world->time().timeScale, 0);
  // The level moves on only through the reward callback, so the ad has to run to its end before
  // the prefs are read.
  Seconds(0.6);
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:level Fail _ Skip"));
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1);
  EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 0), 1);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), cash);
  EXPECT_EQ(prefs->GetInt(keys::planelevelNoPref.name, 0), 0);
}

TEST_F(IngameUITest, ADeclinedSkipGrantsNothing) {
  Load("RocketRun");
  ads->SetMode(sg::AdsMode::Decline);
  ui().Fail(0);
  Frames(2);
  ui().RvSkipButton();
  Seconds(0.7);
  // A refusal still unfreezes time, but neither the level number nor the scene changes.
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 0);
  EXPECT_FALSE(world->scenes().loadPending());
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(IngameUITest, CashIsTruncatedSavedAndShown) {
  Load("RocketRun");
  // Each amount is cut toward zero on its own: 12.9 adds 12 and -2.7 takes 2, leaving 10. Rounding
  // down would take 3 and leave 9.
  ui().AddCash(12.9f);
  ui().AddCash(-2.7f);
  EXPECT_EQ(ui().cashPref, 10);
  ui().ReduceCash(4);
  EXPECT_EQ(ui().cashPref, 6);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 6);
  // This is 47 below the largest int, so the next amount has to be held at the limit.
  ui().cashPref = 2147483600;
  ui().AddCash(1e9f);
  EXPECT_EQ(ui().cashPref, 2147483647);  // never wraps to a negative balance
}

TEST_F(IngameUITest, RateUsOnWinningTheThirteenthLevelOncePerRun) {
  // Levels are saved from 0, so 12 is the thirteenth. The level is won in two separate loads, and
  // the single request shows that the once-only mark outlives the scene.
  prefs->SetInt(keys::levelNoPref.name, 12);
  for (int run = 0; run < 2; ++run) {
    Load("RocketRun");
    ui().Win(0);
    Frames(2);
  }
  int shown = 0;
  for (const sg::AdsCall& c : ads->history()) shown += c.kind == sg::AdsCall::Kind::ShowRateUs;
  EXPECT_EQ(shown, 1);
}

class DefendLevelTest : public LevelFixture {
 protected:
  // The text is a JSON member handed to the fixture, which makes the loaded level a defend one.
  DefendLevelTest() : LevelFixture("\"isDefendgame\": true") {}
};

TEST_F(DefendLevelTest, ReportsTheStartButNeverTheOutcome) {
  Load("RocketRun");
  ui().Fail(0);
  Frames(2);
  EXPECT_TRUE(Find("/UI/Fail")->activeSelf());
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new"));
  EXPECT_FALSE(Find("/UI/Shop")->activeSelf());
}

}  // namespace
}  // namespace game::test
