/*
 * Runs one reusable row of the course, from being set up to being passed. CourseBuilder resets a
 * row, fills it through the Show, SetUp and Place methods, and hides it if a direction marker
 * ahead is still to be passed. When the swarm enters the trigger, the row reports to the builder;
 * a marker row also schedules the turn and the reveal of the hidden rows. The hidden and
 * missileWaiting flags carry that state from set-up to reveal.
 */
#include "rocketrun/course_row.h"

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "rocketrun/course_extras.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/course_builder.h"
#include "rocketrun/ring_gate.h"
#include "rocketrun/enemy_missile.h"
#include "session/class_wide.h"

namespace game {

namespace {
struct RowSlotToggle {
  int ch = 0;
};
// The rows behind a direction marker are shown in the frame the course turns to its new
// direction (and they stand in their places): any later, the first of them is already level
// with the swarm when it appears.
constexpr float kRotateDelay = 1, kShowRowsDelay = kRotateDelay;
}  // namespace

// Shared by the rows of a world rather than kept per row, because the alternation runs from one
// row object to the next. It returns a reference so that ShowObstacle can update it.
int& CourseRow::ObstacleSlotToggle(sg::World& world) { return ClassWide<RowSlotToggle>(world).ch; }

void CourseRow::Reflect(sg::TypeBuilder<CourseRow>& r) {
  r.Field("gates", &CourseRow::gates);
  r.Field("obstacles", &CourseRow::obstacles);
  r.Field("swayAnimator", &CourseRow::swayAnimator);
  r.Field("missile", &CourseRow::missile);
  r.Field("neutralBombPoint", &CourseRow::neutralBombPoint);
  r.Field("courseBuilder", &CourseRow::courseBuilder);
  r.Field("extras", &CourseRow::extras);
  r.Field("obstacleParts", &CourseRow::obstacleParts);
  r.Field("gateTaken", &CourseRow::gateTaken);
  r.Field("inFirstBatch", &CourseRow::inFirstBatch);
  r.Field("isCurveMarker", &CourseRow::isCurveMarker);
  r.Field("isBackToNormalMarker", &CourseRow::isBackToNormalMarker);
  r.Field("hiddenBehindCurve", &CourseRow::hiddenBehindCurve);
  r.Field("hiddenBehindBackToNormal", &CourseRow::hiddenBehindBackToNormal);
  r.Field("missileWaiting", &CourseRow::missileWaiting);
  r.Method("ResetRow", &CourseRow::ResetRow);
  r.Method("StartSway", &CourseRow::StartSway);
  r.Method("MarkCurve", &CourseRow::MarkCurve);
  r.Method("MarkBackToNormal", &CourseRow::MarkBackToNormal);
  r.Method("TurnSwarm", &CourseRow::TurnSwarm);
  r.Method("ShowRowsAfterCurve", &CourseRow::ShowRowsAfterCurve);
  r.Method("ShowRowsAfterBackToNormal", &CourseRow::ShowRowsAfterBackToNormal);
  r.Validate([](CourseRow& row, sg::Validator& v) {
    // Obstacle rows use slots 0 and 1.
    if (row.obstacles.size() < 2) v.Error("obstacles", "a row needs at least the two obstacle slots of obstacle rows");
    if (row.gates.size() < row.obstacles.size()) v.Error("gates", "a row needs a gate for every obstacle slot");
  });
}

void CourseRow::Awake() {
  // Row objects are children of their course builder; a row prefab cannot name it.
  if (!courseBuilder) courseBuilder = GetComponentInParent<CourseBuilder>();
}

void CourseRow::Show(bool on) { gameObject().SetActive(on); }

// Has to run before a reused row is set up. The sway animator is stopped before its transform is
// zeroed, so a running sway cannot move it off centre again.
void CourseRow::ResetRow() {
  if (swayAnimator) {
    swayAnimator->SetEnabled(false);
    swayAnimator->transform().SetLocalPosition(sg::Vector3::zero());
  }
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    if (i < gates.size() && gates[i]) gates[i]->ResetGate();
    if (obstacles[i]) obstacles[i]->gameObject().SetActive(false);
  }
  // Lets the trigger count the swarm's next entry.
  isDone_ = false;
}

void CourseRow::StartSway() {
  if (!swayAnimator) return;
  swayAnimator->SetEnabled(true);
  // Two chances in five to sway the other way.
  if (world().random().Range(0, 5) > 2) swayAnimator->SetTrigger("rev");
}

void CourseRow::ShowGates(int gateCount, int, const RowDesign& design) {
  // A single gate is switched on even if its slot holds an obstacle; SetUpSlot runs afterwards and
  // switches it off again.
  if (gateCount == 1) {
    if (!gates.empty() && gates[0]) gates[0]->gameObject().SetActive(true);
    return;
  }
  for (int i = 0; i < gateCount && i < static_cast<int>(gates.size()); ++i)
    if (gates[i] && !(i < static_cast<int>(design.slots.size()) && design.slots[i].hasSingleObstacle))
      gates[i]->gameObject().SetActive(true);
}

void CourseRow::SetUpSlot(int slot, int gateOperation, int value, int gateTarget, SwarmController* swarmController,
                          bool hasSingleObstacle, int parts) {
  // An obstacle replaces the gate, so the gate's operation and value are not configured.
  if (hasSingleObstacle) {
    ShowSingleObstacle(parts, slot);
    return;
  }
  if (slot >= 0 && slot < static_cast<int>(gates.size()) && gates[slot])
    gates[slot]->Configure(gateOperation, value, gateTarget, swarmController);
}

// Swaps the gate of a slot for its obstacle. The parts are stored before the obstacle is switched
// on, so they are in place when it becomes active.
void CourseRow::ShowSingleObstacle(int parts, int slot) {
  obstacleParts = parts;
  if (slot < 0) return;
  if (slot < static_cast<int>(gates.size()) && gates[slot]) gates[slot]->gameObject().SetActive(false);
  if (slot < static_cast<int>(obstacles.size()) && obstacles[slot]) obstacles[slot]->gameObject().SetActive(true);
}

void CourseRow::ShowObstacle(int parts, bool sways, bool inCurve, int kind, int bigStyle) {
  obstacleParts = parts;
  int& toggle = ObstacleSlotToggle(world());
  // Consecutive non-swaying obstacle rows alternate between the two slots.
  int s = sways ? 0 : (toggle == 0 ? 1 : 0);
  toggle = s;
  if (s >= static_cast<int>(obstacles.size()) || !obstacles[s]) return;
  // The ring gets its settings before it is switched on, so it does not start with those of the
  // row's last use.
  ObstacleRing& o = *obstacles[s];
  o.inCurve = inCurve;
  o.kind = kind;
  o.bigStyle = bigStyle;
  o.inBackToNormal = isBackToNormalMarker;
  o.gameObject().SetActive(true);
}

// Ends in one of three ways: noted for the start of the run, switched on at once, or left waiting
// until ShowHiddenRows reveals the row. The launch point is moved first in all three.
void CourseRow::ArmMissile(bool inTurnStretch, float missileX) {
  if (!missile) return;
  if (missile->launchPoint) {
    sg::Transform& p = *missile->launchPoint;
    sg::Vector3 at = p.position();
    p.SetPosition({missileX, at.y, at.z});
  }
  if (inFirstBatch) {
    // The course builder launches this one when the run starts.
    if (courseBuilder) courseBuilder->startMissileRow = this;
    // Cleared so that the later call from LaunchStartMissile reaches the code that switches the
    // missile on.
    inFirstBatch = false;
    return;
  }
  if (!inTurnStretch) {
    missile->gameObject().SetActive(true);
  } else {
    missileWaiting = true;
    missile->fliesAhead = true;
  }
}

// Back-to-normal is tested first because both markers can be pending at once. A row laid behind
// both belongs to the later one and must stay hidden when the curve is passed. The back-to-normal
// marker row itself is set up before its flag is raised, so it appears with the curve.
void CourseRow::HideBehindMarker(bool inCurve, bool inBackToNormal) {
  if (inBackToNormal) {
    hiddenBehindBackToNormal = true;
    Show(false);
  } else if (inCurve) {
    hiddenBehindCurve = true;
    Show(false);
  }
}

void CourseRow::MarkCurve() {
  isCurveMarker = true;
  if (extras) extras->PlaceFan(transform().position() + kCurveFanOffset, &transform(), 0);
}

void CourseRow::MarkBackToNormal() {
  isBackToNormalMarker = true;
  if (extras) extras->PlaceFan(transform().position() + kBackFanOffset, &transform(), 1);
}

// A single group uses the designed x, and inside a turn stretch it is parented to the bomb point
// until the rows behind the marker are shown. Several groups use the fixed left and right x and
// are not parented.
void CourseRow::PlaceNeutralBombs(int groups, const RowDesign& design, float x) {
  if (!extras || design.neutralBombGroups.empty()) return;
  sg::Vector3 at = neutralBombPoint ? neutralBombPoint->position() : transform().position();
  const bool C = courseBuilder && courseBuilder->inCurve, B = courseBuilder && courseBuilder->inBackToNormal;
  if (groups == 1) {
    extras->PlaceNeutralBombs({x, at.y, at.z}, design.neutralBombGroups[0], neutralBombPoint.get(), C || B);
    return;
  }
  // Several groups: none at all inside a curve or back-to-normal stretch.
  if (C || B) return;
  for (int i = 0; i < groups && i < static_cast<int>(design.neutralBombGroups.size()); ++i)
    extras->PlaceNeutralBombs({i == 0 ? kGroupLeftX : kGroupRightX, at.y, at.z}, design.neutralBombGroups[i], neutralBombPoint.get(),
                         false);
}

void CourseRow::OnTriggerEnter(sg::Collider& other) {
  // Each tagged collider that enters calls this, so isDone_ makes a row count once per use.
  if (!other.CompareTag("Player") || isDone_) return;
  isDone_ = true;
  if (courseBuilder) courseBuilder->RowPassed();
  if (isCurveMarker) {
    // Cleared now, ahead of the delayed PlaceNextRow, so that the next row is not hidden behind a
    // marker already passed.
    if (courseBuilder) courseBuilder->inCurve = false;
    Invoke("TurnSwarm", kRotateDelay);
    Invoke("ShowRowsAfterCurve", kShowRowsDelay);
    isCurveMarker = false;
    // The fan is a child of this row, and without being released it would move or vanish with the
    // row object when that is reused.
    if (extras) extras->UnparentFan(0);
  }
  if (isBackToNormalMarker) {
    if (courseBuilder) courseBuilder->inBackToNormal = false;
    Invoke("TurnSwarm", kRotateDelay);
    Invoke("ShowRowsAfterBackToNormal", kShowRowsDelay);
    isBackToNormalMarker = false;
    if (extras) extras->UnparentFan(1);
  }
}

void CourseRow::TurnSwarm() {
  if (courseBuilder && courseBuilder->swarm) courseBuilder->swarm->TurnCourse();
}

// Goes over the builder's whole pool, since the marker row does not know which rows lie behind it.
// Each flag is cleared as its row is shown, so rows waiting for the other marker stay hidden.
void CourseRow::ShowHiddenRows(bool behindCurve) {
  if (!courseBuilder) return;
  for (auto& row : courseBuilder->rowObjects) {
    if (!row) continue;
    bool& hidden = behindCurve ? row->hiddenBehindCurve : row->hiddenBehindBackToNormal;
    if (!hidden) continue;
    hidden = false;
    row->Show(true);
    if (row->missileWaiting) {
      // Shown with the row; it was marked to fly straight ahead at once.
      row->missileWaiting = false;
      if (row->missile) row->missile->gameObject().SetActive(true);
    }
  }
}

// Bomb groups are released only once their rows are visible, so they no longer depend on row
// objects that will be reused. The second fan belongs to the back-to-normal marker and is detached
// and turned here, before that marker is reached.
void CourseRow::ShowRowsAfterCurve() {
  ShowHiddenRows(true);
  if (extras) {
    extras->UnparentNeutralBombs();
    extras->UnparentSecondFan();
  }
}

// The second fan needs no step here, because OnTriggerEnter already released it when the marker
// was passed.
void CourseRow::ShowRowsAfterBackToNormal() {
  ShowHiddenRows(false);
  if (extras) extras->UnparentNeutralBombs();
}

SG_REGISTER_COMPONENT(CourseRow)

}  // namespace game
