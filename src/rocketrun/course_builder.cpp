/*
 * Lays a rocket-run course out over a fixed pool of row objects. Start picks a course and copies
 * it into course, which the later steps read, then runs PlaceFirstBatch to fill the pool and place
 * the end. From there each row the swarm enters calls RowPassed, and after a delay the row object
 * at rowCursor gets the next row design. Both paths go through SetUpRow and then ApplyMarker, and
 * share nextRowY_, rowsPlaced_ and the inCurve and inBackToNormal flags. SaveProgress stores the
 * run number and cycle cursor that the next Start reads.
 */
#include "rocketrun/course_builder.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/course_row.h"
#include "rocketrun/enemy_missile.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game {

void CourseBuilder::Reflect(sg::TypeBuilder<CourseBuilder>& r) {
  r.Field("courses", &CourseBuilder::courses).Required();
  r.Field("rowObjects", &CourseBuilder::rowObjects).Required();
  r.Field("endZone", &CourseBuilder::endZone);
  r.Field("backgrounds", &CourseBuilder::backgrounds);
  r.Field("backgroundPrefabs", &CourseBuilder::backgroundPrefabs);
  r.Field("backgroundParts", &CourseBuilder::backgroundParts);
  r.Field("swarm", &CourseBuilder::swarm);
  r.Field("session", &CourseBuilder::session);
  r.Field("interface", &CourseBuilder::interface);
  r.Field("runNumber", &CourseBuilder::runNumber).Min(0);
  // Run-time state, registered for dumps and for the session, which reads course.background.
  r.Field("cycleCursor", &CourseBuilder::cycleCursor);
  r.Field("course", &CourseBuilder::course);
  r.Field("rowCursor", &CourseBuilder::rowCursor);
  r.Field("inCurve", &CourseBuilder::inCurve);
  r.Field("inBackToNormal", &CourseBuilder::inBackToNormal);
  r.Field("runsAhead", &CourseBuilder::runsAhead);
  r.Field("startMissileRow", &CourseBuilder::startMissileRow);
  r.Field("backgroundPart", &CourseBuilder::backgroundPart);
  r.Method("LaunchStartMissile", &CourseBuilder::LaunchStartMissile);
  r.Method("RowPassed", &CourseBuilder::RowPassed);
  r.Method("PlaceNextRow", &CourseBuilder::PlaceNextRow);
  r.Method("PlaceRow", &CourseBuilder::PlaceRow);
  r.Method("SaveProgress", &CourseBuilder::SaveProgress);
  r.Method("ShowBackground", &CourseBuilder::ShowBackground);
  r.Method("RebuildCourse", &CourseBuilder::RebuildCourse);
  r.Method("SetPowerTargets", &CourseBuilder::SetPowerTargets);

  r.Validate([](CourseBuilder& m, sg::Validator& v) {
    // ChooseCourse restarts its cycle at index 11, so that index has to exist: 11 courses have
    // indexes 0 to 10 and fail, 12 pass.
    if (static_cast<int>(m.courses.size()) <= kFirstCycled)
      v.Error("courses", "the course cycle needs more than " + std::to_string(kFirstCycled) + " designed courses");
    // Row object 0 speaks for the whole pool below: its gates, obstacle slots, styles and missile
    // are what the designs are checked against.
    const CourseRow* row = m.rowObjects.empty() ? nullptr : m.rowObjects[0].get();
    if (!row) {
      v.Error("rowObjects", "the course needs its row objects");
      return;
    }
    for (std::size_t i = 0; i < m.rowObjects.size(); ++i)
      if (!m.rowObjects[i] || !m.rowObjects[i]->gameObject().transform().IsChildOf(m.transform()))
        v.Error("rowObjects[" + std::to_string(i) + "]", "row objects are children of the course builder");
    const int gates = static_cast<int>(row->gates.size());
    const int slots = static_cast<int>(row->obstacles.size());
    // Starting this high lets min settle on the obstacle with the fewest styles, since
    // ShowObstacle may put a design into either slot 0 or slot 1. With no obstacles set, the
    // limits stay high and the style checks pass.
    int smallStyles = 1 << 30, bigStyles = 1 << 30;
    for (const auto& o : row->obstacles)
      if (o) {
        smallStyles = std::min(smallStyles, static_cast<int>(o->smallStyles.size()));
        bigStyles = std::min(bigStyles, static_cast<int>(o->bigStyles.size()));
      }
    const int backgrounds = m.backgrounds ? m.backgrounds->childCount() : 0;
    for (std::size_t li = 0; li < m.courses.size(); ++li) {
      const CourseDesign& l = m.courses[li];
      std::string at = "courses[" + std::to_string(li) + "]";
      // A course at least as long as the pool lets PlaceFirstBatch use every row object, so that
      // rowCursor 0 then points at the oldest row.
      if (l.rows.size() < m.rowObjects.size())
        v.Error(at + ".rows", "a course needs at least as many rows as there are row objects (" +
                                   std::to_string(m.rowObjects.size()) + ")");
      // The number indexes the children of both backgrounds and backgroundParts, so it has to fit
      // both. Only the upper end is tested, as CourseDesign registers a minimum of 0.
      if (m.backgrounds && (l.background >= backgrounds || (m.backgroundParts && l.background >= m.backgroundParts->childCount())))
        v.Error(at + ".background", "no background " + std::to_string(l.background));
      for (std::size_t ri = 0; ri < l.rows.size(); ++ri) {
        const RowDesign& design = l.rows[ri];
        std::string rowAt = at + ".rows[" + std::to_string(ri) + "]";
        if (static_cast<int>(design.slots.size()) > gates)
          v.Error(rowAt + ".slots", "more ring positions than a row object has gates (" + std::to_string(gates) + ")");
        if (design.isObstacleRow && design.obstacleKind == RowDesign::ObstacleKind::Big && design.bigObstacleStyle >= bigStyles)
          v.Error(rowAt + ".bigObstacleStyle", "no big obstacle " + std::to_string(design.bigObstacleStyle));
        if (design.isObstacleRow && smallStyles < 3)
          v.Error(rowAt + ".isObstacleRow", "obstacles need at least three small styles (levels 1-4, 5-8, 9-12)");
        for (std::size_t ei = 0; ei < design.slots.size(); ++ei) {
          const SlotDesign& e = design.slots[ei];
          // Obstacle rows are exempt because SetUpRow does not read hasSingleObstacle for them;
          // ShowObstacle picks the slot itself.
          if (e.hasSingleObstacle && !design.isObstacleRow && static_cast<int>(ei) >= slots)
            v.Error(rowAt + ".slots[" + std::to_string(ei) + "].hasSingleObstacle", "no obstacle slot at this position");
          if (e.hasMissile && !row->missile)
            v.Error(rowAt + ".slots[" + std::to_string(ei) + "].hasMissile", "the row objects carry no missile");
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------

int CourseBuilder::ChooseCourse(int run, int a, int n, int& nextCursor) {
  // A run number below n plays the course of the same index and leaves the cursor as it was.
  nextCursor = a;
  if (n <= 0) return -1;
  if (run >= 0 && run < n) return run;
  // A saved cursor outside the cycle (a shorter course list than when it was saved) restarts it.
  if (a < kFirstCycled || a >= n) a = std::min(kFirstCycled, n - 1);
  // With n = 14, cursor 12 plays course 12 and moves to 13, while cursor 13 plays course 13 and
  // wraps to 11. A stray 20 is first set to 11 and then moves to 12.
  nextCursor = a < n - 1 ? a + 1 : kFirstCycled;
  return a;
}

// Walks the designs without touching a row object; d runs down the course and f forward. With
// spacing 10 and five rows, the second a Curve and the fourth a BackToNormal, the result is {-40,
// 30}: each marker adds one extra step in the direction it turns to.
sg::Vector2 CourseBuilder::EndPosition(const CourseDesign& course) {
  float d = 0, f = 0;
  bool ahead = false;
  const float s = course.rowSpacing;
  for (std::size_t i = 0; i < course.rows.size(); ++i) {
    if (ahead) f += s;
    else d -= s;
    // The last row returns before its marker is looked at, so a marker there adds no extra step.
    if (i + 1 == course.rows.size()) return {d, f};
    const auto marker = course.rows[i].marker;
    if (marker == RowDesign::Marker::BackToNormal) {
      d -= s;
      ahead = false;
    } else if (marker == RowDesign::Marker::Curve) {
      ahead = true;
      f += s;
    }
  }
  return {d, f};
}

// ---------------------------------------------------------------------------------------------

void CourseBuilder::Start() {
  auto& prefs = world().prefs();
  runNumber = prefs.GetIntClamped(keys::rocketLevelNoPref, runNumber, 0, keys::kMostCount);
  int a = prefs.GetInt(keys::randomNoPref.name, keys::randomNoPref.def);
  cycleCursor = a;
  const int n = static_cast<int>(courses.size());
  int next = a;
  courseIndex_ = ChooseCourse(std::max(runNumber, 0), a, n, next);
  if (courseIndex_ < 0) return;
  // The cursor moves on only in memory here. Until SaveProgress writes it, a restarted run reads
  // the old value and picks the same course again.
  if (runNumber >= n) cycleCursor = next;
  // The background lookup, the coroutine and the power targets all read this copy, so it has to be
  // filled before them.
  course = courses[courseIndex_];
  backgroundPart = prefs.GetInt(keys::BackgroundPartKey(course.background), keys::backgroundPartDefault);
  if (session) session->SetSky(course.background);
  StartCoroutine(PlaceFirstBatch());
  SetPowerTargets();
}

// Session, interface and swarm are each optional, and a missing one is skipped.
void CourseBuilder::SetPowerTargets() {
  if (session) {
    session->winPower = course.maxPower;
    session->passPower = course.minPower;
  }
  if (interface) {
    if (interface->levelFill) interface->levelFill->SetFillAmount(0);
    if (interface->starSlider) {
      interface->starSlider->SetMaxValue(course.maxPower);
      interface->starSlider->SetValue(0);
    }
  }
  if (swarm && swarm->levelSlider) swarm->levelSlider->SetValue(static_cast<float>(swarm->rocketLevel));
}

sg::Sequence CourseBuilder::PlaceFirstBatch() {
  const int rows = std::min(static_cast<int>(rowObjects.size()), static_cast<int>(course.rows.size()));
  for (int i = 0; i < rows; ++i) {
    if (i > 0) co_await sg::Wait(kFirstBatchStep);
    CourseRow* row = rowObjects[i].get();
    if (!row) continue;
    sg::Transform& t = row->transform();
    sg::Vector3 p = t.localPosition();
    t.SetLocalPosition({p.x, nextRowY_, p.z});
    nextRowY_ -= course.rowSpacing;
    ++rowsPlaced_;
    row->gameObject().SetActive(true);
    // Set before SetUpRow because ArmMissile reads it there: in the first batch a missile is not
    // fired but noted as startMissileRow, for LaunchStartMissile to fire later.
    row->inFirstBatch = true;
    SetUpRow(*row, course.rows[i]);
    ApplyMarker(*row, course.rows[i]);
  }
  // The end is worked out from the designs alone, so it can be placed while most rows of a long
  // course have no row object yet.
  sg::Vector2 end = EndPosition(course);
  PlaceEnd(end.x, end.y);
}

// Turns one design into what the row object shows. The row must already stand in its place, as
// bombs and marker fans are put relative to its position. ApplyMarker must not have run yet, or a
// marker row would count as lying behind itself and be hidden.
void CourseBuilder::SetUpRow(CourseRow& row, const RowDesign& design) {
  const bool C = inCurve, B = inBackToNormal;
  if (design.hasNeutralBombs) row.PlaceNeutralBombs(static_cast<int>(design.neutralBombGroups.size()), design, design.neutralBombX);
  for (std::size_t i = 0; i < design.slots.size(); ++i) {
    const SlotDesign& e = design.slots[i];
    if (design.isObstacleRow) {
      if (design.sways) row.StartSway();
      // An obstacle row shows one ring whatever its slot count. Calling this for each slot would
      // flip the slot toggle every time and switch on both rings of a row that does not sway.
      if (i == 0)
        row.ShowObstacle(e.obstacleParts, design.sways, runsAhead, static_cast<int>(design.obstacleKind), design.bigObstacleStyle);
    } else {
      if (design.sways) row.StartSway();
      int order = world().random().Range(0, 2);
      if (design.sways) order = 0;
      // This runs once per slot and covers all the gates each time, so ShowGates has to pass over
      // obstacle slots. With an obstacle in slot 0 and a gate in slot 1, the second pass would
      // otherwise bring back the gate that SetUpSlot switched off in the first.
      row.ShowGates(static_cast<int>(design.slots.size()), order, design);
      row.SetUpSlot(static_cast<int>(i), static_cast<int>(e.operation), e.value, static_cast<int>(e.target),
                    swarm.get(), e.hasSingleObstacle, e.obstacleParts);
      if (e.hasMissile) row.ArmMissile(C || B, e.missileX);
    }
  }
  row.HideBehindMarker(C, B);
  if (design.marker == RowDesign::Marker::Curve) row.MarkCurve();
  else if (design.marker == RowDesign::Marker::BackToNormal) row.MarkBackToNormal();
}

// Heights start again behind a marker: with a spacing of 20 the next row goes to local y -20 and
// the one after it to -40. CourseRow clears inCurve or inBackToNormal once the marker is passed,
// while runsAhead holds until a marker of the other kind is laid.
void CourseBuilder::ApplyMarker(CourseRow&, const RowDesign& design) {
  if (design.marker == RowDesign::Marker::Curve) {
    inCurve = true;
    nextRowY_ = -course.rowSpacing;
    runsAhead = true;
  } else if (design.marker == RowDesign::Marker::BackToNormal) {
    inBackToNormal = true;
    nextRowY_ = -course.rowSpacing;
    runsAhead = false;
  }
}

// The delayed call goes by name, so the string has to match the one registered in Reflect.
void CourseBuilder::RowPassed() { Invoke("PlaceNextRow", kNextRowDelay); }

// Recycles the pool as a ring, oldest row first. With 4 row objects and 6 designed rows, the first
// batch fills objects 0 to 3, the next two calls put rows 4 and 5 on objects 0 and 1, and the
// third finds nothing left to place and hides object 2.
void CourseBuilder::PlaceNextRow() {
  const int pool = static_cast<int>(rowObjects.size());
  if (pool == 0) return;
  // The cursor is a scene value too; one outside the pool starts again at the first row.
  if (rowCursor < 0 || rowCursor >= pool) {
    sg::log::Warn("{}: CourseBuilder.rowCursor {} is outside the {} rows; starting at row 0", gameObject().path(),
                  rowCursor, pool);
    rowCursor = 0;
  }
  if (rowsPlaced_ >= static_cast<int>(course.rows.size())) {
    if (rowObjects[rowCursor]) rowObjects[rowCursor]->gameObject().SetActive(false);
    rowCursor = (rowCursor + 1) % pool;
    return;
  }
  PlaceRow(rowCursor);
  rowCursor = (rowCursor + 1) % pool;
  // Left out while a marker is still to be passed, since row object 0 may then be one of the rows
  // hidden behind it.
  if (!inCurve && !inBackToNormal && rowObjects[0]) rowObjects[0]->gameObject().SetActive(true);
}

// Reuses row object i for the design at rowsPlaced_. An index outside the pool, an unset object or
// a used-up course changes nothing, the counters included.
void CourseBuilder::PlaceRow(int i) {
  if (i < 0 || i >= static_cast<int>(rowObjects.size()) || !rowObjects[i]) return;
  if (rowsPlaced_ >= static_cast<int>(course.rows.size())) return;
  CourseRow& row = *rowObjects[i];
  row.gameObject().SetActive(false);
  sg::Vector3 p = row.transform().localPosition();
  row.transform().SetLocalPosition({p.x, nextRowY_, p.z});
  // Has to come before ApplyMarker, which overwrites nextRowY_; subtracting afterwards would put
  // the row behind a marker at twice the spacing.
  nextRowY_ -= course.rowSpacing;
  const RowDesign& design = course.rows[rowsPlaced_];
  row.gameObject().SetActive(true);
  ++rowsPlaced_;
  row.inFirstBatch = false;
  // Clears what the last use left, including isDone_, without which the swarm's next entry would
  // not count. Run after SetUpRow, it would switch off the obstacles just shown.
  row.ResetRow();
  SetUpRow(row, design);
  ApplyMarker(row, design);
}

// Takes the pair from EndPosition as local y and local z. For an end that lies ahead, a distance
// of -40 becomes -25.
void CourseBuilder::PlaceEnd(float distance, float frontDistance) {
  if (course.endsAhead) distance += kFrontEndingShift;
  sg::Transform* end = endZone ? &endZone->transform() : nullptr;
  if (end) {
    sg::Vector3 p = end->localPosition();
    end->SetLocalPosition({p.x, distance, p.z});
    endZone->SetActive(true);
  }
  sg::Transform* bg = backgrounds ? backgrounds->GetChild(course.background) : nullptr;
  if (bg) bg->gameObject().SetActive(true);
  // The backgrounds leave their parent before the end zone takes its forward z, so that shift
  // cannot carry them along.
  if (backgrounds) backgrounds->SetParent(nullptr, true);
  if (end) {
    sg::Vector3 p = end->localPosition();
    end->SetLocalPosition({p.x, distance, frontDistance});
    end->SetParent(nullptr, true);
    // The backgrounds are laid out from the end zone's height: their ground lies under the
    // end zone, below the whole course; at a fixed height it lay across the course and hid
    // the rows beyond it.
    if (backgrounds) {
      sg::Vector3 b = backgrounds->position();
      backgrounds->SetPosition({b.x, end->position().y, b.z});
    }
  }
  if (course.endsAhead) {
    if (session) session->SetEndSky();
    // Uses the end zone's final position, so it has to wait until the zone has been moved and
    // detached.
    if (bg && end)
      if (sg::Transform* first = bg->GetChild(0)) first->SetPosition(end->position());
  }
}

// ArmMissile cleared inFirstBatch when it noted this row, so this second call gets past that
// branch and switches the missile on. The flight time is set before that happens. If several
// first-batch rows carry a missile, the last one noted is launched.
void CourseBuilder::LaunchStartMissile() {
  if (!startMissileRow || !startMissileRow->missile) return;
  startMissileRow->missile->flightTime = EnemyMissile::kStartMissileTime;
  startMissileRow->ArmMissile(false, 0);
}

// Start has already moved cycleCursor on, so it is saved as it stands. With 14 courses, run 14 at
// cursor 11 plays course 11 and saves run 15 and cursor 12. Each call adds a run, so it belongs
// once at the end of a run.
void CourseBuilder::SaveProgress() {
  auto& prefs = world().prefs();
  runNumber += 1;
  prefs.SetInt(keys::rocketLevelNoPref, runNumber);
  prefs.SetInt(keys::randomNoPref.name, cycleCursor);
}

int CourseBuilder::PartCount(int bg) const {
  if (!backgroundParts) return 0;
  sg::Transform* b = backgroundParts->GetChild(bg);
  return b ? b->childCount() : 0;
}

void CourseBuilder::ShowBackground() {
  if (!backgrounds) return;
  auto& rnd = world().random();
  int level = interface ? interface->levelNumber : 0;
  int bg, part;
  for (int i = 0; i < backgrounds->childCount(); ++i) backgrounds->GetChild(i)->gameObject().SetActive(false);
  if (level < static_cast<int>(courses.size())) {
    // Range leaves out its upper bound, and part 0 is not drawn: with 5 parts a saved 3 is kept,
    // while a saved 7 is replaced by 1 to 4.
    if (backgroundPart >= PartCount(course.background)) backgroundPart = rnd.Range(1, PartCount(course.background));
    bg = course.background;
    part = backgroundPart;
  } else {
    // Past the designed courses the background prefab and the parts are drawn separately, so the
    // parts may belong to another background than the one shown.
    randomBackground = rnd.Range(0, backgrounds->childCount());
    randomPartBackground = rnd.Range(0, backgrounds->childCount());
    if (randomBackground < static_cast<int>(backgroundPrefabs.size()) && backgroundPrefabs[randomBackground]) {
      currentBackground = backgroundPrefabs[randomBackground];
      currentBackground->SetActive(true);
    }
    randomPart = rnd.Range(2, PartCount(randomPartBackground));
    bg = randomPartBackground;
    part = randomPart;
  }
  sg::Transform* holder = backgroundParts ? backgroundParts->GetChild(bg) : nullptr;
  if (sg::Transform* p = holder ? holder->GetChild(part) : nullptr) {
    currentPart = &p->gameObject();
    currentPart->SetActive(true);
  }
}

// Lays the same course again without picking a new one. PlaceFirstBatch carries on from nextRowY_
// and rowsPlaced_, so both must be zero before it starts, and rowCursor returns to the object it
// fills first.
void CourseBuilder::RebuildCourse() {
  nextRowY_ = 0;
  rowsPlaced_ = 0;
  rowCursor = 0;
  StartCoroutine(PlaceFirstBatch());
}

SG_REGISTER_COMPONENT(CourseBuilder)

}  // namespace game
