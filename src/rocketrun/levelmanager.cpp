/*
 * Reads a course from JSON in two passes: the registered fields load first, then rules that span
 * fields or rows are checked. A course file is parsed under its own load context, whose errors are
 * then passed on to the caller's context.
 */
#include "rocketrun/levelmanager.h"

#include <fstream>
#include <sstream>

#include "platform/world.h"

namespace game {

void levelmanager::Reflect(sg::TypeBuilder<levelmanager>& r) {
  r.Field("spawnDistance", &levelmanager::spawnDistance);
  r.Field("minPower", &levelmanager::minPower).Min(0);
  r.Field("maxPower", &levelmanager::maxPower).Required();
  r.Field("bgNo", &levelmanager::bgNo).Min(0);
  r.Field("isFrontEnding", &levelmanager::isFrontEnding);
  r.Field("rings", &levelmanager::rings).Required();
}

namespace {

void CheckRow(const ringsaction& row, sg::LoadContext& ctx) {
  if (row.count.empty()) {
    sg::LoadScope s(ctx, "count");
    ctx.Error("a row needs at least one ring position");
  }
  if (row.hasneutralBombs && row.neutralBomb.empty()) {
    sg::LoadScope s(ctx, "neutralBomb");
    ctx.Error("a row with neutral bombs needs the rockets of at least one group");
  }
}

// Rules between fields that the course builder and the star computation rely on.
void CheckCourse(const levelmanager& l, sg::LoadContext& ctx) {
  // Negating the comparison also rejects NaN, which a plain "<= 0" test would let through.
  if (!(l.spawnDistance > 0)) {
    sg::LoadScope s(ctx, "spawnDistance");
    ctx.Error("rows need a positive spacing");
  }
  // Stars divide by maxPower and the reward by (maxPower - minPower).
  if (!(l.maxPower > l.minPower)) {
    sg::LoadScope s(ctx, "maxPower");
    ctx.Error("maxPower must be above minPower");
  }
  if (l.rings.empty()) {
    sg::LoadScope s(ctx, "rings");
    ctx.Error("a course needs rows");
  }
  // The scopes nest, so an error in the third row is placed under rings, index 2 and then the
  // field.
  sg::LoadScope s(ctx, "rings");
  for (std::size_t i = 0; i < l.rings.size(); ++i) {
    sg::LoadScope si(ctx, i);
    CheckRow(l.rings[i], ctx);
  }
}

}  // namespace

void LoadCourse(levelmanager& out, const sg::Json& j, sg::LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected a course object or the name of a course file");
  // The input is const, so the comment key is removed from a copy before the fields are matched.
  sg::Json fields = j;
  fields.erase("comment");
  std::size_t before = ctx.errors().size();
  sg::LoadRecord(&out, sg::TypeOf<levelmanager>(), fields, ctx);
  // The cross-field rules run only when the fields added no error. Otherwise a missing maxPower,
  // left at its default 0, would be reported a second time for not being above minPower.
  if (ctx.errors().size() == before) CheckCourse(out, ctx);
}

void LoadCourseFile(levelmanager& out, const std::string& relativePath, sg::LoadContext& ctx) {
  std::string path = ctx.world().dataDir() + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ctx.Error("cannot read course file \"" + relativePath + "\"");
  std::ostringstream text;
  text << in.rdbuf();
  sg::ParsedJson parsed;
  std::string err;
  if (!sg::ParseJsonWithLines(text.str(), relativePath, parsed, err)) return ctx.Error(err);
  // A context of its own ties errors to this file's name and line table instead of the referring
  // scene's.
  sg::LoadContext course(ctx.world(), relativePath, &parsed.lines);
  LoadCourse(out, parsed.doc, course);
  for (const std::string& e : course.errors()) ctx.Error(e);
}

SG_REGISTER_STRUCT(levelmanager)

}  // namespace game
