// The boss fight: entrances, the fight-or-skip choice, health from bullets and from thrown
// objects, the throws themselves, the player's boss-fight health and the death sequence.
#include "boss/boss.h"

#include <gtest/gtest.h>

#include "boss/throwable.h"
#include "boss_fixture.h"
#include "platform/camera_rig.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace game::test {
namespace {

float Fill(BossFight& f, const std::string& bar) { return f.w.Find("Bars/" + bar)->GetComponent<sg::Image>()->fillAmount(); }

TEST(BossFightTest, TheShowingUpEntranceOffersTheChoiceAfterFourAndAHalfSeconds) {
  BossFight f;
  f.boss().StartFight();
  // StartFight takes control away at once: the boss camera is on, while shooting, the gun's model
  // and the play panels are off.
  EXPECT_TRUE(f.Active("Boss/Cam"));
  EXPECT_TRUE(f.Turret().inBossFight);
  EXPECT_FALSE(f.Turret().canShoot);
  EXPECT_FALSE(f.Active("UI/Play"));
  EXPECT_FALSE(f.Active("UI/Common"));
  EXPECT_FALSE(f.Active("Gun/Model"));
  EXPECT_FLOAT_EQ(f.w.Find("Brain")->GetComponent<sg::CameraBrain>()->defaultBlend, 1);
  EXPECT_FALSE(f.Active("Boss/Skin"));
  f.w.Seconds(1.05f);
  EXPECT_TRUE(f.Active("Boss/Skin"));
  // The clock now reads 4.4 s and the choice is still closed; the next 0.2 s takes it to 4.6 s,
  // past the 4.5 s mark.
  f.w.Seconds(3.35f);
  EXPECT_FALSE(f.Active("UI/BaseDefend"));
  f.w.Seconds(0.2f);
  EXPECT_TRUE(f.Active("UI/BaseDefend"));
}

TEST(BossFightTest, TheWalkingEntranceReachesItsPointsBeforeTheChoice) {
  BossFight f({.showsUpInPlace = false, .walksIn = true});
  f.boss().StartFight();
  EXPECT_TRUE(f.Active("Boss/Skin"));
  EXPECT_TRUE(f.Active("Boss/Cam"));
  f.w.Seconds(2.05f);
  EXPECT_LT((f.boss().transform().position() - sg::Vector3(10, 0, 40)).magnitude(), 0.01f);
  f.w.Seconds(2.1f);  // 4.15 s: the second walk of 1 s began at 3.1 s
  EXPECT_LT((f.boss().transform().position() - sg::Vector3(0, 0, 30)).magnitude(), 0.01f);
  EXPECT_FALSE(f.Active("UI/BaseDefend"));
  // The choice opens somewhere between 4.15 s and this point at 5.05 s, after the boss has
  // stopped.
  f.w.Seconds(0.9f);
  EXPECT_TRUE(f.Active("UI/BaseDefend"));
}

TEST(BossFightTest, TheRewardedFightArmsTheGunASecondAfterItsBanner) {
  BossFight f;
  f.boss().StartFight();
  f.w.Seconds(5);
  f.Bullet(f.boss());  // before the fight bullets do nothing
  EXPECT_FLOAT_EQ(f.boss().health, 50);
  f.boss().BeginRewardedFight();
  EXPECT_FALSE(f.Active("Boss/Cam"));
  EXPECT_TRUE(f.Active("UI/BossFight"));
  EXPECT_FALSE(f.boss().canHit);
  f.w.Seconds(1.05f);
  EXPECT_TRUE(f.boss().canHit);
  EXPECT_TRUE(f.boss().isFighting);
  EXPECT_TRUE(f.boss().canFight());
  EXPECT_TRUE(f.Turret().canShoot);
  EXPECT_TRUE(f.Active("Gun/Model"));
  EXPECT_TRUE(f.Active("UI/BossBar"));
}

TEST(BossFightTest, DiesWhenBulletsAndShotDownObjectsTakeItsHealth) {
  // Both rows add up to the starting health of 50. Bullets take 1 each; an object shot down takes
  // kThrownHit, which must be 20 for the second row: 2 * 20 + 10 = 50.
  struct Case {
    int thrownShotDown, bullets;
  };
  for (Case c : {Case{0, 50}, Case{2, 10}}) {
    SCOPED_TRACE(testing::Message() << c.thrownShotDown << " thrown, " << c.bullets << " bullets");
    BossFight f;
    f.StartRewardedFight();
    for (int i = 0; i < c.thrownShotDown; ++i) {
      Throwable& t = f.ThrowCarried(i);
      for (int k = 0; k < 6; ++k) f.Bullet(t);
    }
    // Stopping one bullet short leaves health at 1, so the checks see the last moment alive before
    // the final bullet.
    for (int i = 0; i < c.bullets - 1; ++i) f.Bullet(f.boss());
    f.w.Frames(2);
    EXPECT_FALSE(f.boss().isDead());
    EXPECT_FLOAT_EQ(f.boss().health, 1);
    f.Bullet(f.boss());
    f.w.Frames(1);
    EXPECT_TRUE(f.boss().isDead());
    EXPECT_FALSE(f.boss().canFight());
  }
}

TEST(BossFightTest, HealthBarsFollowAtOnceAndTrailBehind) {
  BossFight f;
  f.StartRewardedFight();
  f.Bullet(f.boss());
  f.w.Seconds(0.15f);
  EXPECT_NEAR(Fill(f, "First"), 49.0f / 50, 1e-4);
  EXPECT_FLOAT_EQ(Fill(f, "Second"), 1);  // still waiting out its half second
  f.w.Seconds(0.7f);
  EXPECT_NEAR(Fill(f, "Second"), 49.0f / 50, 1e-4);
  // Health drops from 49 to 29. After 0.35 s the first bar has reached 0.58, while the second
  // still stands at 0.98: its half-second wait applies to this hit afresh.
  f.boss().ReduceHealth(20);
  f.w.Seconds(0.35f);
  EXPECT_NEAR(Fill(f, "First"), 29.0f / 50, 1e-4);
  EXPECT_NEAR(Fill(f, "Second"), 49.0f / 50, 1e-4);
  f.w.Seconds(1.2f);
  EXPECT_NEAR(Fill(f, "Second"), 29.0f / 50, 1e-4);
}

TEST(BossFightTest, DeathSlowsTimeThenWinsPlainlyWithoutASkinToGive) {
  BossFight f;
  f.StartRewardedFight();
  for (int i = 0; i < 50; ++i) f.Bullet(f.boss());
  f.w.Frames(1);
  ASSERT_TRUE(f.boss().isDead());
  EXPECT_FALSE(f.Active("UI/BossBar"));
  EXPECT_FALSE(f.Turret().canShoot);
  EXPECT_FALSE(f.Active("Gun/Model"));
  EXPECT_FALSE(f.Active("Flight"));
  EXPECT_TRUE(f.Active("Boss/Cam"));
  // Slow motion starts one second after death. It lasts 0.5 s of game time, so it ends near 2.67
  // s; the checks at 2.65 s and 2.8 s lie on either side.
  f.w.Seconds(1.05f);
  EXPECT_FLOAT_EQ(f.w->time().timeScale, Boss::kDeathScale);
  f.w.Seconds(1.6f);  // 0.5 s at 0.3 is about 1.67 s of real time
  EXPECT_FLOAT_EQ(f.w->time().timeScale, Boss::kDeathScale);
  f.w.Seconds(0.15f);
  EXPECT_FLOAT_EQ(f.w->time().timeScale, 1);
  // Normal speed alone does not end the level: the end comes deathSeconds later, and the win panel
  // a second after that.
  EXPECT_FALSE(f.Interface().isEnd());
  f.w.Seconds(2.05f);  // deathSeconds
  EXPECT_TRUE(f.Interface().isEnd());
  EXPECT_FALSE(f.Active("Boss/Cam"));
  EXPECT_FALSE(f.Active("Chest"));
  EXPECT_EQ(f.Reports("optionalLevelCompleted"), 1);
  f.w.Seconds(1.05f);
  EXPECT_TRUE(f.Interface().isLevelWon);
  EXPECT_TRUE(f.Active("UI/Win"));
}

TEST(BossFightTest, TheSkipWinsPlainlyWithoutASkinToGive) {
  BossFight f;
  f.boss().StartFight();
  f.w.Seconds(5);
  ASSERT_TRUE(f.Active("UI/BaseDefend"));
  f.boss().SkipFight();
  EXPECT_TRUE(f.Interface().isEnd());
  EXPECT_FALSE(f.Active("UI/BaseDefend"));
  EXPECT_FALSE(f.Active("Boss/Cam"));
  EXPECT_FALSE(f.Active("Chest"));
  f.w.Seconds(1.05f);
  EXPECT_TRUE(f.Active("UI/Win"));
  // A skipped boss is won but was not fought, so no completion is reported, unlike after a kill.
  EXPECT_EQ(f.Reports("optionalLevelCompleted"), 0);
}

TEST(BossFightTest, AKilledBossGivesTheEpicSkinFromTheChest) {
  BossFight f({.epicSkin = true});
  // Guards the set-up: the skin has to be unowned, or the fight would end plainly without the
  // chest.
  ASSERT_TRUE(f.boss().HasEpicSkinLeft());
  f.StartRewardedFight();
  for (int i = 0; i < 50; ++i) f.Bullet(f.boss());
  f.w.Seconds(1 + 1.7f + 2.05f);  // the fall, its slow motion and deathSeconds
  EXPECT_TRUE(f.Active("Chest"));
  // The chest holds back the end; on this path it has come by the time the skin offer shows.
  EXPECT_FALSE(f.Interface().isEnd());
  f.w.Seconds(Boss::kChestWait + 0.05f);
  EXPECT_TRUE(f.Active("SkinOffer"));
  EXPECT_EQ(f.w->prefs().GetInt("Skin0", 0), 1);  // granted without an ad
  EXPECT_TRUE(f.Interface().isEnd());
  EXPECT_EQ(f.Session().bossCamera.get(), f.w.Find("Boss/Cam"));
  EXPECT_EQ(f.Reports("optionalLevelCompleted"), 1);
}

TEST(BossFightTest, TheSkipOffersTheEpicSkinAndLeavesTheEndToTheOffer) {
  BossFight f({.epicSkin = true});
  f.boss().StartFight();
  f.w.Seconds(5);
  f.boss().SkipFight();
  EXPECT_TRUE(f.Active("Chest"));
  f.w.Seconds(Boss::kChestWait + 0.05f);
  EXPECT_TRUE(f.Active("SkinOffer"));
  EXPECT_EQ(f.w->prefs().GetInt("Skin0", 0), 0);  // the offer's own buttons grant it
  // After a skip the offer is still unanswered, so the level stays open; after a kill the skin is
  // already granted and the level has ended.
  EXPECT_FALSE(f.Interface().isEnd());
  EXPECT_EQ(f.Session().bossCamera.get(), f.w.Find("Boss/Cam"));
}

TEST(BossFightTest, FirstThrowComesOneToThreeSecondsInAndLaterOnesSevenToEightApart) {
  // The first delay is random, so its range is checked on three seeds. The seed is set before
  // StartFight, after which the drawn value can be read.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    BossFight f;
    f.w->random().Seed(seed);
    f.boss().StartFight();
    float first = f.boss().throwTimer;
    EXPECT_GE(first, Boss::kFirstThrowMin);
    EXPECT_LE(first, Boss::kFirstThrowMax);
    f.w.Seconds(5);
    f.boss().BeginRewardedFight();
    f.w.Seconds(1);
    while (!f.boss().canFight()) f.w.Frames(1);
    EXPECT_FLOAT_EQ(f.boss().throwTimer, first);  // the clock runs only in the fight
    int frames = 0;
    // A later delay of seven to eight seconds is larger than any first one of one to three, so the
    // timer rising above first marks the moment of the throw. The 600-frame cap ends the loop if
    // that does not happen.
    while (f.boss().throwTimer <= first && frames < 600) {
      f.w.Frames(1);
      ++frames;
    }
    EXPECT_NEAR(frames * sg::test::kFrame, first, 2.5f * sg::test::kFrame);
    EXPECT_GE(f.boss().throwTimer, Boss::kThrowMin);
    EXPECT_LE(f.boss().throwTimer, Boss::kThrowMax);
  }
}

TEST(BossFightTest, GrabbingTakesTheFirstObjectWithinReachOfTheHand) {
  BossFight f;
  // Taken before the grab, because Collect moves P0 to the hand and Pile(0) would then find
  // nothing.
  Throwable& p0 = f.Pile(0);
  f.boss().Collect();
  ASSERT_TRUE(f.boss().heldThrowable);
  EXPECT_EQ(f.boss().heldThrowable->name(), "P0");
  EXPECT_EQ(f.boss().heldThrowable->transform().parent(), f.boss().hand.get());
  EXPECT_LT((f.boss().heldThrowable->transform().position() - f.boss().hand->position()).magnitude(), 1e-4f);
  f.boss().Throw();
  EXPECT_FALSE(f.boss().heldThrowable);
  EXPECT_EQ(p0.transform().parent(), &f.w.Find("Flight")->transform());
  // Throwing enables the component and hands it the boss and the air waves, which the scene data
  // leaves unset.
  EXPECT_TRUE(p0.enabled());
  EXPECT_EQ(p0.boss.get(), &f.boss());
  EXPECT_TRUE(p0.airWaves);

  // Nothing within reach: nothing held, and a throw does nothing.
  f.w.Find("Pile")->SetActive(false);
  // P0 was thrown with no frame run since, so it is still at the hand under Flight; switching off
  // the pile alone would leave it to be grabbed.
  f.w.Find("Flight")->SetActive(false);
  f.w.Frames(1);
  f.boss().Collect();
  EXPECT_FALSE(f.boss().heldThrowable);
  // There is no check after this: getting past a throw with an empty hand is the test.
  f.boss().Throw();
}

TEST(BossFightTest, TakingFromWhatItCarriesStartsAtTheSecondEntryAndWraps) {
  BossFight f({.carried = 3});
  std::vector<std::string> held;
  for (int i = 0; i < 4; ++i) {
    f.boss().TakeCarried();
    held.push_back(f.boss().heldThrowable ? f.boss().heldThrowable->name() : "");
  }
  // The expected order fits an index that moves on before each take and wraps after 2: 1, 2, 0, 1.
  // So the first entry comes third.
  EXPECT_EQ(held, (std::vector<std::string>{"C1", "C2", "C0", "C1"}));
}

TEST(ThrownObjectTest, FliesFastForASecondThenAtItsReducedSpeed) {
  struct Case {
    int levelNumber;
    float slowed;
  };
  for (Case c : {Case{9, 7}, Case{4, Throwable::kGentleSpeed}}) {
    SCOPED_TRACE(c.levelNumber);
    BossFight f({.levelNumber = c.levelNumber});
    Throwable& t = f.ThrowCarried(0);
    EXPECT_TRUE(t.canHit);
    EXPECT_FLOAT_EQ(t.speed(), Throwable::kFirstSpeed);
    sg::Vector3 player = f.w.Find("Gun/Body")->transform().position();
    float d0 = (t.transform().position() - player).magnitude();
    f.w.Seconds(0.5f);
    // Half a second at 15 units per second covers 7.5. The object starts about 30 from the player,
    // so it is still on its way.
    EXPECT_NEAR(d0 - (t.transform().position() - player).magnitude(), 7.5f, 0.3f);
    f.w.Seconds(0.55f);
    EXPECT_FLOAT_EQ(t.speed(), c.slowed);
    EXPECT_FLOAT_EQ(t.reducedSpeed, c.slowed);
  }
}

TEST(ThrownObjectTest, SurvivesFiveHitsAndTheSixthShootsItDown) {
  BossFight f;
  f.StartRewardedFight();
  Throwable& t = f.ThrowCarried(1);
  for (int i = 0; i < 5; ++i) {
    f.Bullet(t);
    EXPECT_TRUE(t.gameObject().activeSelf()) << i;
  }
  EXPECT_FLOAT_EQ(f.boss().health, 50);
  f.Bullet(t);
  EXPECT_FALSE(t.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(f.boss().health, 50 - Boss::kThrownHit);
}

TEST(ThrownObjectTest, ANotYetThrownObjectTakesNoHits) {
  BossFight f;
  f.StartRewardedFight();
  Throwable& t = f.Pile(0);
  // Six hits would shoot down a thrown object; here they leave its health full, since nothing has
  // thrown it.
  for (int i = 0; i < 6; ++i) f.Bullet(t);
  EXPECT_TRUE(t.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(t.health(), Throwable::kHealth);
}

TEST(ThrownObjectTest, TheThirdToReachThePlayerFailsTheLevelWithOneReport) {
  // Three objects to end the fight and a fourth to arrive after it, which must not add a second
  // report.
  BossFight f({.carried = 4});
  f.StartRewardedFight();
  for (int i = 0; i < 2; ++i) {
    Throwable& t = f.ThrowCarried(i);
    f.ReachPlayer(t);
    f.ReachPlayer(t);  // one contact counts once
    EXPECT_FALSE(t.gameObject().activeSelf());
    // The boss-fight health starts at 100 and is kept apart from the turret's ordinary health,
    // which the fixture sets to 1.
    EXPECT_EQ(f.Turret().bossFightHealth, 100 - GunTurret::kBossHit * (i + 1));
    EXPECT_FALSE(f.Turret().isDead());
  }
  EXPECT_EQ(f.Reports("optionalLevelFailed"), 0);
  f.ReachPlayer(f.ThrowCarried(2));
  EXPECT_TRUE(f.Turret().isDead());
  EXPECT_TRUE(f.Interface().isEnd());
  EXPECT_EQ(f.Reports("optionalLevelFailed"), 1);
  f.ReachPlayer(f.ThrowCarried(3));
  EXPECT_EQ(f.Reports("optionalLevelFailed"), 1);
  f.w.Seconds(4);  // the fail delay, stretched by the blast's slow motion
  EXPECT_TRUE(f.Active("UI/Fail"));
  EXPECT_FALSE(f.Active("UI/Win"));
}

// The first base level's throws are gentle, yet a player who never shoots must meet an end:
// the boss's first gentleHarmlessThrows vanish harmlessly, the later ones hurt as elsewhere.
TEST(ThrownObjectTest, OnTheFirstBaseLevelTheFirstThrowsDoNoHarmAndLaterOnesEndTheFight) {
  BossFight f({.levelNumber = Throwable::kGentleLevel, .carried = 6});
  f.StartRewardedFight();
  const int harmless = f.boss().gentleHarmlessThrows;
  // The harmless throws and the three that end the fight must fit in the six carried objects.
  ASSERT_GE(harmless, 1);
  ASSERT_LE(harmless + 3, 6);
  for (int i = 0; i < harmless; ++i) {
    Throwable& t = f.ThrowCarried(i);
    f.ReachPlayer(t);
    EXPECT_FALSE(t.gameObject().activeSelf());
  }
  EXPECT_EQ(f.Turret().bossFightHealth, 100);
  EXPECT_FALSE(f.Interface().isEnd());
  // The harmless throws do not count towards the three: from full health it takes the same three
  // hits as on a later base level.
  for (int i = harmless; i < harmless + 3; ++i) f.ReachPlayer(f.ThrowCarried(i));
  EXPECT_TRUE(f.Turret().isDead());
  EXPECT_TRUE(f.Interface().isEnd());
  EXPECT_EQ(f.Reports("optionalLevelFailed"), 1);
}

}  // namespace
}  // namespace game::test
