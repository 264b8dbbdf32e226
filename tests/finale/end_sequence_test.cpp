/*
 * Steps the end-of-run missile sequence through small scenes and checks its numbers, frame by
 * frame. The usual path is to load a scene, set rockets and power, hand the swarm over, reveal the
 * row and start firing; from then on one frame allows at most one shot. Each shot spends one
 * rocket and part of the swarm's power, and a used-up building passes the target on to the next.
 * Stored counters are read when the scene is created, so tests that depend on them write them
 * before loading. Rules such as camera stages or records are tested by calling their methods
 * directly, without a full run.
 */
#include "finale/end_sequence.h"

#include <gtest/gtest.h>

#include <cmath>

#include "finale_fixture.h"
#include "platform/prefs.h"

namespace game::test {
namespace {

using sg::test::kFrame;
using sg::test::TestWorld;

// The share is an integer division that drops the rest: 100 / 7 gives 14 and 10 / 3 gives 3.
// Negative power counts as zero, so -10 over 2 rockets gives 0 and not -5.
TEST(EndSequence, MissilePowerIsSwarmPowerOverItsRockets) {
  struct Case {
    int rockets, power, expect;
  } cases[] = {{7, 100, 14}, {1, 5, 5}, {3, 10, 3}, {4, 0, 0}, {2, -10, 0}};
  for (const Case& c : cases) {
    TestWorld w;
    LoadFinale(w, {});
    SetSwarm(w, c.rockets, c.power);
    End(w).ComputeMissilePower();
    EXPECT_EQ(End(w).missilePower, c.expect) << c.rockets << " rockets, power " << c.power;
  }
  TestWorld w;
  LoadFinale(w, {});
  End(w).missilePower = 9;
  // With the rocket list empty there is nothing to divide by, so the earlier value of 9 has to
  // survive the call.
  Swarm(w).activeRockets.clear();
  End(w).ComputeMissilePower();
  EXPECT_EQ(End(w).missilePower, 9) << "with no rockets the power stays";
}

// Ten rockets with 140 power give 14 a missile, so the health goes 30, 16, 2. The remaining 2 is
// less than one share, so the second missile already counts as the breaking one.
TEST(EndSequence, ThirtyHealthLeftTakesTwoMissilesThenTheRestOfTheShare) {
  TestWorld w;
  LoadFinale(w, {.healths = {30, 100}});
  Begin(w, 10, 140);
  EndSequence& e = End(w);
  ASSERT_EQ(e.missilePower, 14);
  e.StartFiring();
  w.Frames(1);
  EXPECT_EQ(Building(w, 0).health, 16);
  EXPECT_FALSE(e.lastMissile()->breaksTarget);
  w.Frames(1);
  EXPECT_EQ(Building(w, 0).health, 2);
  EXPECT_TRUE(e.lastMissile()->breaksTarget) << "the missile that leaves less than one share breaks the building";
  EXPECT_EQ(Swarm(w).power, 140 - 28);
  EXPECT_EQ(InFlight(w), 2);

  // The third frame fires nothing. It takes the last 2 health straight from the swarm's power, 112
  // down to 110, and shares that among the 8 rockets left, which gives 13. In the same frame the
  // target moves on and firing pauses.
  w.Frames(1);
  EXPECT_EQ(InFlight(w), 2) << "no missile for the last 2 health";
  EXPECT_EQ(Swarm(w).power, 140 - 28 - 2);
  EXPECT_EQ(Swarm(w).activeRockets.size(), 8u);
  EXPECT_EQ(e.missilePower, 110 / 8);
  EXPECT_FALSE(e.canShoot);
  EXPECT_EQ(e.currentTarget.get(), &Building(w, 1));
  EXPECT_TRUE(Building(w, 1).healthBar->activeSelf());
}

// The shot costs the smaller of share and health. Here 5 is below 14, so power falls from 140 to
// 135, and 135 over the 9 rockets left raises the share to 15.
TEST(EndSequence, FreshBuildingWeakerThanOneMissileTakesOnlyItsHealth) {
  TestWorld w;
  EndSequence& e = StartFiring(w, {.healths = {5, 100}}, 10, 140);
  w.Frames(1);
  EXPECT_EQ(InFlight(w), 1);
  EXPECT_EQ(Swarm(w).power, 135) << "power drops by 5, not 14";
  EXPECT_EQ(e.missilePower, 135 / 9);
  EXPECT_FALSE(e.canShoot) << "firing waits for the next building";
  EXPECT_EQ(e.currentTarget.get(), &Building(w, 1));
  w.Frames(5);
  EXPECT_EQ(Swarm(w).activeRockets.size(), 9u);
}

// One rocket carries the whole 50 power against 1000 health, so the run ends with the building
// standing. The level must still be decided in that case.
TEST(EndSequence, LastRocketTakesAllPowerAndBrakesTheSwarm) {
  TestWorld w;
  LoadFinale(w, {.healths = {1000}});
  Begin(w, 1, 50);
  EndSequence& e = End(w);
  SwarmController& s = Swarm(w);
  s.stopMovement = false;  // flying on at the end of the course
  const float speed = s.moveSpeed;
  e.StartFiring();
  w.Frames(1);
  EXPECT_EQ(s.power, 0);
  EXPECT_TRUE(s.activeRockets.empty());
  ASSERT_NE(e.lastMissile(), nullptr);
  EXPECT_TRUE(e.lastMissile()->decidesOutcome);
  EXPECT_TRUE(e.Braking());
  EXPECT_NEAR(e.rocketSpeed(), speed - 40 * kFrame, 1e-4) << "braking starts in the frame of the last shot";

  // With the frame of the shot this makes 16 frames of braking at 40 units per second squared, a
  // loss of about 10.7.
  w.Frames(15);  // a quarter second more
  EXPECT_NEAR(s.moveSpeed, speed - 40 * 16 * kFrame, 1e-3);
  // The missile lands meanwhile and the win's slow motion stretches the rest of the braking.
  for (int i = 0; i < 600 && e.Braking(); ++i) w.Frames(1);
  EXPECT_EQ(s.moveSpeed, 0);
  EXPECT_TRUE(s.stopMovement);
  EXPECT_FALSE(s.board->activeSelf()) << "the level display is hidden once stopped";
  EXPECT_TRUE(e.gameOver());

  // The outcome belongs to the missile, not the shot, so it can be checked only after the missile
  // has landed. The session check runs even though the building stands.
  LandAll(w);
  EXPECT_EQ(Building(w, 0).lastOutcome(), TargetOutcome::Stands);
  EXPECT_TRUE(Session(w).checkedWin);
}

// The two limits differ in size and sign so that a draw from the wrong side shows up. Each shot
// takes 100 of the 100000 health, so the target outlasts all eight shots and never interrupts the
// alternation.
TEST(EndSequence, ShotsAlternateTheirSidewaysBow) {
  TestWorld w;
  LoadFinale(w, {.healths = {100000}});
  EndSequence& e = End(w);
  e.bowWidth = {-4, 9};
  Begin(w, 20, 2000);
  e.StartFiring();
  // The loop counts from 0 while the messages count from 1: shot 0 is the first, odd shot and bows
  // to the right.
  for (int shot = 0; shot < 8; ++shot) {
    w.Frames(1);
    if (shot % 2 == 0) {
      EXPECT_TRUE(e.LastBowRight());
      EXPECT_GE(e.width(), 1) << "odd shots draw from [1, bowWidth.y]";
      EXPECT_LE(e.width(), 9);
    } else {
      EXPECT_FALSE(e.LastBowRight());
      EXPECT_LE(e.width(), 1) << "even shots draw from [1, bowWidth.x]";
      EXPECT_GE(e.width(), -4);
    }
    EXPECT_GE(e.height(), 1);
    EXPECT_LE(e.height(), 3);
  }
}

// Point i lies at t = i / 20, and the bow added to the straight line is scaled by sin(pi * t).
// Index 10 is therefore the middle, where the full width 2 and height 3 apply, and index 19 stops
// at t = 0.95 instead of reaching the end.
TEST(EndSequence, BowedPathStopsShortOfItsEnd) {
  std::vector<sg::Vector3> p(EndSequence::kPathPoints);
  EndSequence::BowedPath({0, 0, 0}, {0, 10, 20}, 2, 3, p);
  EXPECT_EQ(p.front(), sg::Vector3(0, 0, 0));
  EXPECT_NEAR(p[10].x, 2, 1e-5);  // t = 0.5: the full bow
  EXPECT_NEAR(p[10].y, 5 + 3, 1e-5);
  EXPECT_NEAR(p[10].z, 10, 1e-5);
  const float b = std::sin(sg::Mathf::PI * 0.95f);
  EXPECT_NEAR(p[19].x, 2 * b, 1e-5);
  EXPECT_NEAR(p[19].y, 9.5f + 3 * b, 1e-5);
  EXPECT_NEAR(p[19].z, 19, 1e-5) << "the last point lies at t = 0.95";
}

// The index is the kill count modulo the number of names: 7 of 4 gives 3, 4 of 4 starts again at
// 0, and 9 of 4 gives 1. A single name is valid and gives 0.
TEST(EndSequence, BossNameWrapsPastTheLastName) {
  struct Case {
    int kills, names, expect;
  } cases[] = {{7, 4, 3}, {3, 4, 3}, {4, 4, 0}, {9, 4, 1}, {0, 1, 0}, {0, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(EndSequence::BossNameIndex(c.kills, c.names), c.expect) << c.kills;

  TestWorld w;
  w->prefs().SetInt("jackpotbossHealthMultiPref", 7);
  LoadFinale(w, {});
  EXPECT_EQ(End(w).bossKills, 7);
  EXPECT_EQ(End(w).currentBossName, "Brutusk") << "the fourth of four names";
}

TEST(EndSequence, HighScoreBoardShowsTheFarthestBuildingEverDestroyed) {
  {
    TestWorld w;
    LoadFinale(w, {.healths = {10, 10, 10, 10, 10, 10}});
    EXPECT_FALSE(w->prefs().HasKey("HighscoreBoardNoPref"));
    EXPECT_EQ(End(w).highScoreBuilding, -1);
    End(w).TakeOverSwarm();
    EXPECT_FALSE(w.Find("/End/Board")->activeSelf()) << "a first-ever run shows no board";
    // Saving buildings 0 to 4 in rising order lifts the stored record each time. The later save of
    // 2 shows that the stored value is a maximum, not the latest call.
    for (int i = 0; i <= 4; ++i) End(w).SaveHighScore(i);
    EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 4);
    End(w).SaveHighScore(2);
    EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 4) << "a nearer building breaking late keeps the record";
    EXPECT_EQ(End(w).highScoreBuilding, -1) << "the field keeps the value read on creation";
  }
  TestWorld w;
  // The record has to be stored before the scene loads, because the field that places the board is
  // filled on creation.
  w->prefs().SetInt("HighscoreBoardNoPref", 4);
  LoadFinale(w, {.healths = {10, 10, 10, 10, 10, 10}});
  End(w).TakeOverSwarm();
  sg::GameObject* board = w.Find("/End/Row/B4/BoardPos/Board");
  ASSERT_NE(board, nullptr) << "the board stands on building 4";
  EXPECT_TRUE(board->activeSelf());
  EXPECT_EQ(board->transform().localPosition(), sg::Vector3::zero());
  End(w).SaveHighScore(3);
  EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 4);
  End(w).SaveHighScore(5);
  EXPECT_EQ(w->prefs().GetInt("HighscoreBoardNoPref", -1), 5);
}

// The two counters start at different values, 1 and 3, so swapped keys would fail. Each one must
// rise by one both in its field and in the stored preference.
TEST(EndSequence, CountBossKillRaisesBothKeys) {
  TestWorld w;
  w->prefs().SetInt("jackpotBossNopref", 1);
  w->prefs().SetInt("jackpotbossHealthMultiPref", 3);
  LoadFinale(w, {});
  End(w).CountBossKill();
  EXPECT_EQ(End(w).bossModel, 2);
  EXPECT_EQ(End(w).bossKills, 4);
  EXPECT_EQ(w->prefs().GetInt("jackpotBossNopref", 0), 2);
  EXPECT_EQ(w->prefs().GetInt("jackpotbossHealthMultiPref", 0), 4);
}

// Negative stored values are raised to the lowest legal one: 0 for the two boss counters, and -1
// for the record, where it means that none exists. A kill count of 0 then selects the first name.
TEST(EndSequence, DamagedCountersReadAsTheirLowestValues) {
  TestWorld w;
  w->prefs().SetInt("jackpotBossNopref", -3);
  w->prefs().SetInt("jackpotbossHealthMultiPref", -1);
  w->prefs().SetInt("HighscoreBoardNoPref", -7);
  LoadFinale(w, {});
  EXPECT_EQ(End(w).bossModel, 0);
  EXPECT_EQ(End(w).bossKills, 0);
  EXPECT_EQ(End(w).highScoreBuilding, -1);
  EXPECT_EQ(End(w).currentBossName, "Grumblo");
}

// Calls AdvanceStage directly, once per broken building, so no missile has to fly. Buildings 1 to
// 8 change no camera, 9 and 10 go wide, 11 and 12 enlarge the blasts, and 13 and 14 bring the boss
// camera.
TEST(EndSequence, CameraStagesFollowTheBrokenBuildings) {
  TestWorld w;
  LoadFinale(w, {.healths = {10}});
  EndSequence& e = End(w);
  SwarmController& s = Swarm(w);
  sg::GameObject* wide = w.Find("/WideCam");
  sg::GameObject* boss = w.Find("/BossCam");
  sg::Transform& pool = Blasts(w).transform();
  for (int n = 1; n <= 8; ++n) e.AdvanceStage();
  EXPECT_EQ(s.targetsDestroyed, 8);
  EXPECT_FALSE(wide->activeSelf());
  EXPECT_FLOAT_EQ(e.missiles[0]->moveSpeed, 20);

  for (int n = 9; n <= 10; ++n) {
    // The camera is switched off again before each call. Otherwise the check for building 10 would
    // pass on what building 9 left behind.
    wide->SetActive(false);
    e.AdvanceStage();
    EXPECT_TRUE(wide->activeSelf()) << "building " << n << " switches to the wide camera";
    EXPECT_FLOAT_EQ(s.moveSpeed, 32);
    EXPECT_FLOAT_EQ(e.missiles[1]->moveSpeed, 80);
    EXPECT_FLOAT_EQ(e.missiles[1]->transform().localScale().x, 2);
  }
  // The rocket parent grows over time, so its scale is read only after a good second has passed.
  w.Seconds(1.1f);
  EXPECT_NEAR(s.rocketParent->localScale().x, 3, 1e-4);

  for (int n = 11; n <= 12; ++n) {
    e.AdvanceStage();
    EXPECT_FLOAT_EQ(pool.localScale().x, 1.3f);
  }
  for (int n = 13; n <= 14; ++n) {
    boss->SetActive(false);
    wide->SetActive(true);
    e.AdvanceStage();
    EXPECT_FLOAT_EQ(pool.localScale().x, 3);
    EXPECT_FLOAT_EQ(e.missiles[2]->moveSpeed, 70);
    EXPECT_FLOAT_EQ(e.missiles[2]->transform().localScale().x, 4);
    EXPECT_FLOAT_EQ(s.moveSpeed, 35);
    // The two waits end at 0.45 s and 0.55 s, on either side of the half-second delay.
    w.Seconds(0.45f);
    EXPECT_FALSE(boss->activeSelf());
    w.Seconds(0.1f);
    EXPECT_TRUE(boss->activeSelf()) << "building " << n << " brings the boss camera after 0.5 s";
    EXPECT_FALSE(wide->activeSelf());
  }
  w.Frames(2);
  EXPECT_EQ(s.moveSpeed, 0) << "the boss stage stops the swarm";
  EXPECT_TRUE(s.stopMovement);
}

// The fixture supplies three emojis of each kind. Giving one moves it under the figure and removes
// it from its own list, leaving 2 and 3, so the same object cannot be given twice.
TEST(EndSequence, EmojisAreHandedOutOnceEach) {
  TestWorld w;
  LoadFinale(w, {});
  EndSequence& e = End(w);
  sg::Transform& figure = w->CreateGameObject("Figure")->transform();
  figure.SetPosition({5, 0, 5});
  e.GiveEmoji(figure, true);
  ASSERT_EQ(figure.childCount(), 1);
  sg::GameObject& emoji = figure.GetChild(0)->gameObject();
  EXPECT_TRUE(emoji.activeSelf());
  EXPECT_EQ(emoji.name().rfind("Win", 0), 0u);
  EXPECT_EQ(emoji.transform().localPosition(), sg::Vector3::zero());
  EXPECT_EQ(e.winEmojis.size(), 2u);
  EXPECT_EQ(e.failEmojis.size(), 3u);

  e.failEmojis.clear();
  e.GiveEmoji(figure, false);
  EXPECT_EQ(figure.childCount(), 1) << "an empty list hands out nothing";
}

TEST(EndSequence, EnteringTheEndZoneRevealsTheRowOnceInTurn) {
  TestWorld w;
  LoadFinale(w, {.healths = {10, 20, 30}});
  EndSequence& e = End(w);
  SetSwarm(w, 4, 40);
  // The trigger method is called by hand with a volume that is parked far away, so physics cannot
  // add entries of its own to the count.
  e.OnTriggerEnter(PlayerVolume(w));
  EXPECT_EQ(e.currentTarget.get(), &Building(w, 0)) << "the target is chosen before the row appears";
  EXPECT_EQ(Session(w).cameraCount, 1);
  EXPECT_TRUE(Swarm(w).inEndSequence);
  e.OnTriggerEnter(PlayerVolume(w));
  EXPECT_EQ(Session(w).cameraCount, 1) << "a second entry changes nothing";

  auto shown = [&w] {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += Building(w, i).gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  // The checks fall at 0.45, 0.55, 0.65 and 0.75 s. They sit between the reveals, which start at
  // about half a second and follow 0.1 s apart.
  w.Seconds(0.45f);
  EXPECT_EQ(shown(), 0);
  w.Seconds(0.1f);
  EXPECT_EQ(shown(), 1);
  w.Seconds(0.1f);
  EXPECT_EQ(shown(), 2);
  w.Seconds(0.1f);
  EXPECT_EQ(shown(), 3);
  w.Seconds(0.6f);
  EXPECT_EQ(Building(w, 2).startHealth, 30);
  EXPECT_NEAR(Building(w, 0).transform().localPosition().y, 0, 1e-4) << "risen into place";
}

// A share of 100 breaks the 20-health building with one missile, leaving 9 rockets and no target.
// The run must end then too, with that missile made the deciding one after it was fired.
TEST(EndSequence, RowExhaustedWithRocketsLeftStillEndsTheRun) {
  TestWorld w;
  EndSequence& e = StartFiring(w, {.healths = {20}}, 10, 1000);
  w.Frames(1);
  EXPECT_TRUE(e.gameOver());
  EXPECT_EQ(Swarm(w).activeRockets.size(), 9u);
  EXPECT_EQ(Swarm(w).rocketLevel, 0);
  ASSERT_NE(e.lastMissile(), nullptr);
  EXPECT_TRUE(e.lastMissile()->decidesOutcome) << "the missile fired last decides the level";
  EXPECT_TRUE(e.Braking());
  EXPECT_FALSE(Session(w).checkedWin);
  LandAll(w);
  EXPECT_EQ(Building(w, 0).lastOutcome(), TargetOutcome::Broken);
  EXPECT_TRUE(Session(w).checkedWin);
  w.Seconds(1);
  EXPECT_TRUE(Swarm(w).stopMovement);
}

// 28 health is exactly two shares of 14. The swarm enters the second volume after the first shot,
// while building 0 is still the target, so that entry must be remembered; it will not come again
// once the target changes.
TEST(EndSequence, FiringGoesOnWhenTheSwarmIsAlreadyInsideTheNextBuilding) {
  TestWorld w;
  EndSequence& e = StartFiring(w, {.healths = {28, 100}}, 10, 140);
  w.Frames(1);
  Building(w, 1).OnTriggerEnter(PlayerVolume(w));  // flew on into the next volume meanwhile
  w.Frames(2);
  EXPECT_EQ(e.currentTarget.get(), &Building(w, 1));
  EXPECT_TRUE(e.canShoot);
  w.Frames(1);
  EXPECT_TRUE(Building(w, 1).targeted);
}

// Firing normally resumes when the swarm enters the next volume. A stopped swarm can never get
// there, so standing still has to lift the wait as well, or the run would hang.
TEST(EndSequence, ASwarmStoppedShortOfTheNextBuildingFiresFromWhereItStands) {
  TestWorld w;
  EndSequence& e = StartFiring(w, {.healths = {5, 100}}, 10, 140);
  w.Frames(1);
  ASSERT_FALSE(e.canShoot);
  e.SwitchToBossCamera();  // the boss stage stops the swarm
  w.Frames(2);
  EXPECT_TRUE(Swarm(w).stopMovement);
  w.Frames(1);
  EXPECT_TRUE(Building(w, 1).targeted);
}

TEST(EndSequence, MissilePoolGrowsWhenTheNextEntryIsInFlight) {
  TestWorld w;
  LoadFinale(w, {.healths = {100000}, .pool = 1});
  Begin(w, 10, 1000);
  EndSequence& e = End(w);
  // The speed is changed from its default so the grown missile can be compared with it. It is also
  // slow enough to keep the only pool entry in flight at the second shot.
  e.missiles[0]->moveSpeed = 5;
  e.StartFiring();
  w.Frames(1);
  EXPECT_EQ(e.missiles.size(), 1u);
  EXPECT_EQ(e.MissileCursor(), 0);
  w.Frames(1);
  ASSERT_EQ(e.missiles.size(), 2u) << "a new missile is made";
  EXPECT_EQ(e.lastMissile(), e.missiles[1].get());
  EXPECT_EQ(e.MissileCursor(), 1);
  EXPECT_FLOAT_EQ(e.missiles[1]->moveSpeed, 5) << "grown missiles fly like the pool";
  EXPECT_EQ(e.missiles[1]->blastPool.get(), &Blasts(w));
  EXPECT_EQ(e.missiles[1]->session.get(), &Session(w));
  w.Frames(1);
  EXPECT_EQ(e.missiles.size(), 3u);
}

// Each case shortens one table that is indexed by building, path point or rocket model. Loading
// must fail with a message naming the field, rather than let a later shot read past the end.
TEST(EndSequence, SceneChecksTheTablesItIndexes) {
  struct Case {
    const char* name;
    void (*edit)(Json& scene);
    const char* expect;
  } cases[] = {
      {"colours", [](Json& s) { s["objects"].back()["components"][0]["buildingColors"] = Json::array({{1, 0, 0, 1}}); },
       "EndSequence.buildingColors: needs one colour for each of the 3 buildings"},
      {"points", [](Json& s) { s["objects"].back()["components"][0]["pathPoints"] = Json::array({{0, 0, 0}}); },
       "EndSequence.pathPoints: a missile path needs 20 points"},
      {"trails", [](Json& s) { s["objects"].back()["components"][0]["trails"] = {"/Trails/T0"}; },
       "EndSequence.trails: needs one trail for each of the 2 rocket models"},
      {"blasts",
       [](Json& s) {
         // The blast pool is not the last root, so it is looked up by name. Its first child is
         // entry E0, whose first component holds the two tables.
         for (Json& o : s["objects"])
           if (o["name"] == "Blasts") {
             o["children"][0]["components"][0]["effects"] = {"F0"};
             o["children"][0]["components"][0]["clips"] = {"pop"};
           }
       },
       "EndSequence.missiles: the blast pool /Blasts/E0 needs an effect and a clip for each of the 2 rocket models"},
  };
  for (const Case& c : cases) {
    Json scene = FinaleScene({.healths = {1, 2, 3}});
    // The end zone is the last root of the fixture.
    ASSERT_EQ(scene["objects"].back()["name"], "End");
    c.edit(scene);
    TestWorld w;
    auto r = w.Load(scene.dump(), "finale.json");
    ASSERT_FALSE(r) << c.name;
    // The expected text is searched for within the error, so the loader may put more text around
    // it.
    EXPECT_NE(r.error().find(c.expect), std::string::npos) << c.name << ": " << r.error();
  }
}

}  // namespace
}  // namespace game::test
