/*
 * Checks the thrower's bomb from its arc formula up to a siege of the enemy base. ThrowAt takes
 * the bomb out of the hand and fills its path; while hasArc is set the frames carry it along, and
 * after landing it returns to the hand for the next throw. Damage comes from trigger contacts
 * during the flight and from a burst at the end. Some tests call OnTriggerEnter directly, which
 * separates the damage rules from movement and physics.
 */
#include "fight/arc_bomb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fight_fixture.h"
#include "platform/collider.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// The bulge is a sine over the straight line from a to b, added on the chosen axis alone. Halfway,
// height 4 lifts y from 1 to 5; at a quarter it adds 4 x sin 45°, about 2.83, while z has covered
// 2.5 of 10.
TEST(ArcBomb, PointOnArcBulgesAlongItsAxis) {
  const sg::Vector3 a{0, 1, 0}, b{0, 1, 10};
  struct Case {
    float t;
    ArcAxis axis;
    sg::Vector3 want;
  };
  const Case cases[] = {
      {0, ArcAxis::y, a},
      {1, ArcAxis::y, b},
      {0.5f, ArcAxis::y, {0, 5, 5}},
      {0.5f, ArcAxis::x, {4, 1, 5}},
      {0.25f, ArcAxis::y, {0, 1 + 4 * 0.70710678f, 2.5f}},
  };
  for (const Case& c : cases) {
    sg::Vector3 p = ArcBomb::PointOnArc(a, b, 4, c.t, c.axis);
    EXPECT_NEAR(p.x, c.want.x, 1e-4f) << c.t;
    EXPECT_NEAR(p.y, c.want.y, 1e-4f) << c.t;
    EXPECT_NEAR(p.z, c.want.z, 1e-4f) << c.t;
  }
}

TEST(ArcBomb, AThrowFliesTwentyTwoPointsAndIgnoresNewTargetsOnTheWay) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  Troop& thrower = SendPlayer(w, {0, 0, 10}, 2);
  w.Frames(1);
  ArcBomb& bomb = *thrower.bomb;
  // Read before the throw, since the path has to start where the hand held the bomb.
  const sg::Vector3 from = bomb.transform().position();
  bomb.ThrowAt({0, 0, 16});
  EXPECT_TRUE(bomb.hasArc);
  ASSERT_EQ(bomb.points.size(), 22u);
  EXPECT_EQ(bomb.points.front(), from);
  EXPECT_LT(sg::Vector3::Distance(bomb.points.back(), {0, 0, 16}), 1e-4f);
  EXPECT_EQ(bomb.transform().parent(), nullptr) << "it leaves the hand";
  EXPECT_FLOAT_EQ(thrower.delayTimer, thrower.rateOfFire) << "a throw resets the thrower's clock";
  EXPECT_EQ(bomb.foeTag, "enemy");

  w.Frames(3);
  bomb.ThrowAt({5, 0, 5});
  EXPECT_LT(sg::Vector3::Distance(bomb.points.back(), {0, 0, 16}), 1e-4f) << "a target set in flight is ignored";

  // The frame cap turns a bomb that never lands into a failed check instead of an endless loop.
  for (int f = 0; f < 240 && bomb.hasArc; ++f) w.Frames(1);
  EXPECT_FALSE(bomb.hasArc);
  EXPECT_EQ(bomb.transform().parent(), thrower.bombHand.get()) << "back in the hand";
  EXPECT_EQ(bomb.transform().localPosition(), sg::Vector3::zero());
  EXPECT_TRUE(bomb.gameObject().activeSelf());
}

// Speed 0 keeps the three troops in line, and with health 0 one hit fells a troop. A contact on
// the way must not use up the landing burst, so a single throw can kill both enemies.
TEST(ArcBomb, AHitOnTheWayStillBurstsWhereItLandsAndCanFellASecondTroop) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .variantHealths = {0, 0, 0}, .animations = false});
  Troop& thrower = SendPlayer(w, {0, 0, 10}, 2);
  Troop& onTheWay = SendEnemy(w, {0, 0, 14});
  Troop& target = SendEnemy(w, {0, 0, 18});
  for (Troop* t : {&thrower, &onTheWay, &target}) t->agent->speed = 0;
  w.Frames(2);
  ASSERT_EQ(onTheWay.health, 0);
  ASSERT_EQ(target.health, 0);
  ArcBomb& bomb = *thrower.bomb;
  bomb.arcHeight = 0;  // straight through the first troop
  bomb.ThrowAt(target.transform().position());
  for (int f = 0; f < 240 && bomb.hasArc; ++f) w.Frames(1);
  EXPECT_TRUE(onTheWay.isDead) << "hit on the way";
  EXPECT_TRUE(target.isDead) << "and the burst at the end";
  EXPECT_FALSE(thrower.isDead);
}

// The contacts are reported by hand without a ThrowAt, so the bomb is touching a foe and the enemy
// base while still held. Health is read after a frame and compared, not assumed.
TEST(ArcBomb, ABombInTheHandHurtsNoOne) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  Troop& thrower = SendPlayer(w, {0, 0, 10}, 2);
  Troop& foe = SendEnemy(w, {0, 0, 11});
  w.Frames(1);
  const int health = foe.health;
  thrower.bomb->OnTriggerEnter(*foe.GetComponent<sg::CapsuleCollider>());
  thrower.bomb->OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_EQ(foe.health, health);
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100);
}

// No frame runs after ThrowAt, so the bomb stays in flight and the health changes come from these
// three calls alone. Touching its own base must not count as the throw's one base hit, or the
// enemy base would then lose nothing.
TEST(ArcBomb, AThrownBombHurtsOnlyTheBaseItsThrowerAttacks) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  Troop& thrower = SendPlayer(w, {0, 0, 10}, 2);
  w.Frames(1);
  ArcBomb& bomb = *thrower.bomb;
  bomb.ThrowAt({0, 0, 30});
  bomb.OnTriggerEnter(*PlayerBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100) << "flying over its own base";
  EXPECT_FLOAT_EQ(PlayerBase(w).health, 100);
  bomb.OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100 - ArcBomb::kBaseDamage);
  bomb.OnTriggerEnter(*EnemyBase(w).GetComponent<sg::BoxCollider>());
  EXPECT_FLOAT_EQ(EnemyBase(w).health, 100 - ArcBomb::kBaseDamage) << "one hit per throw";
}

TEST(ArcBomb, AThrowerAtTheBaseThrowsAtItUntilItFalls) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2});
  Troop& thrower = SendPlayer(w, {0, 0, 30}, 2);
  for (int f = 0; f < 600 && !thrower.isAttackingBase; ++f) w.Frames(1);
  ASSERT_TRUE(thrower.isAttackingBase);
  // Two hits within this time require a second throw after the bomb has returned. The remainder
  // check below then shows that the base lost whole hits and nothing else.
  w.Seconds(3.1f);
  const float lost = 100 - EnemyBase(w).health;
  EXPECT_GE(lost, 2 * ArcBomb::kBaseDamage) << "it throws again as soon as its bomb is back";
  EXPECT_FLOAT_EQ(std::fmod(lost, ArcBomb::kBaseDamage), 0);
}

}  // namespace
}  // namespace game::test
