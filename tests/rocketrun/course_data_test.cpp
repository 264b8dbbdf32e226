// The shipped rocket-run data: every designed course loads, the set covers what the game can
// do, lengths grow, and the power targets are reached by a good run and missed by a poor one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/test_world.h"
#include "platform/assets.h"
#include "platform/game_object.h"
#include "platform/load_context.h"
#include "rocketrun/course_design.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"
#include "rocketrun/ring_gate.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using A = SlotDesign::Operation;
using F = SlotDesign::Target;

// Returns the component on the prefab itself, not on an instance, so the caller keeps its
// TestWorld alive as long as it uses the reference. The assert stands before the dereference
// below, which a prefab that failed to load would not survive.
const CourseBuilder& ShippedCourse(sg::test::TestWorld& w) {
  std::string err;
  sg::GameObject* course = w->assets().FindPrefab("Course", err);
  SG_ASSERT(course, "the Course prefab does not load");
  return *course->GetComponent<CourseBuilder>();
}

// The numbers of a run that always takes the best (or the worst) gate, avoids everything
// else and takes no neutral rockets: what the bot's choices leave at the end zone.
long long PlannedPower(const CourseDesign& l, bool poor) {
  // level and count are the swarm's current state and start at 1. levels and rockets are the
  // running gains and start at 0, so the planned power stays 0 until a run has gained both.
  long long level = 1, count = 1, levels = 0, rockets = 0;
  for (const RowDesign& row : l.rows) {
    if (row.isObstacleRow) continue;
    bool have = false;
    std::pair<long long, long long> best;
    long long bl = 0, bc = 0, bL = 0, bR = 0;
    for (const SlotDesign& e : row.slots) {
      if (e.hasSingleObstacle) continue;
      // Each slot is tried from the state before the row, so one gate's outcome never leaks into
      // the next candidate.
      long long nl = level, nc = count, L = levels, R = rockets;
      if (e.target == F::Count) {
        int after = RingGate::Result(e.operation, F::Count, static_cast<int>(count), e.value);
        // Losses do not lower the rockets gained: going from 10 to 6 leaves R as it was, while the
        // count carried to the next row is 6.
        if (after > count) R += after - count;
        nc = after;
      } else {
        int after = RingGate::Result(e.operation, F::Levels, static_cast<int>(level), e.value);
        // Levels count both ways, unlike rockets: level 7 through /2 becomes 3, and L falls by 4.
        L += after - level;
        nl = after;
      }
      // Power is compared first, then level times count. The tie-break decides the early rows,
      // where power is still 0: from the start, 5 more rockets score {0, 6} and 3 more levels
      // score {0, 4}, so the best run takes the rockets.
      std::pair<long long, long long> s{L * R, nl * nc};
      // The choice is made row by row without looking ahead. The comparison is strict, so the
      // earlier slot wins a full tie.
      if (!have || (poor ? s < best : s > best)) {
        have = true;
        best = s;
        bl = nl, bc = nc, bL = L, bR = R;
      }
    }
    // A row whose slots all hold single obstacles offers no gate and leaves the run unchanged.
    if (have) level = bl, count = bc, levels = bL, rockets = bR;
  }
  return levels * rockets;
}

TEST(CourseData, ShippedCoursesLoadIntoTheCourseBuilder) {
  sg::test::TestWorld w;
  const CourseBuilder& m = ShippedCourse(w);
  ASSERT_GE(m.courses.size(), 14u);
  ASSERT_FALSE(m.rowObjects.empty());
  // Neighbours are compared, so the loop starts at 1. Equal lengths pass; only a course shorter
  // than the one before it fails.
  for (std::size_t i = 1; i < m.courses.size(); ++i)
    EXPECT_GE(m.courses[i].rows.size(), m.courses[i - 1].rows.size()) << "courses grow longer: " << i;
}

TEST(CourseData, CoursesUseEverythingTheGameHas) {
  sg::test::TestWorld w;
  const CourseBuilder& m = ShippedCourse(w);
  // A set, so repeated gates collapse into one entry: four operations times two targets give the 8
  // expected below.
  std::set<std::pair<int, int>> gates;
  // The flags are OR-ed over all courses, so a single use anywhere in the set is enough for each.
  bool sway = false, small = false, big = false, missile = false, groups = false, several = false, curve = false,
       down = false, single = false, threeGates = false;
  for (const CourseDesign& l : m.courses)
    for (const RowDesign& r : l.rows) {
      sway |= r.sways;
      small |= r.isObstacleRow && r.obstacleKind == RowDesign::ObstacleKind::Ring;
      big |= r.isObstacleRow && r.obstacleKind == RowDesign::ObstacleKind::Big;
      groups |= r.hasNeutralBombs;
      several |= r.hasNeutralBombs && r.neutralBombGroups.size() > 1;
      curve |= r.marker == RowDesign::Marker::Curve;
      down |= r.marker == RowDesign::Marker::BackToNormal;
      threeGates |= !r.isObstacleRow && r.slots.size() == 3;
      for (const SlotDesign& e : r.slots) {
        missile |= e.hasMissile;
        single |= e.hasSingleObstacle;
        // A slot taken by a single obstacle shows no gate, so its operation and target must not
        // count as used.
        if (!r.isObstacleRow && !e.hasSingleObstacle) gates.insert({static_cast<int>(e.operation), static_cast<int>(e.target)});
      }
    }
  EXPECT_EQ(gates.size(), 8u) << "every gate kind on both count and level";
  EXPECT_TRUE(sway && small && big && missile && groups && several && curve && down && single && threeGates);
}

TEST(CourseData, PowerTargetsAreReachedByAGoodRunAndMissedByAPoorOne) {
  sg::test::TestWorld w;
  const CourseBuilder& m = ShippedCourse(w);
  for (std::size_t i = 0; i < m.courses.size(); ++i) {
    const CourseDesign& l = m.courses[i];
    EXPECT_GT(l.minPower, 0) << i;
    EXPECT_GE(PlannedPower(l, false), l.maxPower) << "course " << i << ": three stars for the best gates";
    // With a maxPower of 100, the worst gates have to stay below 30.
    EXPECT_LT(PlannedPower(l, true), 0.3 * l.maxPower) << "course " << i << ": the worst gates fail";
    EXPECT_LE(l.background, 2) << "one of the scene's three skies";
  }
}

TEST(CourseData, SwarmPrefabHasAModelPerThreshold) {
  sg::test::TestWorld w;
  std::string err;
  sg::GameObject* swarm = w->assets().FindPrefab("Swarm", err);
  ASSERT_TRUE(swarm) << err;
  auto* controller = swarm->GetComponent<SwarmController>();
  ASSERT_GE(controller->modelThresholds.size(), 7u) << "at least six rocket models";
  sg::GameObject* rocket = w->assets().FindPrefab("Rocket", err);
  ASSERT_TRUE(rocket) << err;
  // The models are the children of the rocket's first child, and there is one fewer than there are
  // thresholds: 7 thresholds go with 6 models.
  EXPECT_EQ(rocket->transform().GetChild(0)->childCount(), static_cast<int>(controller->modelThresholds.size()) - 1);
}

// The rules between fields name the field they break, at its line in the course file.
TEST(CourseData, ARuleBrokenInACourseFileNamesItsFieldAndLine) {
  struct Case {
    const char* what;
    const char* course;
    const char* expect;
  } cases[] = {
      {"no spacing", R"({
  "maxPower": 100,
  "rowSpacing": 0,
  "rows": [{"slots": [{"value": 1}]}]
})", "courses/rule.json:3: rowSpacing: rows need a positive spacing"},
      {"no rows", R"({
  "maxPower": 100,
  "rows": []
})", "courses/rule.json:3: rows: a course needs rows"},
      {"a row without gates", R"({
  "maxPower": 100,
  "rows": [
    {"slots": [{"value": 1}]},
    {"slots": []}
  ]
})", "courses/rule.json:5: rows[1].slots: a row needs at least one ring position"},
      {"neutral bombs without a group", R"({
  "maxPower": 100,
  "rows": [
    {"slots": [{"value": 1}],
     "hasNeutralBombs": true, "neutralBombGroups": []}
  ]
})", "courses/rule.json:5: rows[0].neutralBombGroups: a row with neutral bombs needs the rockets of at least one group"},
  };
  fs::path dir = fs::temp_directory_path() / "sg_course_rule_test";
  fs::create_directories(dir / "courses");
  for (const Case& c : cases) {
    // The stream is a temporary, so the file is closed at the end of this statement, before it is
    // loaded. Each case overwrites the previous one.
    std::ofstream(dir / "courses" / "rule.json") << c.course;
    // A new world and context for each case keep errors()[0] from being a message of an earlier
    // case.
    sg::World world(sg::WorldOptions{1, dir.string()});
    sg::LoadContext ctx(world, "scene.json", nullptr);
    CourseDesign l;
    LoadCourseFile(l, "courses/rule.json", ctx);
    ASSERT_TRUE(ctx.hasErrors()) << c.what;
    EXPECT_THAT(ctx.errors()[0], ::testing::HasSubstr(c.expect)) << c.what;
  }
  fs::remove_all(dir);
}

TEST(CourseData, AMalformedCourseFileFailsAtItsLine) {
  fs::path dir = fs::temp_directory_path() / "sg_course_data_test";
  fs::create_directories(dir / "courses");
  std::ofstream(dir / "courses" / "bad.json") << R"({
  "maxPower": 100,
  "rows": [
    {"slots": [{"operation": "Add", "value": 1}]},
    {"slots": [{"operation": "times", "value": 2}]}
  ]
})";
  sg::World world(sg::WorldOptions{1, dir.string()});
  sg::LoadContext ctx(world, "scene.json", nullptr);
  CourseDesign l;
  LoadCourseFile(l, "courses/bad.json", ctx);
  ASSERT_TRUE(ctx.hasErrors());
  EXPECT_THAT(ctx.errors()[0], ::testing::HasSubstr("courses/bad.json:5: rows[1].slots[0].operation: unknown value \"times\""));
  // The context is reused and still holds the errors of the malformed file, so the message about
  // the absent file is read from the back of the list.
  CourseDesign missing;
  LoadCourseFile(missing, "courses/none.json", ctx);
  EXPECT_THAT(ctx.errors().back(), ::testing::HasSubstr("cannot read course file \"courses/none.json\""));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game::test
