// One designed rocket-run course: row spacing, power targets, background and its rows in
// order. Courses are designer data kept in data/courses/*.json; a course builder's "levels"
// field names them by file ("courses/course01.json") or holds a course inline. A malformed
// course fails the scene load at the course file's line.
#pragma once

#include <string>
#include <vector>

#include "platform/field_traits.h"
#include "rocketrun/ringsaction.h"

namespace game {

struct levelmanager {
  static void Reflect(sg::TypeBuilder<levelmanager>& r);

  float spawnDistance = 1;
  float minPower = 0;
  float maxPower = 0;
  int bgNo = 0;
  bool isFrontEnding = false;
  std::vector<ringsaction> rings;
};

// Reads a course from its JSON object (a "comment" key is allowed at the top) and checks the
// rules the course builder relies on; problems go to ctx at their place.
void LoadCourse(levelmanager& out, const sg::Json& j, sg::LoadContext& ctx);
// Reads a course file relative to the data folder; problems are reported as
// "<file>:<line>: <field>: <what>" through ctx at the referring field.
void LoadCourseFile(levelmanager& out, const std::string& relativePath, sg::LoadContext& ctx);

}  // namespace game

template <>
struct sg::FieldTraits<game::levelmanager> {
  static std::string Name() { return "levelmanager"; }
  static void Load(game::levelmanager& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) game::LoadCourseFile(v, j.get<std::string>(), ctx);
    else game::LoadCourse(v, j, ctx);
  }
  static Json Dump(const game::levelmanager& v) { return DumpRecord(&v, TypeOf<game::levelmanager>()); }
  static void Copy(game::levelmanager& d, const game::levelmanager& s, const CloneMap& m) {
    CopyRecord(&d, &s, TypeOf<game::levelmanager>(), m);
  }
};
