/*
 * Follows single troops through a fight: being hit, falling, choosing a foe, attacking a base,
 * being sent out again and walking home. Each test loads a fight, puts troops on the field with
 * SendPlayer or SendEnemy, and then either calls their methods directly or lets frames run until
 * something happens. Troops, bases and the manager share state: a fall changes the manager's power
 * and fallen list and the count of a base, and the flags from Troop::Flags belong to the whole
 * world. Player troops march towards larger z and enemy troops towards smaller z.
 */
#include "fight/troop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fight/arc_bomb.h"
#include "fight/melee_sensor.h"
#include "fight_fixture.h"
#include "platform/collider.h"
#include "platform/navigation.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Compares addresses, since the question is whether this very troop is listed and not whether a
// similar one is.
bool InFallen(TroopFightManager& m, const Troop& t) {
  return std::any_of(m.fallenTroops.begin(), m.fallenTroops.end(), [&](const sg::Ref<Troop>& e) { return e.get() == &t; });
}

TEST(Troop, ATroopOfHealthTwoFallsOnTheThirdHit) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*hit)(Troop&);
  };
  const Case cases[] = {
      {"punches", [](Troop& t) { t.TakeHit(true); }},
      {"bomb hits", [](Troop& t) { t.TakeFatalHit(true, nullptr); }},
  };
  for (const Case& c : cases) {
    TestWorld w;
    // Tests in which troops must land punches by themselves leave animations at the default. Here
    // the hits come from the direct calls.
    LoadFight(w, {.animations = false});
    TroopFightManager& m = Manager(w);
    Troop& t = SendEnemy(w, {0, 0, 20});
    w.Frames(1);
    ASSERT_EQ(t.health, 2);
    // Read after the troop was sent, so the comparison below measures the effect of the fall
    // alone.
    const float power = m.playerPower;
    // Health counts down 2, 1, 0 and a troop at 0 still stands; the hit taken at 0 fells it. A
    // troop therefore needs one hit more than its health.
    c.hit(t);
    c.hit(t);
    EXPECT_FALSE(t.isDead) << c.what << ": two hits";
    EXPECT_EQ(t.health, 0);
    c.hit(t);
    EXPECT_TRUE(t.isDead) << c.what << ": the third hit";
    EXPECT_TRUE(t.isKilled);
    EXPECT_FALSE(t.agent->enabled()) << "a fallen troop stops walking";
    EXPECT_TRUE(InFallen(m, t));
    EXPECT_FLOAT_EQ(m.playerPower, power + 1) << "a fallen enemy moves the bar towards the player";
    EXPECT_EQ(PlayerBase(w).killed, 1) << "counted at the base it marched on";
    // A hit on a troop that has already fallen must change nothing. A second entry in the list or
    // a second kill would also distort the count the base keeps of its opponents.
    c.hit(t);
    EXPECT_EQ(std::count_if(m.fallenTroops.begin(), m.fallenTroops.end(), [&](auto& e) { return e.get() == &t; }), 1)
        << "a troop falls once";
    EXPECT_EQ(PlayerBase(w).killed, 1);
  }
}

TEST(Troop, ATroopFallingToAPunchHitsTheFoeItWasFighting) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  Troop& victim = SendEnemy(w, {0, 0, 20});
  Troop& foe = SendPlayer(w, {5, 0, 20});
  w.Frames(1);
  // At health 0 the next punch fells it, so one TakeHit is enough to reach the fall.
  victim.health = 0;
  victim.foe = &foe;
  ASSERT_EQ(foe.health, 2);
  EXPECT_TRUE(victim.TakeHit(true));
  // The falling troop costs its foe one health, from 2 to 1, even though nobody called a hit on
  // the foe.
  EXPECT_EQ(foe.health, 1);
  EXPECT_FALSE(foe.isDead);
}

TEST(Troop, TheLastEnemyTroopFallingSpeedsTheFightUpWithoutWinningIt) {
  TestWorld w;
  LoadFight(w, {.stocks = {1, 1}, .animations = false});
  // 60 % of 2 is 1.2, cut down to 1, so the single troop sent below is the whole enemy side.
  ASSERT_EQ(EnemyBase(w).totalSpawned, 1) << "2 player troops: the enemy sends 1";
  Troop& last = SendEnemy(w, {0, 0, 20});
  w.Frames(1);
  for (int i = 0; i < 3; ++i) last.TakeFatalHit(true, nullptr);
  ASSERT_TRUE(last.isDead);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.5f);
  // The full bar is 20, so 9 / 20 = 0.45 and the unfilled part is 0.55.
  EXPECT_FLOAT_EQ(Manager(w).baseHitPower, 1 - 0.45f) << "fixed from the bar (9 of 10, halved) when the side fell";
  EXPECT_FALSE(Manager(w).isOver) << "the enemy base must still be destroyed";
  // A side without troops has not lost yet. Setting the flag at this point would make the player's
  // troops stop fighting and go home before the base falls.
  EXPECT_FALSE(Troop::Flags(*w).isDecided);
  EXPECT_FALSE(w.Find("/Airstrike")->activeSelf());
}

TEST(Troop, ANewEnemyTroopTargetsTheOldestPlayerTroopAtItsBase) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  Troop& oldest = SendPlayer(w, {-8, 0, 30});
  Troop& next = SendPlayer(w, {8, 0, 30});
  w.Frames(1);
  // Arrival is reported by hand, so the order of the two calls, not the walking, decides which
  // troop is the oldest attacker.
  EnemyBase(w).TroopArrived(oldest);
  EnemyBase(w).TroopArrived(next);
  EXPECT_TRUE(oldest.isAttackingBase);
  EXPECT_TRUE(oldest.agent->isStopped);
  Troop& defender = SendEnemy(w, {0, 0, 37});
  // The target is already set when SendEnemy returns. The frame that follows checks that the
  // troop's own start does not clear it again.
  EXPECT_EQ(defender.foe.get(), &oldest);
  w.Frames(1);
  EXPECT_EQ(defender.foe.get(), &oldest) << "its first frame keeps the target it was sent with";

  for (int i = 0; i < 3; ++i) oldest.TakeFatalHit(true, nullptr);
  Troop& second = SendEnemy(w, {0, 0, 37});
  EXPECT_EQ(second.foe.get(), &next) << "fallen attackers are no one's target";
}

TEST(Troop, FallenTroopsAreSentOutAgainOnlyOnceTheyAreOffTheField) {
  TestWorld w;
  // Variant 2 gets health 4 while the others have 2, so the health of the reused troop shows that
  // it was read anew for its new variant.
  LoadFight(w, {.variantPref = 2, .variantHealths = {2, 2, 4}, .animations = false});
  TroopFightManager& m = Manager(w);
  Troop& fallen = SendEnemy(w, {0, 0, 25});
  Troop& watcher = SendPlayer(w, {6, 0, 20});
  w.Frames(1);
  // These two references are planted so that the test can see them dropped: a foe pointer and a
  // place in an attacker list would otherwise point at a troop that has changed sides.
  watcher.foe = &fallen;
  EnemyBase(w).attackers.push_back(&fallen);
  while (!fallen.isDead) fallen.TakeFatalHit(false, nullptr);
  ASSERT_TRUE(fallen.isDead);

  Troop& fresh = SendPlayer(w, {0, 0, 5});
  EXPECT_NE(&fresh, &fallen) << "a troop still lying on the field is not sent out";
  EXPECT_TRUE(fallen.gameObject().activeSelf());

  // The extra 0.1 s makes sure the delay has run out, not just been reached.
  w.Seconds(Troop::kRemoveDelay + 0.1f);
  EXPECT_FALSE(fallen.gameObject().activeSelf()) << "taken off the field";
  EXPECT_TRUE(fallen.IsRemoved());

  Troop& reused = SendPlayer(w, {0, 0, 5}, 2);
  ASSERT_EQ(&reused, &fallen) << "the fallen troop is sent out again";
  EXPECT_TRUE(reused.alive());
  EXPECT_TRUE(reused.gameObject().activeSelf());
  EXPECT_FALSE(reused.isDead);
  EXPECT_FALSE(reused.isKilled);
  EXPECT_FALSE(reused.IsRemoved());
  EXPECT_FALSE(InFallen(m, reused));
  // Its new side.
  EXPECT_FALSE(reused.isEnemy);
  EXPECT_EQ(reused.gameObject().tag(), "Player");
  EXPECT_EQ(reused.foeTag, "enemy");
  // Every sensor keeps its own foe tag beside the one of the troop. If only the troop's were
  // changed, the sensors would go on looking for the old side.
  for (MeleeSensor* s : reused.GetComponentsInChildren<MeleeSensor>(true)) EXPECT_EQ(s->foeTag, "enemy");
  EXPECT_EQ(reused.skin->sharedMaterial->name, "Blue");
  // Its new body, alone and put back together.
  EXPECT_EQ(reused.variant, 2);
  EXPECT_EQ(reused.health, 4);
  EXPECT_FALSE(reused.transform().Find("B0")->gameObject().activeSelf());
  EXPECT_FALSE(reused.transform().Find("B1")->gameObject().activeSelf());
  EXPECT_TRUE(reused.transform().Find("B2")->gameObject().activeSelf());
  EXPECT_EQ(reused.transform().GetChild(0), reused.transform().Find("B2")) << "the body in use is the first child";
  EXPECT_TRUE(reused.agent->enabled());
  EXPECT_TRUE(reused.animator->enabled());
  // The fall handed the body to the rag doll. Kinematic bodies are no longer driven by forces, so
  // the animator can move the troop again.
  for (auto& body : reused.ragdollBodies) EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(reused.transform().Find("B0/Piece")->localPosition(), sg::Vector3(0, 1, 0)) << "the rag doll is whole again";
  // Nothing aims at it for what it was.
  EXPECT_EQ(watcher.foe.get(), nullptr);
  EXPECT_TRUE(EnemyBase(w).attackers.empty());

  // The only fallen troop is back in use, so this request has to be served by a different object.
  Troop& another = SendPlayer(w, {0, 0, 5});
  EXPECT_NE(&another, &fallen) << "a troop is sent out again once";
}

TEST(Troop, AThrowerInSightOfTheBaseItMarchesOnAttacksItFromThere) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  Troop& thrower = SendPlayer(w, {0, 0, 20}, 2);
  Troop& puncher = SendPlayer(w, {8, 0, 20}, 0);
  w.Frames(1);
  sg::Collider& enemyBase = *EnemyBase(w).GetComponent<sg::BoxCollider>();
  sg::Collider& ownBase = *PlayerBase(w).GetComponent<sg::BoxCollider>();
  // HitBase is called with both bases to show its two conditions: the base must be the opposing
  // one, and the troop must be a thrower.
  thrower.HitBase(ownBase);
  EXPECT_FALSE(thrower.isAttackingBase) << "its own base is not the one it marches on";
  puncher.HitBase(enemyBase);
  EXPECT_FALSE(puncher.isAttackingBase) << "punchers attack when they reach the base";

  // Walking on, its sensor sees the base before it gets there.
  for (int i = 0; i < 600 && !thrower.isAttackingBase; ++i) w.Frames(1);
  ASSERT_TRUE(thrower.isAttackingBase);
  EXPECT_LT(thrower.transform().position().z, 31.0f) << "well short of the base's volume at z = 34";
  EXPECT_TRUE(thrower.agent->isStopped);
  EXPECT_FLOAT_EQ(thrower.delayTimer, 0);
  ASSERT_EQ(EnemyBase(w).attackers.size(), 1u);
  EXPECT_EQ(EnemyBase(w).attackers[0].get(), &thrower);
}

TEST(Troop, PuncherReachingTheBaseAttacksIt) {
  TestWorld w;
  LoadFight(w, {});
  Troop& t = SendPlayer(w, {0, 0, 28}, 0);
  for (int i = 0; i < 600 && !t.isAttackingBase; ++i) w.Frames(1);
  ASSERT_TRUE(t.isAttackingBase);
  EXPECT_GT(t.transform().position().z, 32.5f);
  const float before = EnemyBase(w).health;
  // Long enough for at least one punch to land.
  w.Seconds(1.1f);
  EXPECT_LT(EnemyBase(w).health, before) << "punches at the base take its health";
  // The number of punches is left open: whether one or two landed, the loss is a whole multiple of
  // the punch damage and the remainder is 0.
  EXPECT_FLOAT_EQ(std::fmod(before - EnemyBase(w).health, Troop::kPunchDamage), 0);
}

TEST(Troop, TwoBrawlersFightAndTheSurvivorWalksOn) {
  TestWorld w;
  // The enemy of variant 0 has health 1 and falls on the second hit, while variant 1 with health 5
  // would need six, so the outcome is clear in advance.
  LoadFight(w, {.variantPref = 0, .variantHealths = {1, 5, 1}});
  Troop& strong = SendPlayer(w, {0, 0, 16}, 1);
  Troop& weak = SendEnemy(w, {0, 0, 21});
  // The plan above holds only if the enemy really got the weak body, so this is checked before the
  // fight starts.
  ASSERT_EQ(weak.variant, 0);
  for (int i = 0; i < 600 && !weak.isDead; ++i) w.Frames(1);
  ASSERT_TRUE(weak.isDead) << "the fight came to an end";
  EXPECT_FALSE(strong.isDead);
  EXPECT_LT(strong.health, 5) << "it took hits, and one more as its foe fell";
  // Gives the winner time to drop its fallen foe and set off again.
  w.Frames(30);
  EXPECT_EQ(strong.foe.get(), nullptr);
  EXPECT_FALSE(strong.agent->isStopped);
  EXPECT_GT(strong.agent->destination().z, 30.0f) << "on its way to the enemy base again";
}

// Opposing punchers on lanes a few units apart, wider than their contact volumes reach: they
// still turn on each other instead of walking past to punch the bases.
TEST(Troop, OpposingBrawlersOnNearbyLanesEngage) {
  TestWorld w;
  LoadFight(w, {.variantPref = 0});
  // The lanes are 3.2 units apart and the troops start 12 units from each other along z.
  Troop& mine = SendPlayer(w, {-1.6f, 0, 12}, 0);
  Troop& theirs = SendEnemy(w, {1.6f, 0, 24});
  ASSERT_EQ(theirs.variant, 0);
  bool engaged = false;
  for (int i = 0; i < 600 && !engaged; ++i) {
    w.Frames(1);
    // Checked after every frame, and one side noticing the other is enough.
    engaged = mine.foe.get() == &theirs || theirs.foe.get() == &mine;
  }
  EXPECT_TRUE(engaged) << "they walked past each other";
  EXPECT_FALSE(mine.isAttackingBase);
  EXPECT_FALSE(theirs.isAttackingBase);
}

TEST(Troop, AfterTheFightIsDecidedPlayerTroopsCelebrateAndWalkHome) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  Troop& player = SendPlayer(w, {0, 0, 20});
  Troop& enemy = SendEnemy(w, {6, 0, 20});
  w.Frames(1);
  // Set directly to skip the end of the battle. The flag is shared by the world, so both troops
  // see it, yet only the player's side reacts with stopped animation and a walk home.
  Troop::Flags(*w).isDecided = true;
  w.Frames(2);
  EXPECT_TRUE(player.AnimStopped());
  EXPECT_FLOAT_EQ(player.agent->speed, Troop::kWinSpeed);
  EXPECT_LT(player.agent->destination().z, 3.0f) << "heading for its own base";
  EXPECT_FALSE(enemy.AnimStopped());
  // A living foe is assigned so that the punch has a target and could cost it health if the fight
  // were still on.
  player.foe = &enemy;
  const int health = enemy.health;
  player.Punch();
  EXPECT_EQ(enemy.health, health) << "punches no longer land";
}

}  // namespace
}  // namespace game::test
