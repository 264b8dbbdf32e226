/*
 * Takes target buildings from start-up through booking and missile hits to the boss's end, in
 * small finale scenes. Two healths are at work: BookMissile takes power off health when a missile
 * is assigned, while MissileArrived lowers shownHealth, which the label and bar follow, so a
 * building can be used up before it looks broken. Start-up sets both, so the row must be revealed
 * before a test books or lands anything. Start-up also depends on saved counters, which tests
 * write before loading the scene. Boss tests read their analytics back from the local ads service.
 */
#include "finale/target_building.h"

#include <gtest/gtest.h>

#include "finale_fixture.h"
#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// The analytics events sent so far with this name.
std::vector<sg::AdsCall> Events(TestWorld& w, const std::string& name) {
  std::vector<sg::AdsCall> out;
  // The service is dereferenced unchecked, so InstallLocalAds must have run in this world first.
  // Events keep the order in which they were sent.
  for (const sg::AdsCall& c : w->TryGet<sg::LocalAdsService>()->history())
    if (c.kind == sg::AdsCall::Kind::LogEvent && c.name == name) out.push_back(c);
  return out;
}

TEST(TargetBuilding, StartUpMultipliesTheHealthByTheKillCount) {
  struct Case {
    int base;
    std::vector<float> table;
    int kills;
    int expect;
    const char* text;
  } cases[] = {
      {1000, {1.5f}, 0, 1500, "1500/1500"},
      {1000, {1, 2, 3}, 1, 2000, "2000/2000"},
      {1000, {1, 2, 3}, 9, 3000, "3000/3000"},  // beyond the table: its last entry
      {3, {1.5f}, 0, 4, "4/4"},                  // truncated toward zero
  };
  for (const Case& c : cases) {
    TestWorld w;
    // Written before the scene loads because start-up picks the multiplier with it: 1 kill takes
    // the second entry of {1, 2, 3}, so 1000 becomes 2000. In the last case 3 x 1.5 = 4.5 is cut
    // to 4.
    w->prefs().SetInt("jackpotbossHealthMultiPref", c.kills);
    LoadFinale(w, {.healths = {c.base}, .healthMultipliers = c.table});
    RevealRow(w);
    TargetBuilding& b = Building(w, 0);
    EXPECT_EQ(b.health, c.expect) << c.base << " x kills " << c.kills;
    EXPECT_FLOAT_EQ(b.startHealth, static_cast<float>(c.expect));
    EXPECT_FLOAT_EQ(b.shownHealth, static_cast<float>(c.expect));
    EXPECT_EQ(b.healthText->text, c.text);
  }
}

TEST(TargetBuilding, StartUpTakesTheNextColourAndRisesIntoPlace) {
  TestWorld w;
  LoadFinale(w, {.healths = {10, 10}});
  RevealRow(w);
  // Each building takes one colour as it starts and moves the shared index on, so two buildings
  // leave it at 2.
  EXPECT_EQ(End(w).nextColor, 2);
  w.Seconds(0.7f);
  for (int i = 0; i < 2; ++i) {
    TargetBuilding& b = Building(w, i);
    EXPECT_EQ(b.currentColor, End(w).buildingColors[i]);
    EXPECT_EQ(b.tintedRenderers[0]->material().color, End(w).buildingColors[i]);
    EXPECT_NEAR(b.transform().localPosition().y, 0, 1e-4);
  }
}

TEST(TargetBuilding, BookingReturnsTheOverkillAndDropsTheTrigger) {
  TestWorld w;
  LoadFinale(w, {.healths = {10}});
  RevealRow(w);
  TargetBuilding& b = Building(w, 0);
  EXPECT_EQ(b.BookMissile(4), 0);
  EXPECT_TRUE(b.targeted);
  EXPECT_EQ(b.health, 6);
  EXPECT_FALSE(b.isDone());
  EXPECT_EQ(b.BookMissile(6), 0) << "exactly used up";
  EXPECT_TRUE(b.isDone());
  EXPECT_FALSE(b.trigger) << "the trigger box goes once the booked health is used up";
  // Nothing is left to book, so the whole 5 comes back as overkill, yet it still counts as the
  // last missile's power.
  EXPECT_EQ(b.BookMissile(5), 5);
  EXPECT_EQ(b.LastMissilePower(), 5);
}

TEST(TargetBuilding, OutcomeCallsForEachCase) {
  struct Case {
    TargetOutcome o;
    float delay;
    bool slowOff;
  } cases[] = {{TargetOutcome::Stands, 1.5f, false},
               {TargetOutcome::BossStands, 3, true},
               {TargetOutcome::Broken, 2, false},
               {TargetOutcome::BossBroken, 5.5f, true}};
  // Both boss outcomes skip slow motion, and breaking a target waits longer than leaving it
  // standing: 2 against 1.5 seconds, and 5.5 against 3 for a boss.
  for (const Case& c : cases) {
    auto call = TargetBuilding::CallFor(c.o);
    EXPECT_FLOAT_EQ(call.delay, c.delay);
    EXPECT_EQ(call.skipSlowMotion, c.slowOff);
  }
}

TEST(TargetBuilding, TheMissileMarkedToDestroyBreaksTheBuildingEarly) {
  TestWorld w;
  // A power of 140 over 10 rockets gives each missile 14.
  StartFiring(w, {.healths = {30, 100}}, 10, 140);
  w.Frames(3);  // 30 -> 16 -> 2, then the rest of the share without a missile
  LandAll(w);
  TargetBuilding& b = Building(w, 0);
  EXPECT_TRUE(b.isDead()) << "two missiles of 14 break a building of 30";
  // Two hits take off only 28 of 30, so subtraction alone would leave 2. The missile marked to
  // destroy clears that rest.
  EXPECT_FLOAT_EQ(b.shownHealth, 0);
  EXPECT_EQ(b.healthText->text, "0/30");
  EXPECT_FALSE(b.healthBar->activeSelf());
  EXPECT_FALSE(b.intact->activeSelf());
  EXPECT_TRUE(b.pieces->gameObject().activeSelf());
  EXPECT_TRUE(b.missileTargets.empty());
  EXPECT_EQ(Swarm(w).targetsDestroyed, 1);
  // The stored value is the building's place in the row, counted from 0. The default of -1 tells a
  // stored 0 from a key that was never written.
  EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 0);
  EXPECT_EQ(b.lastOutcome(), TargetOutcome::None) << "not the last missile: the level goes on";

  // The pieces fly: no longer kinematic, and pushed by the blast.
  sg::Vector3 before = b.pieceBodies[0]->transform().position();
  w.Seconds(0.3f);
  EXPECT_FALSE(b.pieceBodies[0]->isKinematic);
  EXPECT_GT(sg::Vector3::Distance(before, b.pieceBodies[0]->transform().position()), 0.01f);
}

TEST(TargetBuilding, BrokenPiecesFreezeAfterTheirTimeAndFallenOnesGoOff) {
  TestWorld w;
  StartFiring(w, {.healths = {30, 100}}, 10, 140);
  w.Frames(3);
  LandAll(w);
  TargetBuilding& b = Building(w, 0);
  ASSERT_TRUE(b.isDead());
  b.pieceFreezeSeconds = 2;
  b.pieceDropDepth = 40;  // the test row has no ground: the others fall about 20 in two seconds
  w.Seconds(0.2f);
  // One piece is carried far below the ground the building stands on.
  sg::Rigidbody& lost = *b.pieceBodies[0];
  // 50 below the building is past the drop depth of 40, while the other pieces, falling about 20,
  // stay within it.
  lost.transform().SetPosition(b.transform().position() - sg::Vector3(0, 50, 0));
  w.Seconds(0.1f);
  EXPECT_FALSE(lost.gameObject().activeSelf()) << "a piece past the drop depth is switched off";
  for (std::size_t i = 1; i < b.pieceBodies.size(); ++i) EXPECT_FALSE(b.pieceBodies[i]->isKinematic) << "still flying at first";
  w.Seconds(20.0f);  // the end sequence's slow motion stretches the game's two seconds
  std::vector<sg::Vector3> at;
  // Piece 0 was switched off above, so the loop starts at 1 and piece i is stored at at[i - 1].
  for (std::size_t i = 1; i < b.pieceBodies.size(); ++i) {
    EXPECT_TRUE(b.pieceBodies[i]->isKinematic) << "piece " << i << " frozen after its time";
    at.push_back(b.pieceBodies[i]->transform().position());
  }
  w.Seconds(1.0f);
  for (std::size_t i = 1; i < b.pieceBodies.size(); ++i)
    EXPECT_EQ(b.pieceBodies[i]->transform().position(), at[i - 1]) << "a frozen piece stays where it was";
}

TEST(TargetBuilding, HealthTextNeverShowsANegativeValue) {
  TestWorld w;
  LoadFinale(w, {.healths = {10}});
  RevealRow(w);
  TargetBuilding& b = Building(w, 0);
  b.BookMissile(14);
  // The second argument marks the last missile and the third the one meant to destroy. With
  // neither set, the building dies purely because 10 - 14 falls below zero, and the shown value
  // stops at 0.
  b.MissileArrived(b.transform().position(), false, false);
  EXPECT_FLOAT_EQ(b.shownHealth, 0);
  EXPECT_EQ(b.healthText->text, "0/10");
  EXPECT_FALSE(b.healthBar->activeSelf());
  EXPECT_TRUE(b.isDead());
}

TEST(TargetBuilding, ASurvivingBossLaughsOnceAndEndsWithoutSlowMotion) {
  TestWorld w;
  ASSERT_TRUE(sg::InstallLocalAds(*w));
  LoadFinale(w, {.healths = {1000}, .lastIsBoss = true, .analytics = true});
  // One rocket carries the whole power of 30, so the boss ends at 1000 - 30 = 970.
  Begin(w, 1, 30);  // one rocket: its missile is the last
  End(w).StartFiring();
  w.Frames(1);
  LandAll(w);
  TargetBuilding& boss = Building(w, 0);
  EXPECT_FLOAT_EQ(boss.shownHealth, 970);
  EXPECT_EQ(boss.lastOutcome(), TargetOutcome::BossStands);
  EXPECT_TRUE(Session(w).checkedWin);
  EXPECT_EQ(boss.bossAnimator->currentStateName(), "Jackpot");

  auto started = Events(w, "JackPotBossStarted");
  ASSERT_EQ(started.size(), 1u);
  // Parameters are compared in order and by held type: the health must be a float and the IDs
  // ints. The std::get calls on other events depend on the same positions and types, and throw on
  // a different type.
  EXPECT_EQ(started[0].params,
            (sg::AnalyticsParams{{"lastMissionID", 1}, {"Bosshealth", 1000.0f}, {"bossID", 0}, {"bossName", std::string("Grumblo")}}));
  auto failed = Events(w, "JackPotBossFailed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(std::get<float>(failed[0].params[1].second), 970.0f);
  EXPECT_TRUE(Events(w, "JackPotBossCompleted").empty());
  // Another last missile reports the same outcome again, which must not send a second failure
  // event.
  boss.MissileArrived(boss.transform().position(), true, false);
  EXPECT_EQ(Events(w, "JackPotBossFailed").size(), 1u) << "once per boss";
}

TEST(TargetBuilding, ADeadBossEndsTheLevelAtOnceAndPaysOnce) {
  TestWorld w;
  ASSERT_TRUE(sg::InstallLocalAds(*w));
  LoadFinale(w, {.healths = {10, 50}, .lastIsBoss = true, .analytics = true, .ui = true});
  RevealRow(w);
  TargetBuilding& boss = Building(w, 1);
  // Booking 20 of 50 leaves 30, so the boss dies here because the arrival below is marked to
  // destroy, not because its health ran out.
  boss.BookMissile(20);
  boss.MissileArrived(boss.transform().position(), false, true);
  EXPECT_TRUE(boss.isBossDead);
  EXPECT_TRUE(boss.grantedBossReward);
  EXPECT_EQ(boss.lastOutcome(), TargetOutcome::BossBroken) << "a dead boss ends the level without a last missile";
  EXPECT_TRUE(Session(w).checkedWin);
  EXPECT_FALSE(boss.bossAnimator->enabled());
  for (auto& rb : boss.pieceBodies) EXPECT_FALSE(rb->isKinematic);
  EXPECT_EQ(w->prefs().GetInt("jackpotBossNopref", 0), 1);
  EXPECT_EQ(w->prefs().GetInt("jackpotbossHealthMultiPref", 0), 1);
  // Building 0 still stands, so this 1 is the boss's place in the row and not a count of broken
  // buildings.
  EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 1);

  // Arrivals after the death, here as the last missile and further down as an ordinary one, must
  // change neither the outcome nor the reward.
  boss.MissileArrived(boss.transform().position(), true, false);
  EXPECT_EQ(boss.lastOutcome(), TargetOutcome::BossBroken);
  auto done = Events(w, "JackPotBossCompleted");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(std::get<float>(done[0].params[1].second), 0.0f);
  auto started = Events(w, "JackPotBossStarted");
  ASSERT_EQ(started.size(), 1u);
  // The kill moves jackpotBossNopref from 0 to 1, so an ID taken from the key after the kill would
  // no longer match the one sent at the start.
  EXPECT_EQ(std::get<int>(started[0].params[2].second), 0);
  EXPECT_EQ(std::get<int>(done[0].params[2].second), 0) << "both events of one fight name the same boss";
  EXPECT_TRUE(Events(w, "JackPotBossFailed").empty());

  boss.MissileArrived(boss.transform().position(), false, false);
  // Leaves time for a second payment to show up in the cash before it is checked.
  w.Seconds(4);
  EXPECT_EQ(w.Find("/UI")->GetComponent<LevelInterface>()->cash, 2000) << "the jackpot is paid once";
  EXPECT_EQ(Events(w, "money transaction").size(), 1u);
}

TEST(TargetBuilding, BossModelPastTheModelsFallsBackToTheFirst) {
  TestWorld w;
  // The scene's boss has two models, so a saved 5 points past them. Model 0 is used instead, and
  // the animator and pieces must come from that same model.
  w->prefs().SetInt("jackpotBossNopref", 5);
  LoadFinale(w, {.healths = {100}, .lastIsBoss = true});
  RevealRow(w);
  TargetBuilding& boss = Building(w, 0);
  EXPECT_EQ(End(w).bossModel, 0);
  EXPECT_EQ(w->prefs().GetInt("jackpotBossNopref", 0), 5) << "only CountBossKill writes the key";
  EXPECT_TRUE(w.Find("/End/Row/B0/Models/Boss0")->activeSelf());
  EXPECT_FALSE(w.Find("/End/Row/B0/Models/Boss1")->activeSelf());
  EXPECT_EQ(boss.bossAnimator.get(), boss.bossAnimators[0].get());
  ASSERT_EQ(boss.pieceBodies.size(), 2u);
  EXPECT_TRUE(boss.pieceBodies[0]->transform().IsChildOf(w.Find("/End/Row/B0/Models/Boss0")->transform()));
}

TEST(TargetBuilding, TheSwarmEnteringTheVolumeSetsOffTheFiringOnce) {
  TestWorld w;
  LoadFinale(w, {.healths = {100}});
  RevealRow(w);
  TargetBuilding& b = Building(w, 0);
  b.OnTriggerEnter(PlayerVolume(w));
  EXPECT_TRUE(End(w).canShoot);
  EXPECT_TRUE(b.swarmEntered());
  // Cleared by hand so that a second trigger would be seen turning it back on.
  End(w).canShoot = false;
  b.OnTriggerEnter(PlayerVolume(w));
  EXPECT_FALSE(End(w).canShoot);
}

}  // namespace
}  // namespace game::test
