/*
 * These tests drive the level's interface the way a player would: load a scene, end the level,
 * press a button, then step frames and read the result. Results are read from three places: the
 * panels in the scene, the saved prefs, and the history of the local ads service, which records
 * both ad requests and mission events. Prefs and that history outlive a scene load, so tests that
 * loop over cases set the prefs again and compare request counts with those taken before.
 * Interface() has to be fetched anew after each load, because every level scene brings its own.
 */
#include "session/level_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui_widgets.h"
#include "rocketrun/swarm_controller.h"
#include "services/ad_manager.h"

#include "session/level_fixture.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// The thresholds are 30, 70 and 100 percent of the target, each inclusive: 1 of 3 is 33 percent
// and earns one star, 69.9 of 100 still earns one. More than the target stays at three stars, and
// a zero target or negative power gives none.
TEST(LevelInterfaceStars, ThresholdsOfThePowerTarget) {
  struct Case {
    float power, target;
    int stars;
  } cases[] = {
      {30, 100, 1}, {29.9f, 100, 0}, {69.9f, 100, 1}, {70, 100, 2}, {99.9f, 100, 2}, {100, 100, 3},
      {250, 100, 3}, {0, 100, 0},    {1, 3, 1},       {5, 0, 0},    {-4, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelInterface::StarsFor(c.power, c.target), c.stars) << c.power << " of " << c.target;
}

// EndAndReplay leaves the next level already begun, so calls can be chained. Swarm() attaches to
// the current interface and must therefore come after Load.
class LevelInterfaceTest : public LevelFixture {
 protected:
  // Ends the level and replays it (the scene loads again).
  void EndAndReplay(bool won) {
    if (won) Interface().Win(0);
    else Interface().Fail(0);
    // Even with a delay of 0 the outcome gets two frames to play out before a button is pressed.
    Frames(2);
    Interface().ReplayLevel();
    // Three frames are enough only while no interstitial is shown, which holds for a saved level
    // number below 3. An ad would stop the time scale for half a second first.
    Frames(3);
  }
  // A swarm that only holds its power (its object stays inactive, so it never sets itself up).
  SwarmController& Swarm() {
    auto* go = world->CreateGameObject("Swarm");
    // The object is deactivated before the component is added; the other way round the swarm would
    // begin life on an active object.
    go->SetActive(false);
    auto* swarm = go->AddComponent<SwarmController>();
    Interface().swarm = swarm;
    return *swarm;
  }
};

TEST_F(LevelInterfaceTest, TheStarBarFollowsThePowerOfTheRun) {
  Load("RocketRun");
  SwarmController& swarm = Swarm();
  auto* bar = world->CreateGameObject("Bar");
  auto* slider = bar->AddComponent<sg::Slider>();
  slider->SetMaxValue(50);
  auto* filler = bar->AddComponent<sg::Image>();
  // Starting half full makes the drop to 0 below visible as a change.
  filler->SetFillAmount(0.5f);
  Interface().starSlider = slider;
  Interface().levelFill = filler;
  Session().winPower = 50;

  swarm.gainedPower = 1;  // a power of exactly 1 empties the filler at once
  Interface().UpdateStars();
  EXPECT_EQ(filler->fillAmount(), 0);
  EXPECT_EQ(Interface().stars, 0);
  // The slider is given 0.35 s to arrive at the new power, whereas the emptied filler was checked
  // without stepping a frame.
  Seconds(0.35);
  EXPECT_FLOAT_EQ(slider->value(), 1);

  // 35 of a winPower of 50 is 0.7, which is exactly the two-star threshold. The slider shows the
  // raw power, 35, and the filler the fraction.
  swarm.gainedPower = 35;  // 70 %
  Interface().UpdateStars();
  Seconds(0.35);
  EXPECT_FLOAT_EQ(slider->value(), 35);
  EXPECT_NEAR(filler->fillAmount(), 0.7f, 1e-5f);
  EXPECT_EQ(Interface().stars, 2);
}

TEST_F(LevelInterfaceTest, StartsWithSavedValuesAndReportsTheMission) {
  prefs->SetInt(keys::levelNoPref.name, 4);
  prefs->SetInt(keys::cashPref.name, 120);
  Load("RocketRun");
  EXPECT_EQ(Interface().levelNumber, 4);
  EXPECT_EQ(Interface().cash, 120);
  EXPECT_TRUE(Find("/UI/Shop")->activeSelf());  // from the level shown as 4 on
  auto started = Events("missionStarted");
  ASSERT_EQ(started.size(), 1u);
  const auto& p = started[0].params;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].first, "missionType");
  EXPECT_EQ(std::get<std::string>(p[0].second), "levels");
  EXPECT_EQ(p[1].first, "missionID");
  // The saved number counts from 0 and the reported missionID from 1, so 4 becomes 5. The call's
  // own target keeps the saved 4.
  EXPECT_EQ(std::get<int>(p[1].second), 5);
  EXPECT_EQ(std::get<std::string>(p[2].second), "new");
  EXPECT_EQ(p[3].first, "bossID");
  EXPECT_EQ(p[4].first, "bossName");
  EXPECT_EQ(started[0].target, 4);
}

TEST_F(LevelInterfaceTest, WinShowsItsPanelAfterTheDelayAndOnlyOnce) {
  Load("RocketRun");
  Interface().Win(1);
  Interface().Fail(0);  // a second outcome in the same scene is ignored
  Interface().Win(0);
  Seconds(0.9);
  // The ignored Fail and Win both had a delay of 0, so a panel already up at 0.9 s would mean one
  // of them had replaced the first outcome.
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

TEST_F(LevelInterfaceTest, TheStarShowShowsTheStarsEarned) {
  for (int earned : {0, 2}) {
    Load("RocketRun");
    std::vector<sg::GameObject*> stars;
    Interface().starEffects.clear();
    for (int i = 0; i < 3; ++i) {
      auto* go = world->CreateGameObject("Star" + std::to_string(i));
      // Stars start inactive and without playOnAwake, so an active or playing star can only come
      // from the star show.
      go->SetActive(false);
      auto* ps = go->AddComponent<sg::ParticleSystem>();
      ps->playOnAwake = false;
      Interface().starEffects.push_back(ps);
      stars.push_back(go);
    }
    Interface().stars = earned;
    Interface().Win(0);
    Seconds(0.5);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(stars[i]->activeSelf(), i < earned) << earned << " earned, star " << i;
    }
    if (earned) {
      EXPECT_TRUE(Interface().starEffects[0]->isPlaying());
      Seconds(1.0);
      EXPECT_TRUE(Interface().starEffects[0]->isPaused());  // held a second after it began
    }
  }
}

TEST_F(LevelInterfaceTest, TheDevelopmentKeyNWins) {
  Load("RocketRun");
  input->PressKey(sg::KeyCode::N);
  // The key wins without a noticeable delay: the panel is up within two frames.
  Frames(2);
  EXPECT_TRUE(Interface().isEnd());
  EXPECT_TRUE(Find("/UI/Win")->activeSelf());
}

TEST_F(LevelInterfaceTest, StartTypesFollowFailsWinsAndReplays) {
  // Fail twice, win, then replay after the win: every level scene reports on its own.
  Load("RocketRun");
  EndAndReplay(false);
  EndAndReplay(false);
  EndAndReplay(true);
  Interface().Fail(0);
  Frames(2);
  // After a fail the next start is a retry. Once the level has been won it is a replay, even
  // though the earlier fails are still on record, and each outcome carries the same type as its
  // start.
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new", "missionFailed new", "missionStarted retry",
                                      "missionFailed retry", "missionStarted retry", "missionCompleted retry",
                                      "missionStarted replay", "missionFailed replay"));
  EXPECT_EQ(Interface().levelNumber, 0);  // replays never move the level on
}

TEST_F(LevelInterfaceTest, NextLevelClearsTheFlagsCountsTheLevelAndAdvancesTheCycle) {
  Load("RocketRun");
  EndAndReplay(false);
  Interface().Win(0);
  Frames(2);
  Interface().NextLevel();
  EXPECT_TRUE(Find("/UI/Loading")->activeSelf());
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1);
  // The default of 9 tells a flag that was written as 0 from one that was never saved. These
  // values are read before any frame runs, so NextLevel has to save them itself and not leave it
  // to the load.
  EXPECT_EQ(prefs->GetInt(keys::levelwinEventPref.name, 9), 0);
  EXPECT_EQ(prefs->GetInt(keys::levelfailEventPref.name, 9), 0);
  EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 9), 1);
  Frames(3);
  EXPECT_EQ(world->scenes().activeIndex(), 1);
  // With both flags cleared, the following level starts as new rather than as a retry or replay.
  EXPECT_EQ(Missions().back(), "missionStarted new");
}

TEST_F(LevelInterfaceTest, MovingOnTwiceFromOnePanelAdvancesOnce) {
  // A double tap on the win panel, or a skip reward landing after the tap.
  for (bool thenSkip : {false, true}) {
    prefs->SetInt(keys::levelNoPref.name, 0);
    prefs->SetInt(keys::levelprogressNo.name, 0);
    Load("RocketRun");
    Interface().Win(0);
    Frames(2);
    // Both calls land before a frame is stepped, so the second one meets a load that is still
    // waiting. It must neither count the level again nor move the cycle to 2.
    Interface().NextLevel();
    if (thenSkip) Interface().SkipNextLevel();
    else Interface().NextLevel();
    EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1) << thenSkip;
    EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 0), 1) << thenSkip;
    Frames(3);
    EXPECT_FALSE(world->scenes().loadPending());
  }
}

TEST_F(LevelInterfaceTest, InterstitialsFromTheThirdLevelWonUnlessSkipAds) {
  struct Case {
    int levelNumber;
    bool skipAds;
    bool interstitial;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {7, false, true}, {7, true, false}};
  for (const Case& c : cases) {
    prefs->SetInt(keys::levelNoPref.name, c.levelNumber);
    Load("RocketRun");
    // The history keeps the requests of earlier cases, so only the difference counts.
    std::size_t before = AdRequests().size();
    Interface().skipAds = c.skipAds;
    Interface().Win(0);
    Frames(2);
    Interface().NextLevel();
    auto requests = AdRequests();
    if (c.interstitial) {
      ASSERT_EQ(requests.size(), before + 1) << c.levelNumber;
      EXPECT_EQ(requests.back(), "interstitial:Level Win");
      // The game stands still while the ad is open, which is why the wait below runs on unscaled
      // time; the fixture's ads last 0.5 s.
      EXPECT_EQ(world->time().timeScale, 0);
      Seconds(0.6);  // the ad's time, in real seconds
      EXPECT_EQ(world->time().timeScale, 1);
    } else {
      EXPECT_EQ(requests.size(), before) << c.levelNumber;
    }
    Frames(3);
    EXPECT_FALSE(world->scenes().loadPending()) << c.levelNumber;
    // Each case completes two loads, one by Load and one by NextLevel: 2 after the first case, 10
    // after the fifth.
    EXPECT_EQ(world->scenes().loadsCompleted(), 2 * (&c - cases) + 2) << c.levelNumber;
  }
}

TEST_F(LevelInterfaceTest, ReplayShowsAnInterstitialFromTheLevelShownAsFour) {
  for (int levelNumber : {2, 3}) {
    prefs->SetInt(keys::levelNoPref.name, levelNumber);
    Load("RocketRun");
    std::size_t before = AdRequests().size();
    Interface().Fail(0);
    Frames(2);
    Interface().ReplayLevel();
    Seconds(0.7);
    // The limit is one level later than for moving on: number 2 replays without an ad, number 3
    // with one.
    EXPECT_EQ(AdRequests().size(), before + (levelNumber >= 3 ? 1 : 0)) << levelNumber;
    if (levelNumber >= 3) {
      EXPECT_EQ(AdRequests().back(), "interstitial:Level fail");
    }
  }
}

TEST_F(LevelInterfaceTest, WithoutTheAdComponentMovingOnAndReplayingStillLoad) {
  for (bool win : {true, false}) {
    // Level 7 is past both interstitial limits, so each path would normally wait for an ad to
    // close before loading.
    prefs->SetInt(keys::levelNoPref.name, 7);
    Load("RocketRun");
    const int loads = world->scenes().loadsCompleted();
    // The ad component survives scene loads: gone once, it stays gone.
    if (AdManager::Instance) world->Destroy(AdManager::Instance.get());
    Frames(1);
    if (win) {
      Interface().Win(0);
      Frames(2);
      Interface().NextLevel();
    } else {
      Interface().Fail(0);
      Frames(2);
      Interface().ReplayLevel();
    }
    Frames(3);
    EXPECT_EQ(world->scenes().loadsCompleted(), loads + 1) << (win ? "next" : "replay");
  }
}

TEST_F(LevelInterfaceTest, SkipByRewardMovesOnWithoutReward) {
  Load("RocketRun");
  Interface().Fail(0);
  Frames(2);
  int cash = Interface().cash;
  Interface().AdSkipButton();
  EXPECT_EQ(world->time().timeScale, 0);
  Seconds(0.6);
  // The reward for this ad is the move itself: the level number and the cycle go up by one, while
  // cash and planelevelNoPref stay as they were.
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:level Fail _ Skip"));
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 1);
  EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, 0), 1);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), cash);
  EXPECT_EQ(prefs->GetInt(keys::planelevelNoPref.name, 0), 0);
}

TEST_F(LevelInterfaceTest, ADeclinedSkipGrantsNothing) {
  Load("RocketRun");
  ads->SetMode(sg::AdsMode::Decline);
  Interface().Fail(0);
  Frames(2);
  Interface().AdSkipButton();
  Seconds(0.7);
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 0);
  EXPECT_FALSE(world->scenes().loadPending());
  // A declined ad has to give the time scale back too, or the fail panel would sit in a frozen
  // game.
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(LevelInterfaceTest, CashIsTruncatedSavedAndShown) {
  Load("RocketRun");
  Interface().AddCash(12.9f);
  // Each amount is truncated toward zero before it is added: 12.9 gives 12 and -2.7 gives -2,
  // leaving 10. Truncating the sum instead would give 9.
  Interface().AddCash(-2.7f);
  EXPECT_EQ(Interface().cash, 10);
  Interface().ReduceCash(4);
  EXPECT_EQ(Interface().cash, 6);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 6);
  Interface().cash = 2147483600;
  // The sum would pass the largest int, so the balance stops at 2147483647.
  Interface().AddCash(1e9f);
  EXPECT_EQ(Interface().cash, 2147483647);  // never wraps to a negative balance
}

TEST_F(LevelInterfaceTest, RateUsOnWinningTheThirteenthLevelOncePerRun) {
  // Number 12 is the thirteenth level. Nothing moves the level on between the two passes, so both
  // win the same level and only the first may ask.
  prefs->SetInt(keys::levelNoPref.name, 12);
  for (int run = 0; run < 2; ++run) {
    Load("RocketRun");
    Interface().Win(0);
    Frames(2);
  }
  int shown = 0;
  for (const sg::AdsCall& c : ads->history()) shown += c.kind == sg::AdsCall::Kind::ShowRateUs;
  EXPECT_EQ(shown, 1);
}

class DefendLevelTest : public LevelFixture {
 protected:
  // The flag goes into the scene file that the name RocketRun loads, so that name opens a defend
  // level in these tests.
  DefendLevelTest() : LevelFixture("\"isDefendLevel\": true") {}
};

TEST_F(DefendLevelTest, ReportsTheStartButNeverTheOutcome) {
  Load("RocketRun");
  Interface().Fail(0);
  Frames(2);
  EXPECT_TRUE(Find("/UI/Fail")->activeSelf());
  // The fail panel does appear, yet no missionFailed follows the start.
  EXPECT_THAT(Missions(), ElementsAre("missionStarted new"));
  EXPECT_FALSE(Find("/UI/Shop")->activeSelf());
}

}  // namespace
}  // namespace game::test
