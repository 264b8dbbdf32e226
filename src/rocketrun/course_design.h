// One designed rocket-run course: row spacing, power targets, background and its rows in
// order. Courses are designer data kept in data/courses/*.json; a course builder's "levels"
// field names them by file ("courses/course01.json") or holds a course inline. A malformed
// course fails the scene load at the course file's line.
#pragma once

#include <string>
#include <vector>

#include "platform/field_traits.h"
#include "rocketrun/row_design.h"

namespace game {

struct CourseDesign {
  static void Reflect(sg::TypeBuilder<CourseDesign>& r);

  float rowSpacing = 1;
  float minPower = 0;
  float maxPower = 0;
  int background = 0;
  bool endsAhead = false;
  std::vector<RowDesign> rows;
};

// Reads a course from its JSON object (a "comment" key is allowed at the top) and checks the
// rules the course builder relies on; problems go to ctx at their place.
void LoadCourse(CourseDesign& out, const sg::Json& j, sg::LoadContext& ctx);
// Reads a course file relative to the data folder; problems are reported as
// "<file>:<line>: <field>: <what>" through ctx at the referring field.
void LoadCourseFile(CourseDesign& out, const std::string& relativePath, sg::LoadContext& ctx);

}  // namespace game

template <>
struct sg::FieldTraits<game::CourseDesign> {
  static std::string Name() { return "CourseDesign"; }
  static void Load(game::CourseDesign& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) game::LoadCourseFile(v, j.get<std::string>(), ctx);
    else game::LoadCourse(v, j, ctx);
  }
  static Json Dump(const game::CourseDesign& v) { return DumpRecord(&v, TypeOf<game::CourseDesign>()); }
  static void Copy(game::CourseDesign& d, const game::CourseDesign& s, const CloneMap& m) {
    CopyRecord(&d, &s, TypeOf<game::CourseDesign>(), m);
  }
};
