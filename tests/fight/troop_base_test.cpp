/*
 * Checks both sides of a base's work: sending troops out, and falling. The sending tests step the
 * world frame by frame and note when troops appear, or press the player's deploy buttons through
 * SendPlayerTroop. The falling tests call TakeDamage or CheckOutcome by hand and then follow the
 * timed sequence that comes after, up to normal speed again. Troop animations are off throughout,
 * so no clip event lands a hit that a test did not ask for.
 */
#include "fight/troop_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "fight_fixture.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"
#include "platform/ui_widgets.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Real seconds at which each enemy troop appeared, over the given seconds of play.
std::vector<double> EnemyArrivals(TestWorld& w, float seconds) {
  // Steps 60 frames for each second and adds a time whenever more enemies are out than were noted
  // so far. Troops appearing in one frame share a time. The count only works while no enemy leaves
  // the field, since a newcomer would then hide behind the one that left.
  std::vector<double> at;
  for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
    w.Frames(1);
    const std::size_t n = OnField(w, true).size();
    while (at.size() < n) at.push_back(w->time().unscaledTime);
  }
  return at;
}

TEST(TroopBase, AnEnemyCountOfZeroStillSendsOneTroop) {
  TestWorld w;
  // Designated initializers must follow the order of the fields in FightOptions, so canStart comes
  // after stocks and before animations.
  LoadFight(w, {.stocks = {0, 0}, .canStart = true, .animations = false});
  ASSERT_EQ(EnemyBase(w).troopCount, 0);
  EXPECT_EQ(EnemyArrivals(w, 4).size(), 1u);
  EXPECT_TRUE(EnemyBase(w).AllSpawned());
}

TEST(TroopBase, BatchesOfTwoOrThreeTroopsApartByAFifthOfASecondUpToTheCount) {
  TestWorld w(3);
  // The upper batch size is not reached: 2 and 4 give batches of two or three. The fixed seed
  // keeps the draw the same on each run.
  LoadFight(w, {.minBatchSize = 2, .maxBatchSize = 4, .canStart = true, .animations = false});
  ASSERT_EQ(EnemyBase(w).troopCount, 6);
  std::vector<double> at = EnemyArrivals(w, 8);
  ASSERT_EQ(at.size(), 6u) << "never more than the count";
  // Split into batches: troops of one batch come 0.2 s apart, batches at least 0.5 s apart.
  std::vector<int> batches{1};
  for (std::size_t i = 1; i < at.size(); ++i) {
    const double gap = at[i] - at[i - 1];
    // The limit of 0.3 s lies between the 0.2 s inside a batch and the 0.5 s or more between
    // batches. The tolerances allow for arrivals being seen only once per frame, that is every
    // 1/60 s.
    if (gap < 0.3) {
      EXPECT_NEAR(gap, TroopBase::kBatchGap, 1.5 / 60) << "troop " << i;
      ++batches.back();
    } else {
      EXPECT_GE(gap, 0.5 - 1.0 / 60) << "troop " << i;
      batches.push_back(1);
    }
  }
  // The last batch is left out, as six troops may split into 3, 2 and a remaining 1.
  for (std::size_t b = 0; b + 1 < batches.size(); ++b) {
    EXPECT_GE(batches[b], 2) << "batch " << b;
    EXPECT_LE(batches[b], 3) << "batch " << b;
  }
  EXPECT_LE(batches.back(), 3) << "the last batch may be cut short by the count";
}

TEST(TroopBase, NothingIsSentBeforeTheSessionHasStarted) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  EXPECT_TRUE(EnemyArrivals(w, 3).empty());
  // Set while the scene is running, so the base has to keep waiting for the session rather than
  // look at it once at the start.
  Session(w).canStart = true;
  EXPECT_FALSE(EnemyArrivals(w, 3).empty());
}

TEST(TroopBase, DeployingSpendsTheStockAndGreysTheEmptyButton) {
  TestWorld w;
  LoadFight(w, {.stocks = {2, 1}, .animations = false});
  TroopBase& base = PlayerBase(w);
  sg::GameObject* grey0 = w.Find("/Fight/Deploy/V0/Disabled");
  sg::GameObject* tutorial = w.Find("/Fight/Tutorial");
  ASSERT_TRUE(tutorial->activeSelf());
  const float power = Manager(w).playerPower;

  base.SendPlayerTroop(0);
  EXPECT_EQ(OnField(w, false).size(), 1u);
  EXPECT_FALSE(grey0->activeSelf());
  EXPECT_FLOAT_EQ(Manager(w).playerPower, power + 1);
  base.SendPlayerTroop(0);
  EXPECT_EQ(OnField(w, false).size(), 2u);
  EXPECT_TRUE(grey0->activeSelf()) << "the last troop of a variant greys its button";
  EXPECT_FALSE(tutorial->activeSelf());
  base.SendPlayerTroop(0);
  EXPECT_EQ(OnField(w, false).size(), 2u) << "an empty stock sends nothing";
  EXPECT_FALSE(w.Find("/Fight/Deploy/V0/Button")->GetComponent<sg::Button>()->interactable);

  base.SendPlayerTroop(1);
  Troop* heavy = OnField(w, false).back();
  EXPECT_EQ(heavy->variant, 1);
  EXPECT_EQ(heavy->target.get(), &EnemyBase(w).transform()) << "player troops march on the enemy base";
  EXPECT_EQ(heavy->gameObject().tag(), "Player");
  // The spawn point is at z -1 of a base at the origin. Sideways the troop may be off by the spawn
  // spread, and the extra 0.5 leaves room for a first move.
  EXPECT_NEAR(heavy->transform().position().z, -1, 0.5) << "from the player's spawn point";
  EXPECT_LE(std::abs(heavy->transform().position().x), Troop::kSpawnSpread + 0.5f);
}

TEST(TroopBase, ABaseOfHundredFallsOnTheTwentyFirstBombOfFive) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  TroopBase& enemy = EnemyBase(w);
  TroopFightManager& m = Manager(w);
  const float power = m.playerPower;
  // Twenty hits of 5 take exactly 100, and each adds 0.5 to the player's power, 10 in all. The
  // base falls only to a hit that finds it already at 0.
  for (int i = 0; i < 20; ++i) enemy.TakeDamage(5);
  EXPECT_FLOAT_EQ(enemy.health, 0);
  EXPECT_FALSE(m.isOver) << "a base at 0 stands until the next hit";
  EXPECT_FLOAT_EQ(m.playerPower, power + 20 * 5 * 0.1f);
  enemy.TakeDamage(5);
  EXPECT_TRUE(m.isOver);
  EXPECT_TRUE(Troop::Flags(*w).isDecided);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1);
  EXPECT_TRUE(w.Find("/Warning")->activeSelf());
  EXPECT_FALSE(PlayerBase(w).GetComponent<sg::BoxCollider>()->enabled()) << "the final bomb can only hit the enemy base";
  enemy.TakeDamage(5);
  EXPECT_FLOAT_EQ(enemy.health, 0) << "hits after the fight is decided change nothing";

  // The two waits end at 1.2 s and 1.4 s, one on each side of the plane's delay of 1.3 s.
  w.Seconds(1.2f);
  EXPECT_FALSE(w.Find("/Airstrike")->activeSelf());
  w.Seconds(0.2f);
  EXPECT_TRUE(w.Find("/Airstrike")->activeSelf()) << "the plane comes 1.3 s later";
  EXPECT_FALSE(w.Find("/Warning")->activeSelf());
}

TEST(TroopBase, TheFinalBombBreaksTheEnemyBaseAndWinsInSlowMotion) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  TroopBase& enemy = EnemyBase(w);
  for (int i = 0; i < 21; ++i) enemy.TakeDamage(5);
  w.Seconds(1.4f);
  ArcBomb* bomb = FinalBomb(w);
  ASSERT_TRUE(bomb);
  EXPECT_TRUE(w.Find("/Airstrike/FinalBomb/Looks/L0") == nullptr) << "the bomb left the plane";
  EXPECT_TRUE(bomb->models->GetChild(0)->gameObject().activeSelf()) << "dressed as rocket model 0";
  EXPECT_EQ(bomb->points.size(), 22u);
  // Stops in the very frame in which the bomb goes inactive, so the slow motion is checked before
  // it can ease off. The limit of 300 frames ends the loop if the bomb never hits.
  for (int f = 0; f < 300 && bomb->gameObject().activeSelf(); ++f) w.Frames(1);
  ASSERT_FALSE(bomb->gameObject().activeSelf()) << "the bomb hit the base";
  EXPECT_FLOAT_EQ(w->time().timeScale, TroopBase::kSlowScale);
  EXPECT_FALSE(w.Find("/EnemyBase/Models")->activeSelf());
  sg::GameObject* piece = w.Find("/EnemyBase/Pieces/Set0/P0");
  EXPECT_TRUE(piece->activeSelf());
  EXPECT_FALSE(piece->GetComponent<sg::Rigidbody>()->isKinematic);
  EXPECT_FALSE(w.Find("/EnemyBase/Pieces/Set1/P0")->activeSelf()) << "only the debris of the background in use";
  // The waits count real seconds: 2.05 is just past the slow part, and 0.55 more, 2.6 in all, is
  // past the easing as well.
  w.Seconds(2.05f);
  EXPECT_FLOAT_EQ(w->time().timeScale, TroopBase::kEaseScale) << "0.2 s at a tenth of the speed: two real seconds";
  w.Seconds(0.55f);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1);
}

TEST(TroopBase, ThePlayersBaseFallingFailsTheLevel) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  TroopBase& own = PlayerBase(w);
  TroopFightManager& m = Manager(w);
  const float power = m.playerPower;
  own.TakeDamage(60);
  EXPECT_FLOAT_EQ(m.playerPower, power - 6) << "a hit on the player's base moves the bar the other way";
  // Damage beyond the remaining health is not carried over: 120 in two hits leaves the base
  // standing at its last point, and a hit of 1 then brings it down.
  own.TakeDamage(60);
  EXPECT_FALSE(m.isOver);
  own.TakeDamage(1);
  EXPECT_TRUE(m.isOver);
  EXPECT_TRUE(w.Find("/Fight/Fx/Final")->activeSelf());
  EXPECT_FLOAT_EQ(w->time().timeScale, TroopBase::kSlowScale);
  EXPECT_FALSE(w.Find("/PlayerBase/Debris/P0")->GetComponent<sg::Rigidbody>()->isKinematic);
  EXPECT_FALSE(w.Find("/Airstrike")->activeSelf());
  w.Seconds(2.6f);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1);
}

TEST(TroopBase, WhenEveryTroopOfBothSidesHasFallenThePlayerLoses) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  TroopBase& own = PlayerBase(w);
  TroopBase& enemy = EnemyBase(w);
  TroopFightManager& m = Manager(w);
  // No troop is really sent. The totals claim three, and each CheckOutcome call reports one fall
  // to the base that troop was marching on, so the third call accounts for everyone.
  own.totalSpawned = 2;
  enemy.totalSpawned = 1;
  own.CheckOutcome();  // the enemy's one troop falls at the player's base
  EXPECT_FALSE(m.isOver);
  EXPECT_FLOAT_EQ(w->time().timeScale, TroopBase::kRushScale);
  enemy.CheckOutcome();  // the first of the player's two
  EXPECT_FALSE(m.isOver);
  enemy.CheckOutcome();  // the last troop on the field: nothing can hit a base any more
  EXPECT_TRUE(m.isOver);
  EXPECT_TRUE(w.Find("/Fight/Fx/Final")->activeSelf()) << "the player's fail sequence";
  w.Seconds(2.6f);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1);
}

}  // namespace
}  // namespace game::test
