/*
 * Loads a course from inline JSON or from its own file and refuses one that breaks the rules
 * between fields. LoadCourseFile parses the file and passes the document to LoadCourse, which
 * fills the record and then runs CheckCourse over it and its rows. Problems are collected in the
 * load context, not thrown.
 */
#include "rocketrun/course_design.h"

#include <fstream>
#include <sstream>

#include "platform/world.h"

namespace game {

void CourseDesign::Reflect(sg::TypeBuilder<CourseDesign>& r) {
  r.Field("rowSpacing", &CourseDesign::rowSpacing);
  r.Field("minPower", &CourseDesign::minPower).Min(0);
  r.Field("maxPower", &CourseDesign::maxPower).Required();
  r.Field("background", &CourseDesign::background).Min(0);
  r.Field("endsAhead", &CourseDesign::endsAhead);
  r.Field("rows", &CourseDesign::rows).Required();
}

namespace {

// SetUpRow builds a row by looping over its slots, so a row without any would show neither gate
// nor obstacle.
void CheckRow(const RowDesign& row, sg::LoadContext& ctx) {
  if (row.slots.empty()) {
    sg::LoadScope s(ctx, "slots");
    ctx.Error("a row needs at least one ring position");
  }
  if (row.hasNeutralBombs && row.neutralBombGroups.empty()) {
    sg::LoadScope s(ctx, "neutralBombGroups");
    ctx.Error("a row with neutral bombs needs the rockets of at least one group");
  }
}

// Rules between fields that the course builder and the star computation rely on.
void CheckCourse(const CourseDesign& l, sg::LoadContext& ctx) {
  // Written as a negated comparison so that a NaN is refused too.
  if (!(l.rowSpacing > 0)) {
    sg::LoadScope s(ctx, "rowSpacing");
    ctx.Error("rows need a positive spacing");
  }
  // Stars divide by maxPower and the reward by (maxPower - minPower).
  if (!(l.maxPower > l.minPower)) {
    sg::LoadScope s(ctx, "maxPower");
    ctx.Error("maxPower must be above minPower");
  }
  if (l.rows.empty()) {
    sg::LoadScope s(ctx, "rows");
    ctx.Error("a course needs rows");
  }
  sg::LoadScope s(ctx, "rows");
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    sg::LoadScope si(ctx, i);
    CheckRow(l.rows[i], ctx);
  }
}

}  // namespace

void LoadCourse(CourseDesign& out, const sg::Json& j, sg::LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected a course object or the name of a course file");
  // Works on a copy because j is const, and drops the one key that has no field in the record.
  sg::Json fields = j;
  fields.erase("comment");
  // The context may already hold errors from elsewhere, so only an increase means this record
  // failed. CheckCourse is then skipped, as it would judge half-filled fields.
  std::size_t before = ctx.errors().size();
  sg::LoadRecord(&out, sg::TypeOf<CourseDesign>(), fields, ctx);
  if (ctx.errors().size() == before) CheckCourse(out, ctx);
}

void LoadCourseFile(CourseDesign& out, const std::string& relativePath, sg::LoadContext& ctx) {
  std::string path = ctx.world().dataDir() + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ctx.Error("cannot read course file \"" + relativePath + "\"");
  std::ostringstream text;
  text << in.rdbuf();
  sg::ParsedJson parsed;
  std::string err;
  if (!sg::ParseJsonWithLines(text.str(), relativePath, parsed, err)) return ctx.Error(err);
  // A context of its own ties errors to this file's name and line table instead of the referring
  // scene's; they are handed to the caller's context afterwards.
  sg::LoadContext course(ctx.world(), relativePath, &parsed.lines);
  LoadCourse(out, parsed.doc, course);
  for (const std::string& e : course.errors()) ctx.Error(e);
}

SG_REGISTER_STRUCT(CourseDesign)

}  // namespace game
