/*
 * Dresses one reusable row and reacts when the swarm passes it. ResetObs empties the row, then the
 * setters switch on gates, obstacles, bombs or a missile, and CheckCurveRings may hide the whole
 * row until a marker is passed. Entering a marker row queues the course turn and the reveal of
 * hidden rows, which are found through the rParents list of rM. The slot toggle is shared by all
 * rows of a world, while the marker and hidden flags belong to each row.
 */
#include "rocketrun/rings_parent.h"

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "rocketrun/extras_manager.h"
#include "rocketrun/newrocket_contrlr.h"
#include "rocketrun/obs.h"
#include "rocketrun/ringmanager.h"
#include "rocketrun/rings.h"
#include "rocketrun/rocket_obs.h"
#include "session/class_wide.h"

namespace game {

namespace {
// Holds the slot used last. Starting at 0, the first non-swaying obstacle row takes slot 1, the
// next slot 0, and so on.
struct RowSlotToggle {
  int ch = 0;
};
// The rows behind a direction marker are shown in the frame the course turns to its new
// direction (and they stand in their places): any later, the first of them is already level
// with the swarm when it appears.
constexpr float kRotateDelay = 1, kShowRowsDelay = kRotateDelay;
}  // namespace

int& ringsParent::ch(sg::World& world) { return ClassWide<RowSlotToggle>(world).ch; }

void ringsParent::Reflect(sg::TypeBuilder<ringsParent>& r) {
  r.Field("ringsC", &ringsParent::ringsC);
  r.Field("RingObs", &ringsParent::RingObs);
  r.Field("anim", &ringsParent::anim);
  r.Field("RocketObj", &ringsParent::RocketObj);
  r.Field("neutralBombPos", &ringsParent::neutralBombPos);
  r.Field("rM", &ringsParent::rM);
  r.Field("exM", &ringsParent::exM);
  r.Field("obsCount", &ringsParent::obsCount);
  r.Field("isCollected", &ringsParent::isCollected);
  r.Field("isSpawnedFirst", &ringsParent::isSpawnedFirst);
  r.Field("isCurved", &ringsParent::isCurved);
  r.Field("isBackNormal", &ringsParent::isBackNormal);
  r.Field("isCurveDisabled", &ringsParent::isCurveDisabled);
  r.Field("isnrmlDisabled", &ringsParent::isnrmlDisabled);
  r.Field("hasRocket", &ringsParent::hasRocket);
  r.Method("ResetObs", &ringsParent::ResetObs);
  r.Method("EnableAnim", &ringsParent::EnableAnim);
  r.Method("SetCurved", &ringsParent::SetCurved);
  r.Method("SetBackNormal", &ringsParent::SetBackNormal);
  r.Method("EnableRotate", &ringsParent::EnableRotate);
  r.Method("EnableCurveRings", &ringsParent::EnableCurveRings);
  r.Method("EnableNormalRings", &ringsParent::EnableNormalRings);
  r.Validate([](ringsParent& row, sg::Validator& v) {
    // Obstacle rows use slots 0 and 1.
    if (row.RingObs.size() < 2) v.Error("RingObs", "a row needs at least the two obstacle slots of obstacle rows");
    // A single obstacle replaces the gate with the same index, so each obstacle slot needs a gate
    // beside it.
    if (row.ringsC.size() < row.RingObs.size()) v.Error("ringsC", "a row needs a gate for every obstacle slot");
  });
}

void ringsParent::Awake() {
  // Row objects are children of their course builder; a row prefab cannot name it.
  if (!rM) rM = GetComponentInParent<ringmanager>();
}

void ringsParent::Show(bool on) { gameObject().SetActive(on); }

// Must run before a row is dressed again. The marker and hidden flags are not touched here; they
// are cleared where they are used up, in OnTriggerEnter and ShowHiddenRows.
void ringsParent::ResetObs() {
  if (anim) {
    anim->SetEnabled(false);
    anim->transform().SetLocalPosition(sg::Vector3::zero());
  }
  for (std::size_t i = 0; i < RingObs.size(); ++i) {
    if (i < ringsC.size() && ringsC[i]) ringsC[i]->ResetRing();
    if (RingObs[i]) RingObs[i]->gameObject().SetActive(false);
  }
  // Lets the next Player entry count as a new pass.
  isDone_ = false;
}

void ringsParent::EnableAnim() {
  if (!anim) return;
  anim->SetEnabled(true);
  // Two chances in five to sway the other way.
  if (world().random().Range(0, 5) > 2) anim->SetTrigger("rev");
}

void ringsParent::SetCount(int spawnCount, int, const ringsaction& rA) {
  // A lone gate is shown without looking at hasSingleObs; SetSingleObsCount hides it again if the
  // position holds an obstacle.
  if (spawnCount == 1) {
    if (!ringsC.empty() && ringsC[0]) ringsC[0]->gameObject().SetActive(true);
    return;
  }
  // With three positions and hasSingleObs on position 1, gates 0 and 2 are shown. A position
  // without an entry in rA.count counts as a plain gate.
  for (int i = 0; i < spawnCount && i < static_cast<int>(ringsC.size()); ++i)
    if (ringsC[i] && !(i < static_cast<int>(rA.count.size()) && rA.count[i].hasSingleObs))
      ringsC[i]->gameObject().SetActive(true);
}

void ringsParent::SetAction(int ringNo, int no, int value, int varValue, newrocketContrlr* rC, bool hasSingObs,
                            int ObsCount) {
  // An obstacle position uses only ObsCount; the operation and operand are ignored.
  if (hasSingObs) {
    SetSingleObsCount(ObsCount, ringNo);
    return;
  }
  if (ringNo >= 0 && ringNo < static_cast<int>(ringsC.size()) && ringsC[ringNo])
    ringsC[ringNo]->SetMethod(no, value, varValue, rC);
}

void ringsParent::SetSingleObsCount(int count, int childNo) {
  obsCount = count;
  if (childNo < 0) return;
  if (childNo < static_cast<int>(ringsC.size()) && ringsC[childNo]) ringsC[childNo]->gameObject().SetActive(false);
  if (childNo < static_cast<int>(RingObs.size()) && RingObs[childNo]) RingObs[childNo]->gameObject().SetActive(true);
}

void ringsParent::SetObsCount(int count, bool isAnim, bool isCurveLevel, int obsType, int bigObsNo) {
  obsCount = count;
  int& toggle = ch(world());
  // Consecutive non-swaying obstacle rows alternate between the two slots.
  int s = isAnim ? 0 : (toggle == 0 ? 1 : 0);
  // A swaying row stores 0 too, so the next non-swaying row takes slot 1.
  toggle = s;
  if (s >= static_cast<int>(RingObs.size()) || !RingObs[s]) return;
  obs& o = *RingObs[s];
  o.isCurveLevel = isCurveLevel;
  o.obsType = obsType;
  o.bigObsNo = bigObsNo;
  // Copied from this row, so SetBackNormal has to run before this call for the obstacle to see it.
  o.isBackNormal = isBackNormal;
  o.gameObject().SetActive(true);
}

void ringsParent::EnableRocket(bool isTrue, float rocketP) {
  if (!RocketObj) return;
  // Only x moves. This comes before any activation because the missile copies its launch point's
  // position when it is enabled.
  if (RocketObj->Parent) {
    sg::Transform& p = *RocketObj->Parent;
    sg::Vector3 at = p.position();
    p.SetPosition({rocketP, at.y, at.z});
  }
  if (isSpawnedFirst) {
    // The course builder launches this one when the run starts.
    if (rM) rM->startRocket = this;
    isSpawnedFirst = false;
    return;
  }
  if (!isTrue) {
    // Enabling the missile arms it, and it is released after its own moveDelay unless moveFront is
    // set.
    RocketObj->gameObject().SetActive(true);
  } else {
    // The missile stays off for now; ShowHiddenRows switches it on when this row is revealed, and
    // moveFront then makes it fly without the delay.
    hasRocket = true;
    RocketObj->moveFront = true;
  }
}

void ringsParent::CheckCurveRings(bool iscurvelvl, bool isBacktoNrml) {
  // Back-to-normal wins when both arguments are true. The flag set here decides which marker
  // reveals the row.
  if (isBacktoNrml) {
    isnrmlDisabled = true;
    Show(false);
  } else if (iscurvelvl) {
    isCurveDisabled = true;
    Show(false);
  }
}

void ringsParent::SetCurved() {
  isCurved = true;
  // Fan 0 here must match the number OnTriggerEnter passes to UnparentFan for a curve;
  // SetBackNormal pairs fan 1 in the same way.
  if (exM) exM->SetFanPos(transform().position() + kCurveFanOffset, &transform(), 0);
}

void ringsParent::SetBackNormal() {
  isBackNormal = true;
  if (exM) exM->SetFanPos(transform().position() + kBackFanOffset, &transform(), 1);
}

void ringsParent::SetNeutralBombs(int totalCount, const ringsaction& r, float xPos) {
  // The empty check also protects the neutralBomb[0] access below.
  if (!exM || r.neutralBomb.empty()) return;
  sg::Vector3 at = neutralBombPos ? neutralBombPos->position() : transform().position();
  const bool C = rM && rM->isCurveLevel, B = rM && rM->isBackNomral;
  // A single group is placed at the design's own x and is still allowed in a curve or
  // back-to-normal stretch, which is passed on as the last argument.
  if (totalCount == 1) {
    exM->SetNeutralBombs({xPos, at.y, at.z}, r.neutralBomb[0], neutralBombPos.get(), C || B);
    return;
  }
  // Several groups: none at all inside a curve or back-to-normal stretch.
  if (C || B) return;
  for (int i = 0; i < totalCount && i < static_cast<int>(r.neutralBomb.size()); ++i)
    exM->SetNeutralBombs({i == 0 ? kGroupLeftX : kGroupRightX, at.y, at.z}, r.neutralBomb[i], neutralBombPos.get(),
                         false);
}

void ringsParent::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player") || isDone_) return;
  // Further Player colliders entering the same row would otherwise call DisablePrevRing and queue
  // the turn again.
  isDone_ = true;
  if (rM) rM->DisablePrevRing();
  if (isCurved) {
    if (rM) rM->isCurveLevel = false;
    Invoke("EnableRotate", kRotateDelay);
    Invoke("EnableCurveRings", kShowRowsDelay);
    // Cleared at once because the row object is reused and must not act as a marker next time.
    isCurved = false;
    if (exM) exM->UnparentFan(0);
  }
  if (isBackNormal) {
    if (rM) rM->isBackNomral = false;
    Invoke("EnableRotate", kRotateDelay);
    Invoke("EnableNormalRings", kShowRowsDelay);
    isBackNormal = false;
    if (exM) exM->UnparentFan(1);
  }
}

void ringsParent::EnableRotate() {
  if (rM && rM->rC) rM->rC->RotateLevel();
}

void ringsParent::ShowHiddenRows(bool behindCurve) {
  if (!rM) return;
  for (auto& row : rM->rParents) {
    if (!row) continue;
    // A reference, so clearing it below changes the row's own flag. Rows waiting for the other
    // kind of marker are skipped and stay hidden.
    bool& hidden = behindCurve ? row->isCurveDisabled : row->isnrmlDisabled;
    if (!hidden) continue;
    hidden = false;
    row->Show(true);
    if (row->hasRocket) {
      // Shown with the row; it was marked to fly straight ahead at once.
      row->hasRocket = false;
      if (row->RocketObj) row->RocketObj->gameObject().SetActive(true);
    }
  }
}

void ringsParent::EnableCurveRings() {
  ShowHiddenRows(true);
  if (exM) {
    exM->UnparentNeutralBombs();
    exM->UnParentSecoundFan();
  }
}

void ringsParent::EnableNormalRings() {
  ShowHiddenRows(false);
  if (exM) exM->UnparentNeutralBombs();
}

SG_REGISTER_COMPONENT(ringsParent)

}  // namespace game
