// The bonus level manager and its score meter: the background and kill target by the saved
// counter, the clock's colours and text, kills filling the meter with its two rewards, time
// running out with the extra-time offer, the combo label, the chest and the claim.
#include "bonus/bonus_level_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "bonus/bonus_fixture.h"
#include "bonus/bonus_score_meter.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "shop/gun_shop.h"

namespace game::test {
namespace {

// Neither the lookup nor the component is checked here, so the path must name an object that
// carries a Text.
std::string TextOf(BonusWorld& b, const std::string& path) { return b.Find(path)->GetComponent<sg::Text>()->text; }
bool Active(BonusWorld& b, const std::string& path) { return b.Find(path)->activeSelf(); }

// Steps frames until pred holds; fails the test after limit seconds.
void RunUntil(BonusWorld& b, const std::function<bool()>& pred, float limit = 60) {
  // The limit is counted in frames, 60 to a second, so a limit of 20 allows 1200 frames. The
  // predicate is tested before each frame, and no frame runs if it already holds.
  for (int f = 0; f < static_cast<int>(limit * 60) && !pred(); ++f) b.Frames(1);
  // The loop also ends when its frames are used up, hence this second look at the predicate. A
  // failed assertion leaves only this helper, and the calling test goes on with its next line.
  ASSERT_TRUE(pred()) << "not reached in " << limit << " s";
}

// The chest sequence takes about 6.3 s of real time with its slow motion.
constexpr float kChestSeconds = 7;

// Each row loads a fresh world whose scene asks for 5 kills, so the 20 in the first row can only
// come from the manager. The saved counter is read again after the win panel is up.
TEST(BonusLevelManager, SavedCounterPicksTargetBackgroundAndNextCounter) {
  struct Case {
    int saved;
    int killTarget, background;
    bool boat, random;
    int savedAfter;
  };
  // A background of -1 stands for any of 0 to 2. The boat column is not read for such a row,
  // because the expected vehicle then depends on the background drawn.
  const Case cases[] = {
      {0, 20, 0, true, false, 1},  // the first bonus level asks for 20 kills whatever the scene says
      {1, 5, 1, false, false, 2},  // the road
      {2, 5, -1, false, true, 2},  // random from then on; the counter stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("saved " + std::to_string(c.saved));
    BonusWorld b(BonusScene(5), c.saved);
    BonusLevelManager& m = b.Manager();
    // The manager's object stays off until the start is pressed, yet target and background are
    // already settled by the load.
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(m.killTarget, c.killTarget);
    EXPECT_EQ(m.IsRandomBackground(), c.random);
    if (c.background >= 0) {
      EXPECT_EQ(m.Background(), c.background);
      EXPECT_EQ(m.isBoat, c.boat);
      EXPECT_EQ(Active(b, "/Mountain/Water"), c.boat);
      EXPECT_EQ(Active(b, "/Mountain/Road"), !c.boat);
    } else {
      EXPECT_GE(m.Background(), 0);
      EXPECT_LT(m.Background(), 3);
      // Backgrounds 0 and 2 are water and 1 is the road, so the vehicle kind must follow the draw
      // whichever way it falls.
      EXPECT_EQ(m.isBoat, m.Background() != 1);
    }
    auto& rs = b.world().Get<sg::RenderSettings>();
    // The road's fog distances are checked by the background in use, so a random draw of 1 is
    // covered as well as the fixed road row.
    if (m.Background() == 1) {
      EXPECT_FLOAT_EQ(rs.fogStartDistance, 50);
      EXPECT_FLOAT_EQ(rs.fogEndDistance, 90);
    }
    b.BeginAndRunClock();
    // Ending the level by hand saves playing it through; the chest sequence follows just as it
    // does after a real end.
    m.EndLevel(false);
    b.Seconds(kChestSeconds);
    EXPECT_TRUE(LevelInterface::Instance->winPanel->activeSelf());
    EXPECT_EQ(b.world().prefs().GetInt("bonusLevelprefNo", -1), c.savedAfter);
  }
}

// Fractions are cut off, not rounded: 12.7 reads 12 and 0.4 reads 00. A clock that has slipped
// just below zero, -0.01, still reads 00 without a minus sign.
TEST(BonusLevelManager, ClockTextShowsWholeSecondsWithTwoDigits) {
  struct Case {
    float left;
    const char* text;
  };
  for (const Case& c : {Case{12.7f, "0 : 12"}, Case{9.3f, "0 : 09"}, Case{10.0f, "0 : 10"}, Case{0.4f, "0 : 00"},
                        Case{-0.01f, "0 : 00"}})
    EXPECT_EQ(BonusLevelManager::ClockText(c.left), c.text) << c.left;
}

// With 15 seconds on the clock the limits are 15 / 2 = 7.5 and 15 / 4 = 3.75. The test stops just
// above the first limit, just below it, and then just below the second.
TEST(BonusLevelManager, FillerTakesHalfColourBelowHalfTimeAndRedBelowAQuarter) {
  BonusWorld b;
  BonusLevelManager& m = b.Manager();
  EXPECT_FLOAT_EQ(m.levelSeconds, 15);
  b.BeginAndRunClock();
  EXPECT_FLOAT_EQ(m.HalfTime(), 7.5f);
  EXPECT_FLOAT_EQ(m.EndTime(), 3.75f);
  auto* filler = b.Find("/Hud/Clock/Fill")->GetComponent<sg::Image>();
  auto* anim = b.Find("/Hud/Clock")->GetComponent<sg::Animator>();
  // Taken from the running scene, so the comparison below does not depend on which colour the
  // scene gives the filler.
  const sg::Color start = filler->color;
  // One frame takes about 0.017 s, so the first frame under 7.6 still lies above 7.5 and shows the
  // last moment of the old colour.
  RunUntil(b, [&] { return m.levelSeconds < 7.6f; });
  EXPECT_EQ(filler->color, start);
  EXPECT_FALSE(anim->enabled());
  // The fill is the share of the starting 15 seconds that is left, here a little over one half.
  EXPECT_NEAR(filler->fillAmount(), m.levelSeconds / 15, 1e-4);
  RunUntil(b, [&] { return m.levelSeconds < 7.5f; });
  EXPECT_EQ(filler->color, m.clockWarningColor);
  EXPECT_TRUE(anim->enabled());
  EXPECT_EQ(TextOf(b, "/Hud/Clock/Text"), "0 : 07");
  RunUntil(b, [&] { return m.levelSeconds < 3.75f; });
  EXPECT_EQ(filler->color, sg::Color(1, 0, 0, 1));
}

// The target is 20, so the meter's two rewards fall at 10 and 20 kills. The test stops one kill
// short of both, to show that neither comes early.
TEST(BonusLevelManager, TenthKillUpgradesTheRocketAndTwentiethWinsTheGunAndEndsTheLevel) {
  BonusWorld b;
  BonusLevelManager& m = b.Manager();
  BonusScoreMeter& meter = b.Meter();
  LevelSession& session = *LevelSession::Instance;
  b.BeginAndRunClock();
  EXPECT_EQ(meter.rewardStage, 0);
  EXPECT_FLOAT_EQ(meter.totalPoints, 20);

  b.Kills(9);
  // The meter gets 0.35 s to catch up with the kills before its stage is read, so a stage still at
  // 0 is not merely a late one.
  b.Seconds(0.35f);
  EXPECT_EQ(meter.rewardStage, 0);
  EXPECT_EQ(session.rocketModel, 0);
  b.Kills(1);
  b.Seconds(0.35f);
  EXPECT_EQ(meter.rewardStage, 1);
  EXPECT_EQ(session.rocketModel, 1);
  EXPECT_EQ(TextOf(b, "/Hud/Meter/PopUp"), "ROCKET UPGRADED !");
  EXPECT_TRUE(Active(b, "/Hud/Meter/RewardBomb"));
  // The play panel counts down the kills still needed: 20 - 10 = 10.
  EXPECT_EQ(TextOf(b, "/Hud/Play/Left"), "10");
  EXPECT_EQ(TextOf(b, "/Hud/Play/Money"), "1000");
  // The upgrade stays in memory until it is claimed.
  EXPECT_EQ(b.world().prefs().GetInt("rocketNoPref", -1), -1);

  // This makes 19 kills, one below the target, and the level must still be running.
  b.Kills(9);
  EXPECT_FALSE(m.isOver);
  // With no gap after the last kill, the end of the level is read at once, while the second reward
  // is checked only after the meter has had time to fill.
  b.Kills(1, 0);
  EXPECT_TRUE(m.isOver);
  EXPECT_TRUE(m.isWon);
  EXPECT_FALSE(m.isClockRunning);
  EXPECT_FALSE(Active(b, "/Hud/Play"));
  EXPECT_EQ(TextOf(b, "/Hud/EndKills"), "20");
  EXPECT_EQ(TextOf(b, "/Hud/RocketName"), "Comet");  // the name list entry at the model in use
  EXPECT_EQ(TextOf(b, "/Hud/GunName"), "Minigun");  // no gun shop: the saved counter's default, 1
  b.Seconds(2);  // the meter fills in slow motion
  EXPECT_EQ(meter.rewardStage, 2);
  EXPECT_TRUE(meter.IsFull());
  EXPECT_EQ(TextOf(b, "/Hud/Meter/PopUp"), "GUN UNLOCKED !");
  EXPECT_TRUE(Active(b, "/Hud/Meter/RewardGun"));
  b.Seconds(kChestSeconds);
  EXPECT_TRUE(LevelInterface::Instance->winPanel->activeSelf());
  // The chest sequence slows time down, and the normal scale must be back by the time the win
  // panel is up.
  EXPECT_FLOAT_EQ(b.world().time().timeScale, 1);
}

// Running out of time sets isOver but not isWon. That in-between state holds while the offer is
// open: a watched ad leads back into play, and an unanswered offer leads on to the chest.
TEST(BonusLevelManager, TimeUpOffersExtraTimeThatRestartsTheClockAndKeepsTheKills) {
  BonusWorld b;
  BonusLevelManager& m = b.Manager();
  b.BeginAndRunClock();
  // Twelve kills stay below the target of 20, so it is the clock that ends the level.
  b.Kills(12);
  RunUntil(b, [&] { return m.isOver; }, 20);
  EXPECT_TRUE(Active(b, "/Hud/TimeUp"));
  EXPECT_FALSE(Active(b, "/Hud/Play"));
  EXPECT_FALSE(m.isClockRunning);
  EXPECT_FALSE(m.isWon);

  // A declined ad changes nothing.
  b.ads->SetMode(sg::AdsMode::Decline);
  m.WatchAdForExtraTime();
  b.Seconds(0.3f);
  EXPECT_TRUE(Active(b, "/Hud/TimeUp"));
  EXPECT_TRUE(m.isOver);

  b.ads->SetMode(sg::AdsMode::Ready);
  m.WatchAdForExtraTime();
  // The fixture's ad lasts 0.1 s, so 0.2 s covers the ad and the restart that follows it.
  b.Seconds(0.2f);
  EXPECT_FALSE(Active(b, "/Hud/TimeUp"));
  EXPECT_TRUE(Active(b, "/Hud/Play"));
  EXPECT_TRUE(m.isClockRunning);
  EXPECT_FALSE(m.isOver);
  EXPECT_NEAR(m.levelSeconds, 30, 0.3f);
  EXPECT_FLOAT_EQ(m.SecondsLeft(), 30);
  // The colour limits are worked out again from the longer clock: 30 / 2 = 15 and 30 / 4 = 7.5.
  EXPECT_FLOAT_EQ(m.HalfTime(), 15);
  EXPECT_FLOAT_EQ(m.EndTime(), 7.5f);
  // The heart must be full again, or the second offer would start partly drained.
  EXPECT_FLOAT_EQ(b.Find("/Hud/TimeUp/Heart")->GetComponent<sg::Image>()->fillAmount(), 1);
  EXPECT_EQ(m.Kills(), 12);
  b.Kills(1);
  EXPECT_EQ(m.Kills(), 13);
  // The kills made before the extra time still count: 20 - 13 = 7.
  EXPECT_EQ(TextOf(b, "/Hud/Play/Left"), "7");

  // The offer comes again; left alone, the heart drains and the chest follows.
  RunUntil(b, [&] { return m.isOver; }, 40);
  EXPECT_TRUE(Active(b, "/Hud/TimeUp"));
  // The two waits bracket the drain of the heart: the offer is still open after 6 s and gone after
  // 6.6 s.
  b.Seconds(6);
  EXPECT_FALSE(m.isWon);
  b.Seconds(0.6f);
  EXPECT_TRUE(m.isWon);
  EXPECT_FALSE(Active(b, "/Hud/TimeUp"));
  b.Seconds(kChestSeconds);
  EXPECT_TRUE(LevelInterface::Instance->winPanel->activeSelf());
}

// The gap passes after the kill, so the third kill is followed by 3.05 s, just over the window,
// and the fourth starts again at x1.
TEST(BonusLevelManager, KillsWithinThreeSecondsBuildOneCombo) {
  BonusWorld b;
  b.BeginAndRunClock();
  auto combo = [&] { return TextOf(b, "/Hud/Combo/Text"); };
  b.Kills(1, 1);
  EXPECT_EQ(combo(), "x1");
  b.Kills(1, 1);
  EXPECT_EQ(combo(), "x2");
  // The label is read after the window has closed and still shows x3: it is the next kill that
  // starts the count again, not the passing of time.
  b.Kills(1, 3.05f);
  EXPECT_EQ(combo(), "x3");
  b.Kills(1, 0);
  EXPECT_EQ(combo(), "x1");
}

// The rows sit on the edges of the steps: 0 and 1 give colour 0, 2 and 3 give 1, 4 and 6 give 2,
// and 7 upwards gives 3.
TEST(BonusLevelManager, ComboColourStepsOfThisLevel) {
  struct Case {
    int combo, colour;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{6, 2}, Case{7, 3}, Case{20, 3}})
    EXPECT_EQ(BonusLevelManager::ComboColorIndex(c.combo, 2), c.colour) << c.combo;
  // A negative combo has no step of its own; the second argument comes back as it was.
  EXPECT_EQ(BonusLevelManager::ComboColorIndex(-1, 2), 2);
}

TEST(BonusLevelManager, ClaimingSavesTheRocketOnceAndOnlyWithTheAd) {
  BonusWorld b;
  BonusLevelManager& m = b.Manager();
  b.BeginAndRunClock();
  // A value other than 0 is stored first, so that the reset made by the claim can be seen.
  b.world().prefs().SetFloat("RocketfillAmountPref", 7);
  b.Kills(10);
  b.Seconds(0.35f);
  ASSERT_EQ(b.Meter().rewardStage, 1);
  // Without the ad nothing is stored, and the default of -1 shows that the key is still absent.
  m.GrantMeterRewards(false);
  EXPECT_EQ(b.world().prefs().GetInt("rocketNoPref", -1), -1);
  m.GrantMeterRewards(true);
  EXPECT_EQ(b.world().prefs().GetInt("rocketNoPref", -1), 1);
  EXPECT_FLOAT_EQ(b.world().prefs().GetFloat("RocketfillAmountPref", -1), 0);
  // The claim only schedules the move to the next level, so the test can still read the saved
  // values in this world.
  EXPECT_TRUE(m.IsInvoking("MoveToNextLevel"));
}

// A gun shop that owns every gun already, with its showcase.
Json SceneWithEveryGunOwned() {
  // Paths with a leading slash start at the scene's root, the others at the object that holds the
  // component. Each object named by a path has to be added to the scene as well.
  Json scene = BonusScene();
  scene["objects"].push_back({{"name", "GunShop"},
                              {"components", Json::array({{{"type", "GunShop"}, {"shopPanel", "Panel"}, {"stage", "/Stage"}}})},
                              {"children", Json::array({{{"name", "Panel"}, {"active", false}}})}});
  // The rocket models start switched off, so one found active later must have been switched on by
  // the showcase.
  Json rockets = Json::array();
  for (int i = 0; i < 4; ++i) rockets.push_back({{"name", "Rocket" + std::to_string(i)}, {"active", false}});
  Json parts = Json::array({{{"name", "Planes"}}, {{"name", "Guns"}}, {{"name", "Rockets"}, {"children", rockets}},
                            {{"name", "Container"}, {"active", false}}, {{"name", "Lock"}}, {{"name", "Unlock"}, {"active", false}},
                            {{"name", "Base"}}});
  scene["objects"].push_back({{"name", "Stage"},
                              {"components", Json::array({{{"type", "ShopStage"},
                                                           {"planeModels", "Planes"},
                                                           {"gunModels", "Guns"},
                                                           {"rocketModels", "Rockets"},
                                                           {"container", "Container"},
                                                           {"lockedLook", "Lock"},
                                                           {"unlockedLook", "Unlock"},
                                                           {"base", "Base"}}})},
                              {"children", parts}});
  At(scene, "Bonus")["components"][0]["gunShop"] = "/GunShop";
  At(scene, "Bonus")["components"][0]["unlockPanel"] = "/Hud/Unlock";
  // The manager's unlockPanel path set above points to this object.
  At(scene, "Hud")["children"].push_back({{"name", "Unlock"}, {"active", false}});
  return scene;
}

// The meter keeps both of its stages and the second pop-up text even without a gun to win. Only
// the gun's holder and its picture stay hidden.
TEST(BonusLevelManager, WithEveryGunOwnedTheMeterOffersNoGunAndTheChestShowsTheNextRocket) {
  BonusWorld b(SceneWithEveryGunOwned());
  BonusLevelManager& m = b.Manager();
  BonusScoreMeter& meter = b.Meter();
  b.BeginAndRunClock();
  EXPECT_EQ(m.rewardGun, 1);  // the counter itself
  EXPECT_TRUE(meter.gunRewardOff);
  EXPECT_FALSE(Active(b, "/Hud/Meter/GunHolder"));
  b.Kills(20);
  b.Seconds(2);
  EXPECT_EQ(meter.rewardStage, 2);
  EXPECT_EQ(TextOf(b, "/Hud/Meter/PopUp"), "GUN UNLOCKED !");
  EXPECT_FALSE(Active(b, "/Hud/Meter/RewardGun"));
  b.Seconds(kChestSeconds);
  EXPECT_TRUE(LevelInterface::Instance->winPanel->activeSelf());
  // The showcase shows the next rocket model (the session is on model 1 after the upgrade).
  EXPECT_TRUE(Active(b, "/Hud/Unlock"));
  EXPECT_TRUE(Active(b, "/Stage/Rockets/Rocket2"));
  EXPECT_TRUE(Active(b, "/Stage/Unlock"));
  EXPECT_FALSE(Active(b, "/Stage/Lock"));
  EXPECT_EQ(b.world().prefs().GetInt("gunShopindiPref", -5), 1);
}

}  // namespace
}  // namespace game::test
