/*
 * Checks how a course is chosen, how its design rows are laid out on a smaller or equal pool of
 * row objects, and where the end zone lands. Small JSON builders make the designs; the fixture
 * loads them into a scene, lets the first batch of rows appear, and then drives the course by
 * touching rows with the player's volume and letting game time run, since the effects of a pass
 * come about a second later. Course choice and the end position are also checked directly, without
 * a scene, and the last test covers the errors for bad data.
 */
#include "rocketrun/course_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "rocket_fixture.h"
#include "rocketrun/course_extras.h"
#include "rocketrun/neutral_bomb_group.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/course_row.h"
#include "rocketrun/enemy_missile.h"

namespace game::test {
namespace {

using sg::Vector3;

Json Row(const char* action = "Add", int value = 1) {
  return Json{{"slots", Json::array({Json{{"operation", action}, {"target", "Levels"}, {"value", value}}})}};
}
// A marker row is an ordinary row with one more field, so it keeps its gate and takes up a place
// in the spacing like the others.
Json Marker(const char* kind) {
  Json r = Row();
  r["marker"] = kind;
  return r;
}
// Fills in the fields that tests seldom care about; maxPower is required, so a test of its absence
// has to build the course by hand.
Json Design(Json rows, float spacing = 10) {
  return Json{{"rowSpacing", spacing}, {"minPower", 10}, {"maxPower", 100}, {"rows", std::move(rows)}};
}
// Twelve courses told apart by their maxPower (100 + index).
Json Courses(int n = 14, int rows = 3) {
  Json levels = Json::array();
  for (int i = 0; i < n; ++i) {
    Json c = SimpleCourse(rows);
    // Lets a test tell from the loaded design which course was picked: course 12 has a maxPower of
    // 112.
    c["maxPower"] = 100 + i;
    levels.push_back(c);
  }
  return levels;
}
// Puts the design under test at index 0, which a run with no stored number plays. The fillers
// bring the list to 12, the fewest the cycle accepts, and have as many rows as the first so that
// they suit the same row pool.
Json WithCourse(const Json& first, int n = 12) {
  Json levels = Json::array({first});
  for (int i = 1; i < n; ++i) levels.push_back(SimpleCourse(static_cast<int>(first["rows"].size())));
  return levels;
}

class CourseTest : public ::testing::Test {
 protected:
  void Load(const Json& levels, int rowObjects) {
    LoadScene(w, CourseScene(levels, rowObjects));
    w.Seconds(0.3f);  // the first batch
  }
  CourseRow& row(int i) { return *Course(w).rowObjects[i]; }
  // Calls the trigger handler directly, so nothing has to fly; the row's delayed effects still
  // need game time to pass afterwards.
  void Pass(int i) { row(i).OnTriggerEnter(PlayerVolume(w)); }
  // Height within the course, unlike the end zone's, which the tests read in world space.
  float Y(int i) { return row(i).transform().localPosition().y; }
  sg::GameObject& end() { return *Course(w).endZone; }
  sg::test::TestWorld w;
};

TEST(CourseChoice, DesignedCoursesThenTheCycleFromEleven) {
  struct Case {
    // The stored run number and cycle cursor go in; the expected course and the cursor to store
    // next come out. Designed runs leave the cursor at 11, and after 13 it wraps back to 11.
    int run, cursor, level, next;
  } cases[] = {
      {0, 11, 0, 11},   {10, 11, 10, 11}, {13, 11, 13, 11},  // designed courses in order
      {14, 11, 11, 12}, {15, 12, 12, 13}, {16, 13, 13, 11},  // then 11, 12, 13, 11, ...
      {40, 11, 11, 12},
      {14, 40, 11, 12}, {14, 3, 11, 12},  // a cursor outside the cycle restarts it
  };
  for (const Case& c : cases) {
    int next = -1;
    EXPECT_EQ(CourseBuilder::ChooseCourse(c.run, c.cursor, 14, next), c.level) << c.run << "/" << c.cursor;
    EXPECT_EQ(next, c.next) << c.run << "/" << c.cursor;
  }
}

// With a spacing of 10 the first stretch counts 10 a row, its closing marker included, and each
// later stretch 10 a row plus 10 more. For Row, Curve, Row, Row that is 2 rows down to y -20, then
// 2 rows and one spacing ahead to z 30.
TEST(CourseEnd, WalkOfTheRowsWithAndWithoutMarkers) {
  struct Case {
    const char* what;
    Json rows;
    Vector3 end;  // (unused, y, z)
  } cases[] = {
      {"no markers: one spacing beyond the last row", Json::array({Row(), Row(), Row()}), {0, -30, 0}},
      {"a curve turns the rest ahead", Json::array({Row(), Marker("Curve"), Row(), Row()}), {0, -20, 30}},
      {"back to normal goes down again",
       Json::array({Row(), Marker("Curve"), Row(), Marker("BackToNormal"), Row()}),
       {0, -40, 30}},
      {"a marker on the last row changes nothing", Json::array({Row(), Marker("Curve")}), {0, -20, 0}},
  };
  for (const Case& c : cases) {
    CourseDesign l;
    sg::test::TestWorld tw;
    sg::LoadContext ctx(*tw, "course.json", nullptr);
    LoadCourse(l, Design(c.rows), ctx);
    // The message is only built on failure, so errors()[0] is not touched while the list is empty.
    ASSERT_FALSE(ctx.hasErrors()) << ctx.errors()[0];
    sg::Vector2 e = CourseBuilder::EndPosition(l);
    // The returned pair holds y in its x and z in its y.
    EXPECT_FLOAT_EQ(e.x, c.end.y) << c.what;
    EXPECT_FLOAT_EQ(e.y, c.end.z) << c.what;
  }
}

TEST_F(CourseTest, RowsAndEndWithoutMarkers) {
  Load(Courses(14, 3), 3);
  EXPECT_FLOAT_EQ(Y(0), 0);
  EXPECT_FLOAT_EQ(Y(1), -10);
  EXPECT_FLOAT_EQ(Y(2), -20);
  EXPECT_TRUE(end().activeSelf());
  EXPECT_EQ(end().transform().parent(), nullptr) << "the end leaves the course";
  EXPECT_FLOAT_EQ(end().transform().position().y, -30);
  EXPECT_EQ(Course(w).RowsPlaced(), 3);
}

TEST_F(CourseTest, AFrontEndingCourseEndsFifteenHigher) {
  Json levels = Courses(12, 3);
  levels[0]["endsAhead"] = true;
  Load(levels, 3);
  EXPECT_FLOAT_EQ(end().transform().position().y, -30 + 15);
}

TEST_F(CourseTest, FirstBatchStepsBy5Hundredths) {
  // Loads without the fixture's 0.3 s wait, which would already have shown the whole batch.
  LoadScene(w, CourseScene(Courses(12, 3), 3));
  EXPECT_TRUE(row(0).gameObject().activeSelf());
  EXPECT_FALSE(row(1).gameObject().activeSelf());
  w.Seconds(0.06f);
  EXPECT_TRUE(row(1).gameObject().activeSelf());
  EXPECT_FALSE(end().activeSelf());
  w.Seconds(0.06f);
  // Two steps of 0.05 s are over after 0.12 s; the end zone appears with the last of the three
  // rows.
  EXPECT_TRUE(end().activeSelf());
}

TEST_F(CourseTest, CurveMarkerRestartsThePlacingAndHidesTheRowsAfterIt) {
  Load(WithCourse(Design(Json::array({Row(), Marker("Curve"), Row(), Row()}))), 4);
  EXPECT_FLOAT_EQ(Y(1), -10);
  EXPECT_FLOAT_EQ(Y(2), -10) << "after a marker the placing starts again one spacing in";
  EXPECT_FLOAT_EQ(Y(3), -20);
  EXPECT_TRUE(Course(w).inCurve);
  EXPECT_TRUE(Course(w).runsAhead);
  EXPECT_TRUE(row(1).isCurveMarker);
  EXPECT_TRUE(row(2).hiddenBehindCurve);
  EXPECT_FALSE(row(2).gameObject().activeSelf());
  EXPECT_FALSE(row(1).hiddenBehindCurve) << "the marker itself shows";
  EXPECT_TRUE(w.Find("/Course/Row1/Fan0")) << "fan 0 rides on the marker row";
  EXPECT_FLOAT_EQ(end().transform().position().y, -20);
  EXPECT_FLOAT_EQ(end().transform().position().z, 30);

  // Passing the marker: the course flag clears at once, the rows show 1 s later, in the frame
  // the course turns to its new direction (a second later the first of them was already level
  // with the swarm when it appeared).
  Pass(0);
  Pass(1);
  EXPECT_FALSE(Course(w).inCurve);
  w.Seconds(0.9f);
  EXPECT_FALSE(row(2).gameObject().activeSelf());
  w.Seconds(0.2f);
  EXPECT_TRUE(row(2).gameObject().activeSelf());
  EXPECT_FALSE(row(2).hiddenBehindCurve);
}

TEST_F(CourseTest, ARowAfterAMarkerShowsItsMissileFlyingStraightAhead) {
  Json missileRow = Row();
  missileRow["slots"][0]["hasMissile"] = true;
  missileRow["slots"][0]["missileX"] = 1.5;
  Load(WithCourse(Design(Json::array({Row(), Marker("Curve"), Row(), Row(), missileRow}))), 4);
  // Row object 0 is re-placed with the missile row once row 0 is passed.
  Pass(0);
  // Just past the one second delay. Row object 0 now carries the fifth design row, the third after
  // the marker, hence -30.
  w.Seconds(1.05f);
  ASSERT_FLOAT_EQ(Y(0), -30);
  EXPECT_TRUE(row(0).missileWaiting);
  EXPECT_TRUE(row(0).missile->fliesAhead);
  EXPECT_FALSE(row(0).missile->gameObject().activeSelf());
  Pass(1);
  w.Seconds(2.05f);
  EnemyMissile& m = *row(0).missile;
  EXPECT_TRUE(m.gameObject().activeSelf());
  EXPECT_FALSE(m.fliesAhead) << "released at once, straight ahead";
  EXPECT_FLOAT_EQ(m.transform().position().x, 1.5f);
  float z0 = m.body->position().z;
  w.Seconds(1.0f);
  // After release the missile moves towards lower z, against the direction the course runs in
  // after the curve.
  EXPECT_LT(m.body->position().z, z0);
}

TEST_F(CourseTest, StartMissileBehindACurveArmsWhenItsRowShows) {
  Json missileRow = Row();
  missileRow["slots"][0]["hasMissile"] = true;
  Load(WithCourse(Design(Json::array({Row(), Marker("Curve"), missileRow, Row()}))), 4);
  ASSERT_EQ(Course(w).startMissileRow.get(), &row(2));
  EnemyMissile& m = *row(2).missile;
  EXPECT_FALSE(row(2).gameObject().activeSelf()) << "hidden until the swarm turns";
  Course(w).LaunchStartMissile();
  // activeSelf is the missile's own flag, so it can be set while the hidden row above it still
  // keeps the missile from arming.
  EXPECT_TRUE(m.gameObject().activeSelf());
  EXPECT_FALSE(m.inFlight) << "it arms when its row shows";
  Pass(0);
  Pass(1);
  w.Seconds(2.1f);
  ASSERT_TRUE(row(2).gameObject().activeSelf());
  EXPECT_TRUE(m.inFlight);
  EXPECT_EQ(m.transform().parent(), nullptr);
}

TEST_F(CourseTest, AFreeMissileShownWhileItsRowIsHiddenStandsAtItsLaunchPoint) {
  Json missileRow = Row();
  missileRow["slots"][0]["hasMissile"] = true;
  Load(WithCourse(Design(Json::array({Row(), Marker("Curve"), missileRow, Row()}))), 4);
  EnemyMissile& m = *row(2).missile;
  // A missile that has flown before is a free object; its launch point is in a hidden row.
  m.transform().SetParent(nullptr, true);
  // With no row above it the missile is not held back by the hidden row and flies at once, so it
  // has to be moved to the launch point first.
  Course(w).LaunchStartMissile();
  EXPECT_TRUE(m.inFlight);
  EXPECT_EQ(m.transform().parent(), nullptr);
  EXPECT_NEAR(m.transform().position().y, m.launchPoint->position().y, 1e-4f);
}

TEST_F(CourseTest, RecyclingPlacesTheNextDesignOneSecondAfterPassingThenSwitchesRowsOff) {
  Load(Courses(12, 5), 3);
  Pass(0);
  w.Seconds(0.9f);
  EXPECT_FLOAT_EQ(Y(0), 0);
  w.Seconds(0.2f);
  // Three row objects cover designs 0 to 2 at 0, -10 and -20, so the first one reused takes design
  // 3 at -30.
  EXPECT_FLOAT_EQ(Y(0), -30);
  EXPECT_EQ(Course(w).rowCursor, 1);
  Pass(1);
  w.Seconds(1.1f);
  EXPECT_FLOAT_EQ(Y(1), -40);
  EXPECT_EQ(Course(w).RowsPlaced(), 5);
  // Every design row is placed: passed row objects are switched off.
  Pass(2);
  w.Seconds(1.1f);
  EXPECT_FALSE(row(2).gameObject().activeSelf());
  EXPECT_FLOAT_EQ(Y(2), -20);
  // The cursor names the row object to reuse next and wraps after the third, even when the passed
  // row was only switched off.
  EXPECT_EQ(Course(w).rowCursor, 0);
}

TEST_F(CourseTest, PassingCountsOncePerPlacement) {
  Load(Courses(12, 5), 3);
  Pass(0);
  Pass(0);
  // Long enough for a second recycling to have happened if the repeated pass had counted.
  w.Seconds(2.5f);
  EXPECT_EQ(Course(w).RowsPlaced(), 4) << "one pass, one new row";
}

TEST_F(CourseTest, NonSwayingObstacleRowsAlternateSlots) {
  Json obstacle{{"isObstacleRow", true}, {"slots", Json::array({Json{{"obstacleParts", 3}}})}};
  Json swaying = obstacle;
  swaying["sways"] = true;
  Load(WithCourse(Design(Json::array({obstacle, obstacle, swaying, obstacle}))), 4);
  // Gives the first slot whose obstacle is showing, or -1 if there is none.
  auto slot = [&](int r) {
    for (int s = 0; s < 3; ++s)
      if (row(r).obstacles[s]->gameObject().activeSelf()) return s;
    return -1;
  };
  EXPECT_NE(slot(0), slot(1));
  // One row uses slot 0 and the other slot 1; which of them comes first is left open.
  EXPECT_EQ(slot(0) + slot(1), 1);
  EXPECT_EQ(slot(2), 0) << "a swaying obstacle row always uses slot 0";
  EXPECT_EQ(row(0).obstacleParts, 3);
}

TEST_F(CourseTest, SeveralNeutralBombGroupsInACurveStretchShowNone) {
  Json groups = Row();
  groups["hasNeutralBombs"] = true;
  groups["neutralBombGroups"] = {2, 3};
  Json single = Row();
  single["hasNeutralBombs"] = true;
  single["neutralBombGroups"] = {4};
  single["neutralBombX"] = 1.0;
  Load(WithCourse(Design(Json::array({groups, Marker("Curve"), groups, single}))), 4);
  CourseExtras& ex = *w.Find("Extras")->GetComponent<CourseExtras>();
  // Row 0: two groups at x -1.5 and +1.5; row 2 (in the stretch): none; row 3: one group, kept.
  EXPECT_EQ(ex.groupsUsed(), 3);
  auto& g0 = *ex.neutralBombGroups[0];
  auto& g1 = *ex.neutralBombGroups[1];
  auto& g2 = *ex.neutralBombGroups[2];
  EXPECT_FLOAT_EQ(g0.transform().position().x, -1.5f);
  EXPECT_FLOAT_EQ(g1.transform().position().x, 1.5f);
  EXPECT_EQ(g0.bombCount, 2);
  EXPECT_EQ(g1.bombCount, 3);
  EXPECT_EQ(g2.bombCount, 4);
  EXPECT_FLOAT_EQ(g2.transform().position().x, 1.0f);
  EXPECT_EQ(g2.transform().parent(), &row(3).neutralBombPoint.get()[0]) << "kept on its row until released";
  // Only the single group of row 3 rides on its row; the two of row 0 are not in this list.
  EXPECT_EQ(ex.parentedGroups.size(), 1u);
}

TEST_F(CourseTest, ChoiceIsSavedOnlyWhenMovingOn) {
  // Both numbers are stored before loading because the choice is made from them then: run 14 with
  // cursor 12 gives course 12 and 13 as the next cursor.
  w->prefs().SetInt("rocketLevelNoPref", 14);
  w->prefs().SetInt("randomNoPref", 12);
  Load(Courses(14, 3), 3);
  CourseBuilder& m = Course(w);
  EXPECT_EQ(m.CourseIndex(), 12);
  EXPECT_FLOAT_EQ(m.course.maxPower, 112);
  EXPECT_EQ(m.cycleCursor, 13);
  EXPECT_EQ(w->prefs().GetInt("randomNoPref", 0), 12) << "a failed run replays the same course";
  m.SaveProgress();
  EXPECT_EQ(w->prefs().GetInt("rocketLevelNoPref", 0), 15);
  EXPECT_EQ(w->prefs().GetInt("randomNoPref", 0), 13);
}

TEST_F(CourseTest, SceneValueIsTheDefaultRocketLevel) {
  Json scene = CourseScene(Courses(14, 3), 3);
  // Nothing is stored under the run number's key here, so the scene's own value decides.
  scene["objects"][0]["components"][0]["runNumber"] = 2;
  LoadScene(w, scene);
  EXPECT_EQ(Course(w).CourseIndex(), 2);
}

// Each case breaks one rule and expects loading to fail with a message that names the file and the
// problem. The cycle starts at index 11, so 11 courses, 0 to 10, are one too few.
TEST(CourseData, SceneProblemsNameTheField) {
  struct Case {
    const char* what;
    Json levels;
    int rowObjects;
    const char* expect;
  } cases[] = {
      {"too few courses", Courses(11, 3), 3, "CourseBuilder.courses: the course cycle needs more than 11"},
      {"a course shorter than the pool", WithCourse(Design(Json::array({Row(), Row()}))), 3,
       "courses[0].rows: a course needs at least as many rows"},
      {"more gates than the row has",
       WithCourse(Design(Json::array({Json{{"slots", Json::array({Row()["slots"][0], Row()["slots"][0],
                                                                 Row()["slots"][0], Row()["slots"][0]})}},
                                      Row(), Row()}))),
       3, "courses[0].rows[0].slots: more ring positions"},
      {"an unknown operation",
       WithCourse(Design(Json::array({Row("times"), Row(), Row()}))), 3, "unknown value \"times\""},
      {"no power target", WithCourse(Json{{"rows", Json::array({Row(), Row(), Row()})}}), 3,
       "courses[0].maxPower: required field is missing"},
  };
  for (const Case& c : cases) {
    sg::test::TestWorld w;
    // Indented output spreads the JSON over many lines, as in a data file written by hand.
    auto r = w.Load(CourseScene(c.levels, c.rowObjects).dump(2), "course.json");
    ASSERT_FALSE(r) << c.what;
    EXPECT_THAT(r.error(), ::testing::HasSubstr(c.expect)) << c.what;
    EXPECT_THAT(r.error(), ::testing::HasSubstr("course.json:")) << c.what;
  }
}

}  // namespace
}  // namespace game::test
