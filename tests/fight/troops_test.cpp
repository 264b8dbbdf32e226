/*
 * Exercises the troops class together with the bases and the fightmanager, from the first hit a
 * troop takes to its return to the field on another side. The tests take two routes: some call
 * ReduceHealth, DieReduceHealth, BaseHit or TroopArrived themselves for an exact sequence, others
 * run frames and wait for the walking and fighting to bring about the result. A fall reaches
 * beyond the troop: it moves playerPower, adds to troops1 and raises Killed at the base the troop
 * was marching on. Because of these links, most checks look at more than one object.
 */
#include "fight/troops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fight/fight_bomb.h"
#include "fight/fight_collider.h"
#include "fight_fixture.h"
#include "platform/collider.h"
#include "platform/navigation.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Looks for the same object in troops1, the manager's list of fallen troops. A troop leaves this
// list when it is sent out again.
bool InFallen(fightmanager& m, const troops& t) {
  return std::any_of(m.troops1.begin(), m.troops1.end(), [&](const sg::Ref<troops>& e) { return e.get() == &t; });
}

TEST(Troops, ATroopOfHealthTwoFallsOnTheThirdHit) {
  struct Case {
    const char* what;
    // Lets one test body run with both kinds of hit, which have to agree on when a troop falls.
    void (*hit)(troops&);
  };
  const Case cases[] = {
      {"punches", [](troops& t) { t.ReduceHealth(true); }},
      {"bomb hits", [](troops& t) { t.DieReduceHealth(true, nullptr); }},
  };
  for (const Case& c : cases) {
    TestWorld w;
    LoadFight(w, {.animations = false});
    fightmanager& m = Manager(w);
    // The target starts at health 2, which the assertion after the first frame confirms, as the
    // count of hits below depends on it.
    troops& t = SendEnemy(w, {0, 0, 20});
    w.Frames(1);
    ASSERT_EQ(t.health, 2);
    // Sending troops may already have moved the bar, so the starting value is taken here and not
    // assumed.
    const float power = m.playerPower;
    c.hit(t);
    c.hit(t);
    EXPECT_FALSE(t.isDead) << c.what << ": two hits";
    // Zero health alone is not death. The troop stays up until it is hit once more, so code that
    // looks for fallen troops must read isDead and not compare health with 0.
    EXPECT_EQ(t.health, 0);
    c.hit(t);
    EXPECT_TRUE(t.isDead) << c.what << ": the third hit";
    EXPECT_TRUE(t.isKilled);
    // With its agent switched off, nothing steers the body any more while it lies on the field.
    EXPECT_FALSE(t.AI->enabled()) << "a fallen troop stops walking";
    EXPECT_TRUE(InFallen(m, t));
    EXPECT_FLOAT_EQ(m.playerPower, power + 1) << "a fallen enemy moves the bar towards the player";
    EXPECT_EQ(PlayerBase(w).Killed, 1) << "counted at the base it marched on";
    // The fourth hit comes after the fall and must be ignored, or the same troop would be listed
    // and counted twice.
    c.hit(t);
    EXPECT_EQ(std::count_if(m.troops1.begin(), m.troops1.end(), [&](auto& e) { return e.get() == &t; }), 1)
        << "a troop falls once";
    EXPECT_EQ(PlayerBase(w).Killed, 1);
  }
}

TEST(Troops, ATroopFallingToAPunchHitsTheFoeItWasFighting) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  troops& victim = SendEnemy(w, {0, 0, 20});
  troops& foe = SendPlayer(w, {5, 0, 20});
  w.Frames(1);
  // Brings the victim to the edge of falling without any earlier hits, so the foe's health is
  // still its full 2.
  victim.health = 0;
  victim.currentEnemy = &foe;
  ASSERT_EQ(foe.health, 2);
  // The result is true for the hit that fells the troop. The fall itself then passes one hit on to
  // currentEnemy.
  EXPECT_TRUE(victim.ReduceHealth(true));
  EXPECT_EQ(foe.health, 1);
  EXPECT_FALSE(foe.isDead);
}

TEST(Troops, TheLastEnemyTroopFallingSpeedsTheFightUpWithoutWinningIt) {
  TestWorld w;
  // One troop each of variants 0 and 1 makes a total of 2, of which 60 % is 1.2, so the enemy gets
  // one whole troop.
  LoadFight(w, {.stocks = {1, 1}, .animations = false});
  ASSERT_EQ(EnemyBase(w).totalSpawned, 1) << "2 player troops: the enemy sends 1";
  troops& last = SendEnemy(w, {0, 0, 20});
  w.Frames(1);
  // Health 2 needs three hits: two bring it to 0 and the third fells the troop.
  for (int i = 0; i < 3; ++i) last.DieReduceHealth(true, nullptr);
  ASSERT_TRUE(last.isDead);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.5f);
  // Half of 9 / 10 is 0.45 of the bar, which leaves 0.55 as the hit power.
  EXPECT_FLOAT_EQ(Manager(w).baseHitPower, 1 - 0.45f) << "fixed from the bar (9 of 10, halved) when the side fell";
  EXPECT_FALSE(Manager(w).gameOver) << "the enemy base must still be destroyed";
  // gameOver belongs to the manager and isgameOver to the flags of the troops, so both must still
  // be false here, and the airstrike must still be waiting.
  EXPECT_FALSE(troops::flags(*w).isgameOver);
  EXPECT_FALSE(w.Find("/Airstrike")->activeSelf());
}

TEST(Troops, ANewEnemyTroopTargetsTheOldestPlayerTroopAtItsBase) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  troops& oldest = SendPlayer(w, {-8, 0, 30});
  troops& next = SendPlayer(w, {8, 0, 30});
  w.Frames(1);
  // Calling TroopArrived directly fixes the order of arrival and also puts both troops into the
  // attacking state, with their agents stopped.
  EnemyBase(w).TroopArrived(oldest);
  EnemyBase(w).TroopArrived(next);
  EXPECT_TRUE(oldest.isBaseAttack);
  EXPECT_TRUE(oldest.AI->isStopped);
  troops& defender = SendEnemy(w, {0, 0, 37});
  EXPECT_EQ(defender.currentEnemy.get(), &oldest);
  // A troop's first frame runs its start code, which must not overwrite a target given at sending.
  w.Frames(1);
  EXPECT_EQ(defender.currentEnemy.get(), &oldest) << "its first frame keeps the target it was sent with";

  // Fells the first attacker, so the next defender has to skip it and take the one behind it.
  for (int i = 0; i < 3; ++i) oldest.DieReduceHealth(true, nullptr);
  troops& second = SendEnemy(w, {0, 0, 37});
  EXPECT_EQ(second.currentEnemy.get(), &next) << "fallen attackers are no one's target";
}

TEST(Troops, FallenTroopsAreSentOutAgainOnlyOnceTheyAreOffTheField) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .enemyhealth = {2, 2, 4}, .animations = false});
  fightmanager& m = Manager(w);
  // Starts as an enemy and comes back as a player troop, so everything that depends on the side
  // has to change.
  troops& fallen = SendEnemy(w, {0, 0, 25});
  troops& watcher = SendPlayer(w, {6, 0, 20});
  w.Frames(1);
  // Leaves two traces of the troop's first life, one at an opponent and one at a base. Both must
  // be gone once it is reused.
  watcher.currentEnemy = &fallen;
  EnemyBase(w).eTroopList.push_back(&fallen);
  while (!fallen.isDead) fallen.DieReduceHealth(false, nullptr);
  ASSERT_TRUE(fallen.isDead);

  // The troop has fallen but its removal delay is still running, so a new object must be used.
  // Taking it now would make a body vanish from the field.
  troops& fresh = SendPlayer(w, {0, 0, 5});
  EXPECT_NE(&fresh, &fallen) << "a troop still lying on the field is not sent out";
  EXPECT_TRUE(fallen.gameObject().activeSelf());

  // Steps a little past the delay, so that rounding in the frame times cannot leave the troop on
  // the field.
  w.Seconds(troops::kRemoveDelay + 0.1f);
  EXPECT_FALSE(fallen.gameObject().activeSelf()) << "taken off the field";
  EXPECT_TRUE(fallen.isRemoved());

  // Variant 2 is asked for explicitly, to check that body, health and child order follow the new
  // request.
  troops& reused = SendPlayer(w, {0, 0, 5}, 2);
  ASSERT_EQ(&reused, &fallen) << "the fallen troop is sent out again";
  EXPECT_TRUE(reused.alive());
  EXPECT_TRUE(reused.gameObject().activeSelf());
  EXPECT_FALSE(reused.isDead);
  EXPECT_FALSE(reused.isKilled);
  EXPECT_FALSE(reused.isRemoved());
  EXPECT_FALSE(InFallen(m, reused));
  // Its new side.
  EXPECT_FALSE(reused.isEnemy);
  EXPECT_EQ(reused.gameObject().tag(), "Player");
  EXPECT_EQ(reused.enemyName, "enemy");
  // The sensors hold a copy of enemyName, which has to be changed along with the troop's own or
  // they would pick out its new allies as foes.
  for (FightCollider* s : reused.GetComponentsInChildren<FightCollider>(true)) EXPECT_EQ(s->enemyName, "enemy");
  EXPECT_EQ(reused.skin->sharedMaterial->name, "Blue");
  // Its new body, alone and put back together.
  EXPECT_EQ(reused.variant, 2);
  EXPECT_EQ(reused.health, 4);
  EXPECT_FALSE(reused.transform().Find("B0")->gameObject().activeSelf());
  EXPECT_FALSE(reused.transform().Find("B1")->gameObject().activeSelf());
  EXPECT_TRUE(reused.transform().Find("B2")->gameObject().activeSelf());
  // The order of the children matters as well as which of them is active: the chosen body has to
  // be moved to the front.
  EXPECT_EQ(reused.transform().GetChild(0), reused.transform().Find("B2")) << "the body in use is the first child";
  EXPECT_TRUE(reused.AI->enabled());
  EXPECT_TRUE(reused.anim->enabled());
  for (auto& body : reused.rb) EXPECT_TRUE(body->isKinematic);
  // The piece belongs to B0, which is switched off now, so the reset is not limited to the body in
  // use.
  EXPECT_EQ(reused.transform().Find("B0/Piece")->localPosition(), sg::Vector3(0, 1, 0)) << "the rag doll is whole again";
  // Nothing aims at it for what it was.
  EXPECT_EQ(watcher.currentEnemy.get(), nullptr);
  EXPECT_TRUE(EnemyBase(w).eTroopList.empty());

  // Being reused took the troop out of the fallen ones, so it cannot be handed out a second time
  // while it is on the field.
  troops& another = SendPlayer(w, {0, 0, 5});
  EXPECT_NE(&another, &fallen) << "a troop is sent out again once";
}

TEST(Troops, AThrowerInSightOfTheBaseItMarchesOnAttacksItFromThere) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2, .animations = false});
  troops& thrower = SendPlayer(w, {0, 0, 20}, 2);
  troops& puncher = SendPlayer(w, {8, 0, 20}, 0);
  w.Frames(1);
  sg::Collider& enemyBase = *EnemyBase(w).GetComponent<sg::BoxCollider>();
  sg::Collider& ownBase = *PlayerBase(w).GetComponent<sg::BoxCollider>();
  // The first call has the right kind of troop but the wrong base, the second the right base but
  // the wrong kind of troop. Neither may start an attack.
  thrower.BaseHit(ownBase);
  EXPECT_FALSE(thrower.isBaseAttack) << "its own base is not the one it marches on";
  puncher.BaseHit(enemyBase);
  EXPECT_FALSE(puncher.isBaseAttack) << "punchers attack when they reach the base";

  // Walking on, its sensor sees the base before it gets there.
  for (int i = 0; i < 600 && !thrower.isBaseAttack; ++i) w.Frames(1);
  ASSERT_TRUE(thrower.isBaseAttack);
  EXPECT_LT(thrower.transform().position().z, 31.0f) << "well short of the base's volume at z = 34";
  EXPECT_TRUE(thrower.AI->isStopped);
  EXPECT_FLOAT_EQ(thrower.delayTimer, 0);
  // Exactly one entry shows that the thrower signed in once and that the puncher's earlier BaseHit
  // left no trace.
  ASSERT_EQ(EnemyBase(w).eTroopList.size(), 1u);
  EXPECT_EQ(EnemyBase(w).eTroopList[0].get(), &thrower);
}

TEST(Troops, PuncherReachingTheBaseAttacksIt) {
  TestWorld w;
  LoadFight(w, {});
  troops& t = SendPlayer(w, {0, 0, 28}, 0);
  // Starting at z = 28, the puncher has to walk close to the base before the attack begins, past
  // the 31 at which a thrower has already stopped.
  for (int i = 0; i < 600 && !t.isBaseAttack; ++i) w.Frames(1);
  ASSERT_TRUE(t.isBaseAttack);
  EXPECT_GT(t.transform().position().z, 32.5f);
  // Taken once the attack has begun, so the difference contains only what the punches took away.
  const float before = EnemyBase(w).health;
  w.Seconds(1.1f);
  EXPECT_LT(EnemyBase(w).health, before) << "punches at the base take its health";
  // The loss is checked as a multiple of kPunchDamage, since the exact number of punches in 1.1 s
  // does not matter.
  EXPECT_FLOAT_EQ(std::fmod(before - EnemyBase(w).health, troops::kPunchDamage), 0);
}

TEST(Troops, TwoBrawlersFightAndTheSurvivorWalksOn) {
  TestWorld w;
  // The values are the health of variants 0, 1 and 2. The enemy gets 1 and falls on its second
  // hit, while the player's troop with 5 can take five and still stand.
  LoadFight(w, {.variantPref = 0, .enemyhealth = {1, 5, 1}});
  troops& strong = SendPlayer(w, {0, 0, 16}, 1);
  troops& weak = SendEnemy(w, {0, 0, 21});
  ASSERT_EQ(weak.variant, 0);
  for (int i = 0; i < 600 && !weak.isDead; ++i) w.Frames(1);
  ASSERT_TRUE(weak.isDead) << "the fight came to an end";
  EXPECT_FALSE(strong.isDead);
  // A loss is certain even if the weak troop never lands a punch, because its fall costs the foe
  // one health.
  EXPECT_LT(strong.health, 5) << "it took hits, and one more as its foe fell";
  // The winner does not have to move on in the same frame, so it gets some frames to clear its
  // target and restart its agent.
  w.Frames(30);
  EXPECT_EQ(strong.currentEnemy.get(), nullptr);
  EXPECT_FALSE(strong.AI->isStopped);
  EXPECT_GT(strong.AI->destination().z, 30.0f) << "on its way to the enemy base again";
}

// Opposing punchers on lanes a few units apart, wider than their contact volumes reach: they
// still turn on each other instead of walking past to punch the bases.
TEST(Troops, OpposingBrawlersOnNearbyLanesEngage) {
  TestWorld w;
  LoadFight(w, {.variantPref = 0});
  // The lanes lie at x = -1.6 and x = 1.6, so the two would pass 3.2 units apart if neither
  // turned.
  troops& mine = SendPlayer(w, {-1.6f, 0, 12}, 0);
  troops& theirs = SendEnemy(w, {1.6f, 0, 24});
  ASSERT_EQ(theirs.variant, 0);
  bool engaged = false;
  for (int i = 0; i < 600 && !engaged; ++i) {
    w.Frames(1);
    // Either side may notice first, and the result is kept because the loop ends at once.
    engaged = mine.currentEnemy.get() == &theirs || theirs.currentEnemy.get() == &mine;
  }
  EXPECT_TRUE(engaged) << "they walked past each other";
  EXPECT_FALSE(mine.isBaseAttack);
  EXPECT_FALSE(theirs.isBaseAttack);
}

TEST(Troops, AfterTheFightIsDecidedPlayerTroopsCelebrateAndWalkHome) {
  TestWorld w;
  LoadFight(w, {.animations = false});
  troops& player = SendPlayer(w, {0, 0, 20});
  troops& enemy = SendEnemy(w, {6, 0, 20});
  w.Frames(1);
  // Decides the fight by hand, without destroying a base, so that only the troops' reaction is
  // tested.
  troops::flags(*w).isgameOver = true;
  w.Frames(2);
  EXPECT_TRUE(player.stopAnim());
  EXPECT_FLOAT_EQ(player.AI->speed, troops::kWinSpeed);
  EXPECT_LT(player.AI->destination().z, 3.0f) << "heading for its own base";
  // The enemy troop sees the same flag but does not celebrate.
  EXPECT_FALSE(enemy.stopAnim());
  player.currentEnemy = &enemy;
  const int health = enemy.health;
  // The target is alive and set, so its unchanged health comes from the decided fight.
  player.Punch();
  EXPECT_EQ(enemy.health, health) << "punches no longer land";
}

}  // namespace
}  // namespace game::test
