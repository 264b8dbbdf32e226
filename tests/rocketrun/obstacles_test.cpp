// Small and big obstacles, enemy missiles and neutral-bomb groups on a tiny course.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/prefs.h"
#include "rocket_fixture.h"
#include "rocketrun/big_obstacle.h"
#include "rocketrun/course_extras.h"
#include "rocketrun/neutral_bomb_group.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/ring_gate.h"
#include "rocketrun/course_row.h"
#include "rocketrun/enemy_missile.h"
#include "rocketrun/swarm_hull.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

using sg::Vector3;

// The smallest useful row: a single gate adding one level, with no obstacle, missile or neutral
// bombs. Tests copy it and add the one feature they need.
Json PlainRow() {
  return Json{{"slots", Json::array({Json{{"operation", "Add"}, {"target", "Levels"}, {"value", 1}}})}};
}

// Twelve copies of a course whose first row is given; 3 rows, 3 row objects.
Json CourseWithFirstRow(const Json& first) {
  // All twelve courses are identical, so the level number a test chooses can change an obstacle's
  // style without changing the rows it meets.
  Json levels = Json::array();
  for (int i = 0; i < 12; ++i)
    levels.push_back(Json{{"rowSpacing", 10}, {"minPower", 1}, {"maxPower", 10},
                          {"rows", Json::array({first, PlainRow(), PlainRow()})}});
  return levels;
}

// Loads a small course around the row under test and gives access to its rows, obstacles and
// parts. There is no SetUp, so each test has to call Load before it uses a helper.
class ObstacleTest : public ::testing::Test {
 protected:
  void Load(const Json& firstRow, int levelNumber = 0) {
    // Set before the scene loads, so that the objects already find the level number when they
    // start.
    w->prefs().SetInt("levelNoPref", levelNumber);
    Json scene = CourseScene(CourseWithFirstRow(firstRow), 3);
    scene["objects"].push_back(Json{{"name", "UI"}, {"components", Json::array({Json{{"type", "LevelInterface"}}})}});
    // This relies on the course being the first object of the scene. Only children with a "set"
    // block take overrides, and the assignment replaces whatever that block held for the slot
    // before.
    for (auto& row : scene["objects"][0]["children"])
      if (row.contains("set"))
        for (const char* slot : {"Sway/O0", "Sway/O1", "Sway/O2"}) row["set"][slot] = {{"ObstacleRing.interface", "/UI"}};
    LoadScene(w, scene);
    // Time for the course to place its first rows; before this no obstacle need be showing.
    w.Seconds(0.3f);
  }
  CourseRow& row(int i) { return *Course(w).rowObjects[i]; }
  // The first obstacle switched on in the row, or null when there is none, which is why callers
  // assert the result before using it.
  ObstacleRing* ActiveObstacle(int r) {
    for (auto& o : row(r).obstacles)
      if (o->gameObject().activeSelf()) return o.get();
    return nullptr;
  }
  // Parts come back in child order, which the angle checks rely on to treat neighbouring entries
  // as neighbours on the ring. Only a part's own switch is read, not whether its parents are on.
  std::vector<sg::Transform*> ShownParts(ObstacleRing& o) {
    std::vector<sg::Transform*> out;
    sg::Transform& h = *o.partsHolder;
    for (int i = 0; i < h.childCount(); ++i)
      if (h.GetChild(i)->gameObject().activeSelf()) out.push_back(h.GetChild(i));
    return out;
  }
  // Measured in the xz plane, ignoring height. Two atan2 results can differ by more than half a
  // turn, so the difference is folded back: 170 and -170 degrees differ by 340, which becomes 20.
  static float AngleAbout(const Vector3& centre, sg::Transform& a, sg::Transform& b) {
    Vector3 da = a.position() - centre, db = b.position() - centre;
    float angA = std::atan2(da.z, da.x), angB = std::atan2(db.z, db.x);
    float d = std::fabs(angA - angB) * sg::Mathf::Rad2Deg;
    return d > 180 ? 360 - d : d;
  }
  sg::test::TestWorld w;
};

Json ObstacleRow(int parts) { return Json{{"isObstacleRow", true}, {"slots", Json::array({Json{{"obstacleParts", parts}}})}}; }

TEST(ObstacleStyle, ByLevelNumber) {
  sg::Random r(3);
  // The levels sit on both sides of each change of style: 0 to 4 use style 0, 5 to 8 style 1 and 9
  // to 12 style 2.
  struct Case {
    int level, style;
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {12, 2}};
  for (const Case& c : cases) EXPECT_EQ(ObstacleRing::StyleFor(c.level, 3, r), c.style) << c.level;
  // From level 13 on, only the range is fixed: levels 13 to 62 must each give a style from 0 to 2.
  for (int i = 0; i < 50; ++i) {
    int s = ObstacleRing::StyleFor(13 + i, 3, r);
    EXPECT_TRUE(s >= 0 && s < 3);
  }
}

TEST_F(ObstacleTest, ThreePartsOnLevel10UseStyle2SpacedAThirdAroundAndCostThree) {
  Load(ObstacleRow(3), 10);
  ObstacleRing* o = ActiveObstacle(0);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->style, 2);
  auto parts = ShownParts(*o);
  ASSERT_EQ(parts.size(), 3u);
  Vector3 c = o->transform().position();
  EXPECT_NEAR(AngleAbout(c, *parts[0], *parts[1]), 120, 0.01f);
  EXPECT_NEAR(AngleAbout(c, *parts[1], *parts[2]), 120, 0.01f);
  EXPECT_NEAR(o->transform().localScale().x, 0.25f, 1e-5f);
  EXPECT_EQ(o->transform().localEulerAngles(), Vector3::zero()) << "styles other than 0 stand straight";

  // The swarm starts with one rocket, so this makes five. Touching a single part costs as many
  // rockets as the ring has parts: 5 - 3 = 2.
  Swarm(w).AddRockets(4, {}, false);
  Swarm(w).OnTriggerEnter(*parts[1]->gameObject().GetComponent<sg::Collider>());
  EXPECT_EQ(Swarm(w).rocketCount, 2);
  EXPECT_FALSE(o->gameObject().activeSelf());
  // activeSelf is the part's own switch, which turning off the ring above it would not change, so
  // this proves that the part itself was hidden.
  EXPECT_FALSE(parts[0]->gameObject().activeSelf()) << "a removed obstacle hides its parts";
}

TEST_F(ObstacleTest, SevenPartsStand51DegreesApartEveryTimeTheyShow) {
  Load(ObstacleRow(7), 0);
  ObstacleRing* o = ActiveObstacle(0);
  ASSERT_TRUE(o);
  auto parts = ShownParts(*o);
  ASSERT_EQ(parts.size(), 7u);
  Vector3 c = o->transform().position();
  // Six steps of 51 degrees make 306, so the gap between the last part and the first is 54 degrees
  // rather than 51.
  EXPECT_NEAR(AngleAbout(c, *parts[0], *parts[1]), 51, 0.01f) << "360 / 7 in integer division";
  std::vector<Vector3> first;
  for (auto* p : parts) first.push_back(p->position());
  // Style 0 parts lean; the ring as a whole turns (0, -30, 0).
  EXPECT_NEAR(o->transform().localEulerAngles().y, 330, 0.01f);
  // Switching the ring off and on places its parts again. If the second placement built on the
  // first, the parts would have moved from the stored positions.
  o->gameObject().SetActive(false);
  o->gameObject().SetActive(true);
  parts = ShownParts(*o);
  ASSERT_EQ(parts.size(), 7u);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_NEAR(parts[i]->position().x, first[i].x, 1e-4f) << i;
    EXPECT_NEAR(parts[i]->position().z, first[i].z, 1e-4f) << i;
  }
}

TEST_F(ObstacleTest, ALonePartStandsOnItsPlace) {
  Json first = PlainRow();
  first["slots"] = Json::array({Json{{"hasSingleObstacle", true}, {"obstacleParts", 1}}, PlainRow()["slots"][0]});
  Load(first, 0);
  // Taken by index rather than through ActiveObstacle, because the obstacle has to appear in the
  // slot that asked for it.
  ObstacleRing& o = *row(0).obstacles[0];
  ASSERT_TRUE(o.gameObject().activeSelf());
  EXPECT_FALSE(row(0).gates[0]->gameObject().activeSelf()) << "the obstacle takes the gate's place";
  EXPECT_TRUE(row(0).gates[1]->gameObject().activeSelf());
  auto parts = ShownParts(o);
  ASSERT_EQ(parts.size(), 1u);
  Vector3 spot = o.lonePartPlaces[0]->position();
  EXPECT_NEAR(parts[0]->position().x, spot.x, 1e-4f);
  EXPECT_NEAR(parts[0]->position().z, spot.z, 1e-4f);
  // A lone part keeps full size, unlike the ring of three above, which is scaled to 0.25.
  EXPECT_EQ(o.transform().localScale(), Vector3::one());
}

TEST_F(ObstacleTest, BigObstacleCostsOneAndItsGapDisarmsIt) {
  Json big{{"isObstacleRow", true}, {"obstacleKind", "Big"}, {"bigObstacleStyle", 0}, {"slots", Json::array({Json{{"obstacleParts", 1}}})}};
  Load(big, 0);
  ObstacleRing* o = ActiveObstacle(0);
  ASSERT_TRUE(o);
  auto& b = *o->bigStyles[0]->gameObject().GetComponent<BigObstacle>();
  EXPECT_TRUE(b.gameObject().activeSelf());
  EXPECT_TRUE(b.colliders[0]->enabled());
  // The swarm flying into the gap first makes it harmless.
  Swarm(w).OnTriggerEnter(*w.Find(b.gameObject().path() + "/Gap")->GetComponent<sg::Collider>());
  EXPECT_FALSE(b.colliders[0]->enabled());
  // A collider disabled by the gap must not stay disabled for the next use, so a fresh activation
  // has to enable it again.
  b.gameObject().SetActive(false);
  b.gameObject().SetActive(true);
  EXPECT_TRUE(b.colliders[0]->enabled()) << "colliders come back on every activation";

  // One starting rocket and two more make three, and the obstacle takes one of them.
  Swarm(w).AddRockets(2, {}, false);
  Swarm(w).OnTriggerEnter(*b.colliders[0]);
  EXPECT_EQ(Swarm(w).rocketCount, 2);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

TEST_F(ObstacleTest, MissileRisesAfterItsDelayAndEndsSwitchedOff) {
  Json first = PlainRow();
  Load(first, 0);
  // No slot asks for a missile here, so the test switches on the one belonging to the second row
  // itself.
  EnemyMissile& m = *row(1).missile;
  // Moving the launch point to x = 2 shows that activation takes the position from it: a missile
  // left at its old place would fail the check below.
  m.launchPoint->SetPosition({2, m.launchPoint->position().y, m.launchPoint->position().z});
  m.gameObject().SetActive(true);
  EXPECT_EQ(m.transform().parent(), nullptr) << "the missile flies free of its row";
  EXPECT_FLOAT_EQ(m.transform().position().x, 2);
  float y0 = m.body->position().y;
  w.Seconds(1.9f);
  EXPECT_FLOAT_EQ(m.body->position().y, y0) << "waits launchDelay";
  // This makes 5.1 seconds in all, enough for the two-second wait and the whole flight.
  w.Seconds(3.2f);
  EXPECT_FALSE(m.gameObject().activeSelf());
  // The body moves apart from the missile object, so it has to return to its local origin, or the
  // next launch would start where this flight ended.
  EXPECT_EQ(m.body->localPosition(), Vector3::zero());
}

TEST_F(ObstacleTest, MissileFlyingAheadGoesAlongMinusZOnceThenRisesNextTime) {
  Load(PlainRow(), 0);
  EnemyMissile& m = *row(1).missile;
  m.fliesAhead = true;
  m.gameObject().SetActive(true);
  // Activation uses up the flag, which is what makes the flight ahead happen once.
  EXPECT_FALSE(m.fliesAhead);
  float z0 = m.body->position().z;
  // After 1.5 seconds a rising missile would still be waiting, but one flying ahead has already
  // moved.
  w.Seconds(1.5f);
  EXPECT_LT(m.body->position().z, z0 - 1);
  w.Seconds(2.0f);
  EXPECT_FALSE(m.gameObject().activeSelf());
  // Read after the body has returned to its origin, so it is the starting height of the next
  // flight.
  float y0 = m.body->position().y;
  m.gameObject().SetActive(true);
  w.Seconds(1.0f);
  EXPECT_FLOAT_EQ(m.body->position().y, y0) << "the next activation waits again";
  w.Seconds(2.0f);
  EXPECT_GT(m.body->position().y, y0 + 1);
}

TEST_F(ObstacleTest, MissileHitCostsOneRocketAndEndsIt) {
  Load(PlainRow(), 0);
  EnemyMissile& m = *row(1).missile;
  m.gameObject().SetActive(true);
  // Past the two-second wait, so the missile is hit in flight.
  w.Seconds(2.5f);
  Swarm(w).AddRockets(3, {}, false);
  // The collider belongs to the body, yet the hit must switch off the whole missile and bring the
  // body back. The count goes from 1 + 3 to 3.
  Swarm(w).OnTriggerEnter(*m.body->gameObject().GetComponent<sg::Collider>());
  EXPECT_EQ(Swarm(w).rocketCount, 3);
  EXPECT_FALSE(m.gameObject().activeSelf());
  EXPECT_EQ(m.body->localPosition(), Vector3::zero());
}

TEST_F(ObstacleTest, StartMissileWaitsForTheRunAndFliesFiveSeconds) {
  Json first = PlainRow();
  first["slots"][0]["hasMissile"] = true;
  first["slots"][0]["missileX"] = 2.0;
  Load(first, 0);
  CourseBuilder& c = Course(w);
  ASSERT_EQ(c.startMissileRow.get(), &row(0));
  // The missile of the first row is held back while the course is built; LaunchStartMissile is
  // what switches it on.
  EXPECT_FALSE(row(0).missile->gameObject().activeSelf());
  c.LaunchStartMissile();
  EnemyMissile& m = *row(0).missile;
  EXPECT_TRUE(m.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(m.flightTime, 5);
  // The start missile flies at x = 0 even though its slot asks for 2.
  EXPECT_FLOAT_EQ(m.transform().position().x, 0);
  // Two seconds of waiting and five of flight end at 7: it is still on at 6.9 and off at 7.1.
  w.Seconds(2 + 4.9f);
  EXPECT_TRUE(m.gameObject().activeSelf());
  w.Seconds(0.2f);
  EXPECT_FALSE(m.gameObject().activeSelf());
}

TEST_F(ObstacleTest, TwoNeutralBombsUseSmallRadiiAndJoinTheSwarm) {
  Json first = PlainRow();
  first["hasNeutralBombs"] = true;
  // The list holds one entry per group, giving its number of rockets: here one group of two.
  first["neutralBombGroups"] = {2};
  Load(first, 0);
  auto& ex = *w.Find("Extras")->GetComponent<CourseExtras>();
  NeutralBombGroup& g = *ex.neutralBombGroups[0];
  EXPECT_TRUE(g.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(g.radiusX, 0.6f);
  EXPECT_FLOAT_EQ(g.radiusZ, 0.6f);
  // The two bombs stand on opposite sides of the group, so the second is a full radius away on the
  // negative side.
  EXPECT_NEAR(g.bombs[1]->transform().localPosition().x, -0.6f, 1e-5f);
  EXPECT_FALSE(g.bombs[2]->activeSelf()) << "bombs beyond the group stay hidden";
  g.OnTriggerEnter(PlayerVolume(w));
  // The count includes the starting rocket, 1 + 2 = 3, while rocketsGained counts only the two
  // that joined.
  EXPECT_EQ(Swarm(w).rocketCount, 3);
  EXPECT_EQ(Swarm(w).rocketsGained, 2);
  EXPECT_FALSE(g.gameObject().activeSelf());
}

TEST_F(ObstacleTest, ModelUpgradeReskinsEveryUsedGroup) {
  Json first = PlainRow();
  first["hasNeutralBombs"] = true;
  first["neutralBombGroups"] = {3, 2};
  Load(first, 0);
  // Level 1 plus 9 is level 10, enough for the second model. The index is asserted first because
  // the loop below expects exactly that model.
  Swarm(w).AddLevels(9, {}, false);
  ASSERT_EQ(Swarm(w).modelIndex(), 1);
  auto& ex = *w.Find("Extras")->GetComponent<CourseExtras>();
  for (int gi = 0; gi < 2; ++gi) {
    NeutralBombGroup& g = *ex.neutralBombGroups[gi];
    // Only the bombs in use are checked; those beyond bombCount stay hidden.
    for (int b = 0; b < g.bombCount; ++b) {
      auto& models = *g.bombs[b]->transform().GetChild(0);
      for (int k = 0; k < models.childCount(); ++k)
        EXPECT_EQ(models.GetChild(k)->gameObject().activeSelf(), k == 1) << gi << "/" << b << "/" << k;
    }
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// A ring of three parts wide enough for a lone rocket to slip through its centre, flown
// through by a swarm of forty with and without the formation's hull.
class RingContact : public ::testing::TestWithParam<bool> {};

TEST_P(RingContact, FlyingThroughTheCentreCostsThePartsWhenTheFormationTouchesThem) {
  const bool hull = GetParam();
  sg::test::TestWorld w;
  w->prefs().SetInt("levelNoPref", 10);
  Json scene = CourseScene(CourseWithFirstRow(ObstacleRow(3)), 3);
  for (auto& o : scene["objects"]) {
    if (o.value("name", "") == "Swarm" && hull) {
      // This expects the controller to be the swarm's first component and RocketParent its first
      // child. The hull names its swarm by the path "../..", up through RocketParent, so it has to
      // sit exactly there.
      auto& c = o["components"][0];
      c["formationHull"] = "RocketParent/Hull";
      c["formationHalfWidth"] = 1.2;
      c["hullPadding"] = 0.4;
      o["children"][0]["children"] = Json::parse(R"([{"name": "Hull", "components": [
          {"type": "BoxCollider", "isTrigger": true}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
          {"type": "SwarmHull", "swarm": "../.."}]}])");
    }
    if (o.value("name", "") != "Course") continue;
    // The larger scale moves the parts apart, so that the swarm's own volume fits through the
    // middle.
    for (auto& row : o["children"])
      if (row.contains("set"))
        for (const char* slot : {"Sway/O0", "Sway/O1", "Sway/O2"}) row["set"][slot] = {{"ObstacleRing.defaultScale", {5, 5, 5}}};
  }
  LoadScene(w, scene);
  w.Seconds(0.3f);
  ObstacleRing* ring = nullptr;
  for (auto& o : Course(w).rowObjects[0]->obstacles)
    if (o->gameObject().activeSelf()) ring = o.get();
  ASSERT_TRUE(ring);
  SwarmController& swarm = Swarm(w);
  // With the starting rocket this makes forty.
  swarm.AddRockets(39, {}, true);
  ASSERT_EQ(swarm.rocketCount, 40);
  // Straight down onto the ring's centre, between its parts.
  Vector3 c = ring->transform().position();
  swarm.transform().SetPosition({c.x, c.y + 4, c.z});
  swarm.StartRun();
  w.Seconds(1.2f);
  // Without this check the run without a hull could pass simply because the swarm never reached
  // the ring.
  ASSERT_LT(swarm.rocketParent->position().y, c.y - 1) << "the swarm flew past the ring";
  if (hull) {
    // The ring charges for its three parts once, however many of them the hull touches: 40 - 3 =
    // 37.
    EXPECT_EQ(swarm.rocketCount, 37) << "the formation touched the parts: three rockets";
    EXPECT_FALSE(ring->gameObject().activeSelf());
  } else {
    EXPECT_EQ(swarm.rocketCount, 40) << "the swarm's own volume alone slips through the centre";
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutHull, RingContact, ::testing::Bool());

}  // namespace
}  // namespace game::test
