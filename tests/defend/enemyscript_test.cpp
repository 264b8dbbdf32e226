// Ground enemies of the defend level: blasts, deaths counted once, revival at a start point,
// punches at the gate.
#include <gtest/gtest.h>

#include "defend/defend_fixture.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"

namespace game::test {
namespace {

using Enemyscript = DefendFixture;

// Starts pool enemy i and runs its first frame (its set-up).
enemyscript& Started(DefendWorld& f, int i) {
  // StartFight must come before the frame, because the enemy's set-up runs in that frame. The
  // point passed here does not move it: a first start keeps the placed spot.
  enemyscript& e = f.enemy(i);
  e.StartFight({0, 0, 0});
  f.Frames(1);
  return e;
}

TEST_F(Enemyscript, AVariantOneOfThreeHitsSurvivesTwoBlastsAndIsCountedOnceOnTheThird) {
  DefendLevel level;
  level.enemyVar = "[1, 1]";
  level.health = "[100, 100]";
  level.spawns = "[10, 10]";
  Load(level, 0);
  defendmanager& m = manager();
  enemyscript& e = Started(*this, 0);
  while (e.VarNo != 1) e.SetVariant(false);
  // Variant 1 carries 3 health and double scale. Each blast below takes one: 3 to 2, 2 to 1, and
  // the third kills.
  ASSERT_FLOAT_EQ(e.currentHealth(), 3);
  EXPECT_FLOAT_EQ(e.transform().localScale().x, 2);
  for (int blast = 1; blast <= 2; ++blast) {
    e.DefendKill(e.transform().position(), 1, 10, 5);
    EXPECT_FALSE(e.isDead) << blast;
    EXPECT_TRUE(e.gameObject().CompareTag("enemy"));
    // The wait outlasts the shake, which changes the scale while it runs; measuring earlier could
    // catch a passing value.
    Seconds(0.6f);
    // The shake ends on the scale the enemy had.
    EXPECT_FLOAT_EQ(e.transform().localScale().x, 2);
  }
  // Hits that do not kill leave both counters alone. The death moves them together, killCount from
  // 0 to 1 and spawnCount from 10 to 9.
  EXPECT_EQ(m.killCount, 0);
  EXPECT_EQ(m.spawnCount, 10);
  e.DefendKill(e.transform().position(), 1, 10, 5);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(e.status, "Killed");
  EXPECT_TRUE(e.gameObject().CompareTag("Untagged"));
  // A living enemy's body is kinematic; death releases it to the physics, and revival has to make
  // it kinematic again.
  EXPECT_FALSE(e.rb[0]->isKinematic);
  EXPECT_EQ(m.killCount, 1);
  EXPECT_EQ(m.spawnCount, 9);
  // A blast on the dead only flashes it.
  e.DefendKill(e.transform().position(), 1, 10, 5);
  EXPECT_EQ(m.killCount, 1);
  EXPECT_EQ(m.spawnCount, 9);
}

TEST_F(Enemyscript, TheFirstStartKeepsThePlacedSpotARevivalComesAtAStartPointWithFullHealth) {
  Load({}, 0);
  defendmanager& m = manager();
  m.totalPeople = 5;
  enemyscript& e = enemy(1);
  sg::Vector3 placed = e.transform().position();
  e.StartFight({-5, 0, 50});
  Frames(1);
  EXPECT_EQ(e.transform().position(), placed);
  e.DefendKill(e.transform().position(), 1, 10, 5);
  ASSERT_TRUE(e.isDead);
  // The two waits bracket the revival delay: still dead after 1.9 s, alive after 2.1 s.
  Seconds(1.9f);
  EXPECT_TRUE(e.isDead);
  Seconds(0.2f);
  EXPECT_FALSE(e.isDead);
  EXPECT_TRUE(e.gameObject().CompareTag("enemy"));
  EXPECT_EQ(m.totalPeople, 4);
  sg::Vector3 p = e.transform().position();
  // Either start point is accepted, so the test does not depend on which one is chosen.
  EXPECT_TRUE(p == Find("/Start/S0")->transform().position() || p == Find("/Start/S1")->transform().position());
  EXPECT_FLOAT_EQ(e.currentHealth(), 1);
  EXPECT_TRUE(e.rb[0]->isKinematic);
  EXPECT_FALSE(e.isDone());
}

TEST_F(Enemyscript, WithNoEnemyLeftToSendTheDeadIsDestroyed) {
  Load({}, 0);
  // With totalPeople at 0 no revival is due, so the same delay ends in destruction. The reference
  // e must not be used after the wait below.
  manager().totalPeople = 0;
  enemyscript& e = Started(*this, 0);
  e.DefendKill(e.transform().position(), 1, 10, 5);
  Seconds(2.1f);
  EXPECT_EQ(Find("/Pool/Enemy0"), nullptr);
}

TEST_F(Enemyscript, AtTheGateItPunchesAndBulletsPassItBy) {
  Load({}, 0);
  defendmanager& m = manager();
  enemyscript& e = Started(*this, 0);
  sg::Collider* wall = Find("/Gate")->GetComponent<sg::Collider>();
  // The trigger and the punch are called directly, so neither walking to the gate nor an animation
  // has to be simulated.
  e.OnTriggerEnter(*wall);
  EXPECT_TRUE(e.isDone());
  e.Punch();
  EXPECT_FLOAT_EQ(m.damage(), 70);
  sg::GameObject* bullet = tw->CreateGameObject("Bullet");
  bullet->SetTag("bullet");
  auto* bc = bullet->AddComponent<sg::SphereCollider>();
  bc->isTrigger = true;
  e.OnTriggerEnter(*bc);
  EXPECT_FALSE(e.isDead);
  // At the gate a bullet no longer kills, but a blast still does.
  e.DefendKill(e.transform().position(), 1, 10, 5);
  EXPECT_TRUE(e.isDead);
}

TEST_F(Enemyscript, AStandingTargetFallsToABulletAndCountsNothingForTheDefendLevel) {
  Load({}, 0);
  // Enemy 2 of the pool is the standing kind. Unlike the enemy at the gate it dies from one
  // bullet, and its isDone is true although it never touched the gate.
  enemyscript& e = Started(*this, 2);
  sg::GameObject* bullet = tw->CreateGameObject("Bullet");
  bullet->SetTag("bullet");
  auto* bc = bullet->AddComponent<sg::SphereCollider>();
  bc->isTrigger = true;
  e.OnTriggerEnter(*bc);
  EXPECT_TRUE(e.isDead);
  EXPECT_TRUE(e.isDone());
  EXPECT_FALSE(e.rb[0]->isKinematic);
  EXPECT_EQ(manager().killCount, 0);
}

}  // namespace
}  // namespace game::test
