/*
 * Checks a thrower's bomb from its arc to its damage: the curve itself, one flight out of the hand
 * and back, and which troops and bases a contact hurts. The flight and damage tests build the
 * fight scene, send in a variant 2 troop, take the bomb from its fBomb link and then drive it.
 * Most of them switch the animation events off, since a ThrowBomb event would start throws the
 * test did not ask for. The last one leaves them on and lets the troop throw by itself.
 */
#include "fight/fight_bomb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fight_fixture.h"
#include "platform/collider.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(FightBomb, SampleParabolaBulgesAlongItsAxis) {
  const sg::Vector3 a{0, 1, 0}, b{0, 1, 10};
  struct Case {
    float t;
    direction axis;
    sg::Vector3 want;
  };
  // The bulge follows a sine, not a true parabola: at t = 0.25 with height 4 it is 4 * sin(45
  // degrees) = 2.83, where a parabola would give 3. It is added to the straight line from a to b,
  // so z still runs evenly to 2.5.
  const Case cases[] = {
      {0, direction::y, a},
      {1, direction::y, b},
      {0.5f, direction::y, {0, 5, 5}},
      {0.5f, direction::x, {4, 1, 5}},
      {0.25f, direction::y, {0, 1 + 4 * 0.70710678f, 2.5f}},
  };
  for (const Case& c : cases) {
    sg::Vector3 p = FightBomb::SampleParabola(a, b, 4, c.t, c.axis);
    EXPECT_NEAR(p.x, c.want.x, 1e-4f) << c.t;
    EXPECT_NEAR(p.y, c.want.y, 1e-4f) << c.t;
    EXPECT_NEAR(p.z, c.want.z, 1e-4f) << c.t;
  }
}

TEST(FightBomb, AThrowFliesTwentyTwoPointsAndIgnoresNewTargetsOnTheWay) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  troops& thrower = SendPlayer(w, {0, 0, 10}, 2);
  w.Frames(1);
  FightBomb& bomb = *thrower.fBomb;
  // Read before the throw, which takes the bomb off the hand and must start its path here.
  const sg::Vector3 from = bomb.transform().position();
  bomb.SetTarget({0, 0, 16});
  EXPECT_TRUE(bomb.gotPoints);
  ASSERT_EQ(bomb.points.size(), 22u);
  EXPECT_EQ(bomb.points.front(), from);
  EXPECT_LT(sg::Vector3::Distance(bomb.points.back(), {0, 0, 16}), 1e-4f);
  EXPECT_EQ(bomb.transform().parent(), nullptr) << "it leaves the hand";
  EXPECT_FLOAT_EQ(thrower.delayTimer, thrower.rateOfFire) << "a throw resets the thrower's clock";
  EXPECT_EQ(bomb.enemyName, "enemy");

  w.Frames(3);
  bomb.SetTarget({5, 0, 5});
  EXPECT_LT(sg::Vector3::Distance(bomb.points.back(), {0, 0, 16}), 1e-4f) << "a target set in flight is ignored";

  // The cap of 240 frames makes a bomb that never lands fail the next check instead of hanging the
  // test.
  for (int f = 0; f < 240 && bomb.gotPoints; ++f) w.Frames(1);
  EXPECT_FALSE(bomb.gotPoints);
  EXPECT_EQ(bomb.transform().parent(), thrower.bombPos.get()) << "back in the hand";
  EXPECT_EQ(bomb.transform().localPosition(), sg::Vector3::zero());
  EXPECT_TRUE(bomb.gameObject().activeSelf());
}

TEST(FightBomb, AHitOnTheWayStillBurstsWhereItLandsAndCanFellASecondTroop) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .enemyhealth = {0, 0, 0}, .animations = false});
  troops& thrower = SendPlayer(w, {0, 0, 10}, 2);
  troops& onTheWay = SendEnemy(w, {0, 0, 14});
  troops& target = SendEnemy(w, {0, 0, 18});
  // Standing still keeps the three in line at z = 10, 14 and 18, so the flat throw passes through
  // the middle one.
  for (troops* t : {&thrower, &onTheWay, &target}) t->AI->speed = 0;
  w.Frames(2);
  ASSERT_EQ(onTheWay.health, 0);
  ASSERT_EQ(target.health, 0);
  FightBomb& bomb = *thrower.fBomb;
  bomb.trajectoryMaxHeight = 0;  // straight through the first troop
  bomb.SetTarget(target.transform().position());
  for (int f = 0; f < 240 && bomb.gotPoints; ++f) w.Frames(1);
  EXPECT_TRUE(onTheWay.isDead) << "hit on the way";
  EXPECT_TRUE(target.isDead) << "and the burst at the end";
  EXPECT_FALSE(thrower.isDead);
}

TEST(FightBomb, ABombInTheHandHurtsNoOne) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  troops& thrower = SendPlayer(w, {0, 0, 10}, 2);
  troops& foe = SendEnemy(w, {0, 0, 11});
  w.Frames(1);
  const int health = foe.health;
  // No throw was made, so contact with a foe and with the enemy base must both count for nothing.
  thrower.fBomb->OnTriggerEnter(*foe.GetComponent<sg::CapsuleCollider>());
  thrower.fBomb->OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_EQ(foe.health, health);
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100);
}

TEST(FightBomb, AThrownBombHurtsOnlyTheBaseItsThrowerAttacks) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  troops& thrower = SendPlayer(w, {0, 0, 10}, 2);
  w.Frames(1);
  FightBomb& bomb = *thrower.fBomb;
  bomb.SetTarget({0, 0, 30});
  bomb.OnTriggerEnter(*PlayerBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100) << "flying over its own base";
  EXPECT_FLOAT_EQ(PlayerBase(w).health, 100);
  bomb.OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100 - FightBomb::kBaseDamage);
  bomb.OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100 - FightBomb::kBaseDamage) << "one hit per throw";
}

TEST(FightBomb, AThrowerAtTheBaseThrowsAtItUntilItFalls) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2});
  troops& thrower = SendPlayer(w, {0, 0, 30}, 2);
  for (int f = 0; f < 600 && !thrower.isBaseAttack; ++f) w.Frames(1);
  ASSERT_TRUE(thrower.isBaseAttack);
  w.Seconds(3.1f);
  const float lost = 100 - EnemyBase(w).health;
  EXPECT_GE(lost, 2 * FightBomb::kBaseDamage) << "it throws again as soon as its bomb is back";
  // Damage comes in whole hits, so the loss divided by one hit must leave no remainder.
  EXPECT_FLOAT_EQ(std::fmod(lost, FightBomb::kBaseDamage), 0);
}

}  // namespace
}  // namespace game::test
