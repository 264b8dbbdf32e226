/*
 * Puts walking agents on a small field loaded from JSON, lets simulated time pass and checks where
 * they end up. The fixture loads a fresh world for each of its tests, which set a destination or a
 * setting, advance the world, then read position, velocity or remaining distance. Paths and sample
 * points are asked of Navigation directly, without moving an agent. The repeat test builds two
 * more worlds, and the last test uses a scene with no surface to walk on.
 */
#include "platform/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/test_world.h"
#include "platform/collider.h"

namespace sg::test {
namespace {

// A 20 × 20 field (top at y = 0) with a wall across its middle from x = -6 to 6, and one walker
// south of the wall.
constexpr const char* kField = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [20, 1, 20]},
    {"type": "NavMeshSurface", "agentRadius": 0.5}]},
  {"name": "Wall", "position": [0, 1, 0], "components": [
    {"type": "NavMeshObstacle", "size": [12, 2, 1]}]},
  {"name": "Walker", "position": [0, 0, -5], "components": [
    {"type": "NavMeshAgent", "speed": 4, "acceleration": 20, "angularSpeed": 720}]}
]})";

// Across the ground: the mesh lies up to a cell height above it.
float Flat(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.Load(kField)); }
  NavMeshAgent& walker() { return *w.Find("Walker")->GetComponent<NavMeshAgent>(); }
  Vector3 pos() { return w.Find("Walker")->transform().position(); }
  TestWorld w;
};

TEST_F(NavigationTest, WalksAroundTheWallToItsDestinationFacingWhereItGoes) {
  ASSERT_TRUE(walker().SetDestination({0, 0, 5}));
  float widest = 0;
  bool crossedWall = false, facedMotion = false;
  // The cap of 720 frames, 12 seconds at 60 a second, ends the loop for an agent that does not
  // arrive. hasPath comes first so that a distance read without a path can't end the walk early.
  for (int f = 0; f < 60 * 12 && !(walker().hasPath() && walker().remainingDistance() < 0.1f); ++f) {
    w.Frames(1);
    Vector3 p = pos();
    widest = std::max(widest, std::fabs(p.x));
    if (std::fabs(p.x) < 6 && std::fabs(p.z) < 0.5f) crossedWall = true;
    Vector3 v = walker().velocity();
    // Facing is judged above speed 3 of the agent's 4, once it is well under way; a dot product of
    // 0.95 allows about 18 degrees off its motion.
    if (v.magnitude() > 3 && Vector3::Dot(w.Find("Walker")->transform().forward(), v.normalized()) > 0.95f)
      facedMotion = true;
  }
  EXPECT_LT(Flat(pos(), {0, 0, 5}), 0.1f);
  EXPECT_FALSE(crossedWall);
  EXPECT_GT(widest, 6.0f) << "went round the end of the wall";
  EXPECT_TRUE(facedMotion);
  EXPECT_NEAR(pos().y, 0, 0.15f) << "on the ground";

  w.Seconds(1);
  EXPECT_LT(Flat(pos(), {0, 0, 5}), 0.1f) << "it stays once arrived";
  EXPECT_LT(walker().velocity().magnitude(), 0.5f);
}

TEST_F(NavigationTest, PathCornersGoAroundTheWall) {
  std::vector<Vector3> corners;
  ASSERT_TRUE(Navigation::Of(*w).CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
  // A straight line would have two corners, its ends; a detour needs a bend as well.
  ASSERT_GE(corners.size(), 3u);
  bool outside = false;
  for (Vector3 c : corners) outside = outside || std::fabs(c.x) > 6;
  EXPECT_TRUE(outside);
  Vector3 hit;
  // The wall is 1 thick, so from its middle the open ground is at least 0.5 away, beyond the 0.4
  // reach.
  EXPECT_FALSE(Navigation::Of(*w).SamplePosition({0, 0.5f, 0}, 0.4f, hit)) << "the wall is cut out";
  EXPECT_TRUE(Navigation::Of(*w).SamplePosition({0, 0.5f, 3}, 1, hit));
}

TEST_F(NavigationTest, AnUnreachableDestinationLeadsToTheNearestReachablePoint) {
  ASSERT_TRUE(walker().SetDestination({0, 0, 30}));  // far off the field's north edge
  w.Seconds(10);
  // The field ends at z = 10 and the agent radius takes about 0.5 off that. The remaining distance
  // is measured to the point reached; against the requested z = 30 it would be about 20.
  EXPECT_GT(pos().z, 8.5f);
  EXPECT_LT(walker().remainingDistance(), 0.2f);
}

TEST_F(NavigationTest, StoppingHoldsAndResumingWalksOn) {
  walker().SetDestination({-9, 0, -5});
  w.Seconds(0.5f);
  walker().isStopped = true;
  w.Seconds(0.5f);
  // Taken half a second after the stop, so braking doesn't count as drift.
  Vector3 held = pos();
  w.Seconds(1);
  EXPECT_LT(Flat(pos(), held), 0.05f);
  walker().isStopped = false;
  w.Seconds(3);
  EXPECT_LT(Flat(pos(), {-9, 0, -5}), 0.1f);
}

TEST_F(NavigationTest, SpeedStoppingDistanceAndScaledTime) {
  NavMeshAgent& a = walker();
  a.speed = 2;
  a.stoppingDistance = 3;
  w->time().timeScale = 0.5f;
  a.SetDestination({-9, 0, -5});
  w.Seconds(2);  // one second of game time
  EXPECT_NEAR(pos().x, -2, 0.3f) << "2 units a second, in scaled time";
  w->time().timeScale = 1;
  w.Seconds(5);
  EXPECT_NEAR(pos().x, -6, 0.5f) << "stops about stoppingDistance short";
}

TEST_F(NavigationTest, DisabledAgentStaysAndWarpOrAHandMovePlacesIt) {
  NavMeshAgent& a = walker();
  a.SetDestination({0, 0, 5});
  a.SetEnabled(false);
  w.Seconds(1);
  EXPECT_LT(Flat(pos(), {0, 0, -5}), 1e-4f);
  EXPECT_FALSE(a.hasPath()) << "disabling forgets the path";
  a.SetEnabled(true);
  EXPECT_TRUE(a.Warp({5, 0, 5}));
  EXPECT_LT(Flat(pos(), {5, 0, 5}), 1e-3f);
  // Written straight to the transform, so the next path must start from here and not from the spot
  // it warped to.
  w.Find("Walker")->transform().SetPosition({-5, 0, 5});
  a.SetDestination({-5, 0, 8});
  w.Seconds(2);
  EXPECT_LT(Flat(pos(), {-5, 0, 8}), 0.1f);
}

TEST_F(NavigationTest, AgentsDoNotWalkThroughEachOtherAndRunsRepeat) {
  auto run = [](std::vector<Vector3>& trail) {
    TestWorld tw;
    EXPECT_TRUE(tw.Load(kField));
    GameObject* other = tw->Instantiate(*tw.Find("Walker"), Vector3(-0.2f, 0, 5), Quaternion::identity());
    // Both stand just past the wall's end at x = 6 and swap places, so they meet head on with
    // little room on the wall's side.
    tw.Find("Walker")->transform().SetPosition({6.5f, 0, -3});
    other->transform().SetPosition({6.5f, 0, 3});
    tw.Find("Walker")->GetComponent<NavMeshAgent>()->SetDestination({6.5f, 0, 3});
    other->GetComponent<NavMeshAgent>()->SetDestination({6.5f, 0, -3});
    float closest = 100;
    for (int f = 0; f < 240; ++f) {
      tw.Frames(1);
      Vector3 a = tw.Find("Walker")->transform().position(), b = other->transform().position();
      closest = std::min(closest, Vector3::Distance(a, b));
      trail.push_back(a);
    }
    return closest;
  };
  std::vector<Vector3> first, second;
  float closest = run(first);
  run(second);
  EXPECT_GT(closest, 0.7f) << "two agents of radius 0.5 keep apart";
  EXPECT_EQ(first, second);
}

TEST(Navigation, WithoutWalkableGroundAgentsStayPut) {
  TestWorld w;
  ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Lost", "position": [1, 2, 3], "components": [{"type": "NavMeshAgent"}]}]})"));
  auto* a = w.Find("Lost")->GetComponent<NavMeshAgent>();
  a->SetDestination({5, 2, 3});
  w.Seconds(1);
  // An exact compare: without a mesh the agent must not even be moved to another height.
  EXPECT_EQ(w.Find("Lost")->transform().position(), Vector3(1, 2, 3));
  EXPECT_FALSE(Navigation::Of(*w).ready());
}

}  // namespace
}  // namespace sg::test
