// Ground enemies of the defend level: blasts, deaths counted once, revival at a start point,
// punches at the gate.
#include <gtest/gtest.h>

#include "defend/defend_fixture.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"

namespace game::test {
namespace {

using GroundPersonTest = DefendFixture;

// Starts pool enemy i and runs its first frame (its set-up).
GroundPerson& Started(DefendWorld& f, int i) {
  // The point given to StartWalk does not matter here, because a first start leaves the enemy
  // where the scene placed it.
  GroundPerson& e = f.Enemy(i);
  e.StartWalk({0, 0, 0});
  f.Frames(1);
  return e;
}

TEST_F(GroundPersonTest, AVariantOneOfThreeHitsSurvivesTwoBlastsAndIsCountedOnceOnTheThird) {
  DefendLevel level;
  // Each table has one entry per level. Level 0 is loaded, so the first entries count, and the 10
  // in enemyCounts is the killsToWin checked below.
  level.enemyVariants = "[1, 1]";
  level.gateHealths = "[100, 100]";
  level.enemyCounts = "[10, 10]";
  Load(level, 0);
  DefendLevelManager& m = Manager();
  GroundPerson& e = Started(*this, 0);
  while (e.variant != 1) e.ApplyVariant(false);
  // The loop above repeats the choice until variant 1 comes up, so the health of 3 and the scale
  // of 2 do not depend on the variant the enemy began with.
  ASSERT_FLOAT_EQ(e.CurrentHealth(), 3);
  EXPECT_FLOAT_EQ(e.transform().localScale().x, 2);
  for (int blast = 1; blast <= 2; ++blast) {
    e.KillByMissile(e.transform().position(), 1, 10, 5);
    EXPECT_FALSE(e.isDead) << blast;
    EXPECT_TRUE(e.gameObject().CompareTag("enemy"));
    // Long enough for the shake to end, so that the scale is read at rest and the next blast does
    // not land in the middle of it.
    Seconds(0.6f);
    // The shake ends on the scale the enemy had.
    EXPECT_FLOAT_EQ(e.transform().localScale().x, 2);
  }
  EXPECT_EQ(m.killCount, 0);
  EXPECT_EQ(m.killsToWin, 10);
  e.KillByMissile(e.transform().position(), 1, 10, 5);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(e.status, "Killed");
  EXPECT_TRUE(e.gameObject().CompareTag("Untagged"));
  EXPECT_FALSE(e.ragdollBodies[0]->isKinematic);
  // One death moves both counters by one: killCount from 0 to 1 and killsToWin from 10 to 9.
  EXPECT_EQ(m.killCount, 1);
  EXPECT_EQ(m.killsToWin, 9);
  // A blast on the dead only flashes it.
  e.KillByMissile(e.transform().position(), 1, 10, 5);
  EXPECT_EQ(m.killCount, 1);
  EXPECT_EQ(m.killsToWin, 9);
}

TEST_F(GroundPersonTest, TheFirstStartKeepsThePlacedSpotARevivalComesAtAStartPointWithFullHealth) {
  Load({}, 0);
  DefendLevelManager& m = Manager();
  // A revival uses up one of these, so the 5 must read 4 once the enemy is back.
  m.peopleToSend = 5;
  GroundPerson& e = Enemy(1);
  sg::Vector3 placed = e.transform().position();
  e.StartWalk({-5, 0, 50});
  Frames(1);
  EXPECT_EQ(e.transform().position(), placed);
  e.KillByMissile(e.transform().position(), 1, 10, 5);
  ASSERT_TRUE(e.isDead);
  // The waits of 1.9 s and 0.2 s bracket the revival: still dead after the first, alive by 2.1 s.
  Seconds(1.9f);
  EXPECT_TRUE(e.isDead);
  Seconds(0.2f);
  EXPECT_FALSE(e.isDead);
  EXPECT_TRUE(e.gameObject().CompareTag("enemy"));
  EXPECT_EQ(m.peopleToSend, 4);
  sg::Vector3 p = e.transform().position();
  // Either start point may be chosen, so both are accepted.
  EXPECT_TRUE(p == Find("/Start/S0")->transform().position() || p == Find("/Start/S1")->transform().position());
  EXPECT_FLOAT_EQ(e.CurrentHealth(), 1);
  // The death made the ragdoll bodies non-kinematic. The revival has to undo that and clear the
  // hit mark, or the enemy would come back limp and already counted as hit.
  EXPECT_TRUE(e.ragdollBodies[0]->isKinematic);
  EXPECT_FALSE(e.IsHit());
}

TEST_F(GroundPersonTest, WithNoEnemyLeftToSendTheDeadIsDestroyed) {
  Load({}, 0);
  Manager().peopleToSend = 0;
  GroundPerson& e = Started(*this, 0);
  e.KillByMissile(e.transform().position(), 1, 10, 5);
  Seconds(2.1f);
  // The enemy is looked up by path because the reference e must not be used once its object is
  // destroyed.
  EXPECT_EQ(Find("/Pool/Enemy0"), nullptr);
}

TEST_F(GroundPersonTest, AtTheGateItPunchesAndBulletsPassItBy) {
  Load({}, 0);
  DefendLevelManager& m = Manager();
  GroundPerson& e = Started(*this, 0);
  sg::Collider* wall = Find("/Gate")->GetComponent<sg::Collider>();
  // The handlers are called directly, so the enemy does not have to walk to the gate first.
  e.OnTriggerEnter(*wall);
  EXPECT_TRUE(e.IsHit());
  e.Punch();
  EXPECT_FLOAT_EQ(m.HealthLeft(), 70);
  sg::GameObject* bullet = tw->CreateGameObject("Bullet");
  bullet->SetTag("bullet");
  auto* bc = bullet->AddComponent<sg::SphereCollider>();
  bc->isTrigger = true;
  // Reaching the gate has already set IsHit, and with it set the bullet does nothing. A missile
  // blast still kills, as the last two lines show.
  e.OnTriggerEnter(*bc);
  EXPECT_FALSE(e.isDead);
  e.KillByMissile(e.transform().position(), 1, 10, 5);
  EXPECT_TRUE(e.isDead);
}

TEST_F(GroundPersonTest, AStandingTargetFallsToABulletAndCountsNothingForTheDefendLevel) {
  Load({}, 0);
  // Pool enemy 2 is the standing one. The same kind of bullet that passes enemy 0 by at the gate
  // kills this one.
  GroundPerson& e = Started(*this, 2);
  sg::GameObject* bullet = tw->CreateGameObject("Bullet");
  bullet->SetTag("bullet");
  auto* bc = bullet->AddComponent<sg::SphereCollider>();
  bc->isTrigger = true;
  e.OnTriggerEnter(*bc);
  EXPECT_TRUE(e.isDead);
  EXPECT_TRUE(e.IsHit());
  EXPECT_FALSE(e.ragdollBodies[0]->isKinematic);
  EXPECT_EQ(Manager().killCount, 0);
}

}  // namespace
}  // namespace game::test
