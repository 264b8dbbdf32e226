// Rocket-run courses are untrusted: a course object read by the course loader is accepted
// whole or reported at its field, and an accepted course keeps the rules the builder relies on.
#include <cstdlib>

#include "fuzz_common.h"

#include "platform/load_context.h"
#include "rocketrun/course_design.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sg::World& world = sg::fuzz::ScratchWorld();
  sg::ParsedJson parsed;
  std::string err;
  if (!sg::ParseJsonWithLines(sg::fuzz::Text(data, size), "course.json", parsed, err)) return 0;
  sg::LoadContext ctx(world, "course.json", &parsed.lines);
  game::CourseDesign course;
  game::LoadCourse(course, parsed.doc, ctx);
  if (!ctx.hasErrors()) {
    // What the star computation and the row builder divide by and index with.
    if (!(course.maxPower > course.minPower) || !(course.rowSpacing > 0) || course.rows.empty()) std::abort();
    for (const auto& row : course.rows)
      if (row.slots.empty()) std::abort();
  }
  return 0;
}
