// Indices that come with the scene data are checked where they are used: an entry beyond its
// array is skipped or replaced with a logged line, never read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "common/test_world.h"
#include "platform/render_data.h"
#include "rocketrun/course_builder.h"

namespace sg::reliability {
namespace {

using Json = nlohmann::json;

// The row cursor of the course builder is a scene value. Once the course is laid out the rows
// are recycled by it, and a course of exactly as many rings as rows is laid out by its first
// batch, so the very first recycling reads the row the cursor names.
TEST(SceneIndexTest, ARowCursorOutsideTheRowsStartsAtTheFirstRow) {
  Json scene = Json::parse(std::ifstream(sg::test::DataDir() + "/scenes/rocket_run.json"));
  Json* set = nullptr;
  for (Json& o : scene["objects"])
    if (o.value("prefab", "") == "Course") set = &o["set"]["."];
  ASSERT_NE(set, nullptr);
  for (int cursor : {99, 6, -3}) {
    SCOPED_TRACE(cursor);
    (*set)["CourseBuilder.rowCursor"] = cursor;
    sg::test::TestWorld w;
    sg::InstallRenderData(*w);
    auto r = w.Load(scene.dump(), "rocket_run.json");
    ASSERT_TRUE(r) << r.error();
    w.Frames(1);
    game::CourseBuilder* m = w->FindObjectOfType<game::CourseBuilder>(true);
    ASSERT_NE(m, nullptr);
    const int rows = static_cast<int>(m->rowObjects.size());
    ASSERT_GT(rows, 0);
    // The course being laid out (the first designed one) cut to one ring per row.
    ASSERT_GE(m->course.rows.size(), static_cast<std::size_t>(rows));
    m->course.rows.resize(static_cast<std::size_t>(rows));
    w.Seconds(1.0f);  // the first batch
    for (int i = 0; i < 2 * rows; ++i) {
      m->PlaceNextRow();
      ASSERT_GE(m->rowCursor, 0) << "call " << i;
      ASSERT_LT(m->rowCursor, rows) << "call " << i;
    }
  }
}

}  // namespace
}  // namespace sg::reliability
