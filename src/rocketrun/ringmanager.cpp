/*
 * Builds a rocket course from a small pool of row objects. Start chooses the course and copies it
 * into l, and PlaceFirstBatch then puts out the first rows and the end zone. After that
 * DisablePrevRing, EnableNextRing and SpawnNextRing move the pool object whose turn it is further
 * on. Three counters must stay in step: spawnDis_ is the local y of the next row, ringenableCount_
 * the index of the next row design in l.rings, and currentRingCount the pool object to reuse.
 * SaveParts stores the progress that the next Start reads.
 */
#include "rocketrun/ringmanager.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/newrocket_contrlr.h"
#include "rocketrun/obs.h"
#include "rocketrun/rings_parent.h"
#include "rocketrun/rocket_obs.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"

namespace game {

void ringmanager::Reflect(sg::TypeBuilder<ringmanager>& r) {
  r.Field("levels", &ringmanager::levels).Required();
  r.Field("rParents", &ringmanager::rParents).Required();
  r.Field("EndPart", &ringmanager::EndPart);
  r.Field("BgParent", &ringmanager::BgParent);
  r.Field("BgPrefab", &ringmanager::BgPrefab);
  r.Field("partsParent", &ringmanager::partsParent);
  r.Field("rC", &ringmanager::rC);
  r.Field("gM", &ringmanager::gM);
  r.Field("UI", &ringmanager::UI);
  r.Field("rocketLevelNoPref", &ringmanager::rocketLevelNoPref).Min(0);
  // Run-time state, registered for dumps and for the session manager, which reads l.bgNo.
  r.Field("randomNoPref", &ringmanager::randomNoPref);
  r.Field("l", &ringmanager::l);
  r.Field("currentRingCount", &ringmanager::currentRingCount);
  r.Field("isCurveLevel", &ringmanager::isCurveLevel);
  r.Field("isBackNomral", &ringmanager::isBackNomral);
  r.Field("movingFront", &ringmanager::movingFront);
  r.Field("startRocket", &ringmanager::startRocket);
  r.Field("partNoPref", &ringmanager::partNoPref);
  r.Method("SpawnFirstRocket", &ringmanager::SpawnFirstRocket);
  r.Method("DisablePrevRing", &ringmanager::DisablePrevRing);
  // DisablePrevRing reaches this method by name through Invoke, so it has to stay registered under
  // the same name.
  r.Method("EnableNextRing", &ringmanager::EnableNextRing);
  r.Method("SpawnNextRing", &ringmanager::SpawnNextRing);
  r.Method("SaveParts", &ringmanager::SaveParts);
  r.Method("SetBG", &ringmanager::SetBG);
  r.Method("EnableBg", &ringmanager::EnableBg);
  r.Method("SetPowers", &ringmanager::SetPowers);

  r.Validate([](ringmanager& m, sg::Validator& v) {
    if (static_cast<int>(m.levels.size()) <= kFirstCycled)
      v.Error("levels", "the course cycle needs more than " + std::to_string(kFirstCycled) + " designed courses");
    // The first row object stands for the whole pool: its gate, slot and missile set-up is what
    // the designs are checked against.
    const ringsParent* row = m.rParents.empty() ? nullptr : m.rParents[0].get();
    if (!row) {
      v.Error("rParents", "the course needs its row objects");
      return;
    }
    for (std::size_t i = 0; i < m.rParents.size(); ++i)
      if (!m.rParents[i] || !m.rParents[i]->gameObject().transform().IsChildOf(m.transform()))
        v.Error("rParents[" + std::to_string(i) + "]", "row objects are children of the course builder");
    const int gates = static_cast<int>(row->ringsC.size());
    const int slots = static_cast<int>(row->RingObs.size());
    // Begins far above any real number of styles, so the minimum over the slots ends at the slot
    // with the fewest.
    int smallStyles = 1 << 30, bigStyles = 1 << 30;
    for (const auto& o : row->RingObs)
      if (o) {
        smallStyles = std::min(smallStyles, static_cast<int>(o->smallobsParent.size()));
        bigStyles = std::min(bigStyles, static_cast<int>(o->bigObsParent.size()));
      }
    const int backgrounds = m.BgParent ? m.BgParent->childCount() : 0;
    for (std::size_t li = 0; li < m.levels.size(); ++li) {
      const levelmanager& l = m.levels[li];
      std::string at = "levels[" + std::to_string(li) + "]";
      // With fewer designs than row objects, PlaceFirstBatch would leave part of the pool unused.
      if (l.rings.size() < m.rParents.size())
        v.Error(at + ".rings", "a course needs at least as many rows as there are row objects (" +
                                   std::to_string(m.rParents.size()) + ")");
      // The same number picks a child of BgParent and a child of partsParent, so it has to exist
      // in both.
      if (m.BgParent && (l.bgNo >= backgrounds || (m.partsParent && l.bgNo >= m.partsParent->childCount())))
        v.Error(at + ".bgNo", "no background " + std::to_string(l.bgNo));
      for (std::size_t ri = 0; ri < l.rings.size(); ++ri) {
        const ringsaction& rA = l.rings[ri];
        std::string rat = at + ".rings[" + std::to_string(ri) + "]";
        if (static_cast<int>(rA.count.size()) > gates)
          v.Error(rat + ".count", "more ring positions than a row object has gates (" + std::to_string(gates) + ")");
        if (rA.isObs && rA.obsType == ringsaction::obs::BigObs && rA.bigObsNo >= bigStyles)
          v.Error(rat + ".bigObsNo", "no big obstacle " + std::to_string(rA.bigObsNo));
        if (rA.isObs && smallStyles < 3)
          v.Error(rat + ".isObs", "obstacles need at least three small styles (levels 1-4, 5-8, 9-12)");
        for (std::size_t ei = 0; ei < rA.count.size(); ++ei) {
          const ringvalues& e = rA.count[ei];
          if (e.hasSingleObs && !rA.isObs && static_cast<int>(ei) >= slots)
            v.Error(rat + ".count[" + std::to_string(ei) + "].hasSingleObs", "no obstacle slot at this position");
          if (e.isRocket && !row->RocketObj)
            v.Error(rat + ".count[" + std::to_string(ei) + "].isRocket", "the row objects carry no missile");
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------

int ringmanager::ChooseLevel(int runNo, int a, int n, int& nextCursor) {
  nextCursor = a;
  // Without courses there is no index to play; Start checks for -1 and stops.
  if (n <= 0) return -1;
  if (runNo >= 0 && runNo < n) return runNo;
  // A saved cursor outside the cycle (a shorter course list than when it was saved) restarts it.
  if (a < kFirstCycled || a >= n) a = std::min(kFirstCycled, n - 1);
  nextCursor = a < n - 1 ? a + 1 : kFirstCycled;
  return a;
}

// Walks the designs and not the placed rows, so the end is known before most of the course is laid
// out. With a spacing of 10, three plain rows end at (-30, 0); if the first of three carries the
// curve marker, the end is at (-10, 30).
sg::Vector2 ringmanager::EndPosition(const levelmanager& course) {
  float d = 0, f = 0;
  bool ahead = false;
  const float s = course.spawnDistance;
  for (std::size_t i = 0; i < course.rings.size(); ++i) {
    if (ahead) f += s;
    else d -= s;
    // Returns before reading the marker, so a marker on the last row does not move the end.
    if (i + 1 == course.rings.size()) return {d, f};
    const auto marker = course.rings[i].levelType;
    if (marker == ringsaction::levelend::downLevel) {
      // A direction marker adds one more spacing on top of the row's own, this time in the new
      // direction.
      d -= s;
      ahead = false;
    } else if (marker == ringsaction::levelend::curveLevel) {
      ahead = true;
      f += s;
    }
  }
  // Reached only by a course without rows, whose end is the origin.
  return {d, f};
}

// ---------------------------------------------------------------------------------------------

void ringmanager::Start() {
  auto& prefs = world().prefs();
  rocketLevelNoPref = prefs.GetIntClamped(keys::rocketLevelNoPref, rocketLevelNoPref, 0, keys::kMostCount);
  int a = prefs.GetInt(keys::randomNoPref.name, keys::randomNoPref.def);
  randomNoPref = a;
  const int n = static_cast<int>(levels.size());
  int next = a;
  levelIndex_ = ChooseLevel(std::max(rocketLevelNoPref, 0), a, n, next);
  if (levelIndex_ < 0) return;
  // The cursor moves only once the run number is past the designed courses. The new value stays in
  // memory until SaveParts, so a run that never saves gets the same course next time.
  if (rocketLevelNoPref >= n) randomNoPref = next;
  // A copy, so changes to l during the run leave the designed list as it was. The sky, the power
  // targets and the row placement below all read it.
  l = levels[levelIndex_];
  partNoPref = prefs.GetInt(keys::BackgroundPartKey(l.bgNo), keys::backgroundPartDefault);
  if (gM) gM->SetSky(l.bgNo);
  StartCoroutine(PlaceFirstBatch());
  SetPowers();
}

// Reads its targets from l, so the course has to be chosen first.
void ringmanager::SetPowers() {
  if (gM) {
    gM->WinPowerNo = l.maxPower;
    gM->passPowerNo = l.minPower;
  }
  if (UI) {
    if (UI->LevelFiller) UI->LevelFiller->SetFillAmount(0);
    if (UI->starSlider) {
      UI->starSlider->SetMaxValue(l.maxPower);
      UI->starSlider->SetValue(0);
    }
  }
  if (rC && rC->levelIndiSlider) rC->levelIndiSlider->SetValue(static_cast<float>(rC->currentLevel));
}

// Runs as a coroutine with a short wait between rows, so the callers go on before the rows and the
// end zone are in place.
sg::Sequence ringmanager::PlaceFirstBatch() {
  const int rows = std::min(static_cast<int>(rParents.size()), static_cast<int>(l.rings.size()));
  for (int i = 0; i < rows; ++i) {
    if (i > 0) co_await sg::Wait(kFirstBatchStep);
    ringsParent* row = rParents[i].get();
    if (!row) continue;
    sg::Transform& t = row->transform();
    sg::Vector3 p = t.localPosition();
    // The distance is used first and advanced afterwards: with a spacing of 10 the first rows lie
    // at 0, -10 and -20.
    t.SetLocalPosition({p.x, spawnDis_, p.z});
    spawnDis_ -= l.spawnDistance;
    ++ringenableCount_;
    row->gameObject().SetActive(true);
    row->isSpawnedFirst = true;
    SetUpRow(*row, l.rings[i]);
    // Applied after the set-up, so the row carrying a marker is still built for the old direction
    // and only later rows see the new one. SpawnNextRing keeps the same order.
    ApplyMarker(*row, l.rings[i]);
  }
  sg::Vector2 end = EndPosition(l);
  EnableEnd(end.x, end.y);
}

// Fills one row object from its design. The direction flags are read once at the top and describe
// the course before this row's own marker takes effect.
void ringmanager::SetUpRow(ringsParent& row, const ringsaction& rA) {
  const bool C = isCurveLevel, B = isBackNomral;
  if (rA.hasneutralBombs) row.SetNeutralBombs(static_cast<int>(rA.neutralBomb.size()), rA, rA.neutralBombPos);
  for (std::size_t i = 0; i < rA.count.size(); ++i) {
    const ringvalues& e = rA.count[i];
    if (rA.isObs) {
      if (rA.isAnim) row.EnableAnim();
      // An obstacle row has a single obstacle setting, taken from the first entry; further entries
      // add no obstacle.
      if (i == 0)
        row.SetObsCount(e.obsCount, rA.isAnim, movingFront, static_cast<int>(rA.obsType), rA.bigObsNo);
    } else {
      if (rA.isAnim) row.EnableAnim();
      // Drawn before the animated case replaces it with 0, so both cases use up one random number
      // per entry.
      int order = world().random().Range(0, 2);
      if (rA.isAnim) order = 0;
      row.SetCount(static_cast<int>(rA.count.size()), order, rA);
      row.SetAction(static_cast<int>(i), static_cast<int>(e.Action), e.Value, static_cast<int>(e.variations),
                    rC.get(), e.hasSingleObs, e.obsCount);
      if (e.isRocket) row.EnableRocket(C || B, e.rocketPos);
    }
  }
  row.CheckCurveRings(C, B);
  if (rA.levelType == ringsaction::levelend::curveLevel) row.SetCurved();
  else if (rA.levelType == ringsaction::levelend::downLevel) row.SetBackNormal();
}

// Switches the direction for the rows that follow. The running distance starts over at one
// spacing, so with a spacing of 10 the next rows go to -10 and -20, however far the course had
// come. movingFront follows the latest marker, while the two flags stay set once raised.
void ringmanager::ApplyMarker(ringsParent&, const ringsaction& rA) {
  if (rA.levelType == ringsaction::levelend::curveLevel) {
    isCurveLevel = true;
    spawnDis_ = -l.spawnDistance;
    movingFront = true;
  } else if (rA.levelType == ringsaction::levelend::downLevel) {
    isBackNomral = true;
    spawnDis_ = -l.spawnDistance;
    movingFront = false;
  }
}

// Hides nothing itself; it only schedules EnableNextRing, which leaves the passed row in view for
// the length of the delay.
void ringmanager::DisablePrevRing() { Invoke("EnableNextRing", kNextRowDelay); }

void ringmanager::EnableNextRing() {
  const int pool = static_cast<int>(rParents.size());
  if (pool == 0) return;
  // The cursor is a scene value too; one outside the pool starts again at the first row.
  if (currentRingCount < 0 || currentRingCount >= pool) {
    sg::log::Warn("{}: ringmanager.currentRingCount {} is outside the {} rows; starting at row 0", gameObject().path(),
                  currentRingCount, pool);
    currentRingCount = 0;
  }
  // When the last design has been placed, passed rows are only switched off, one per call, and
  // none is placed again.
  if (ringenableCount_ >= static_cast<int>(l.rings.size())) {
    if (rParents[currentRingCount]) rParents[currentRingCount]->gameObject().SetActive(false);
    currentRingCount = (currentRingCount + 1) % pool;
    return;
  }
  SpawnNextRing(currentRingCount);
  // The pool is used in a ring: with 5 row objects, index 4 is followed by 0.
  currentRingCount = (currentRingCount + 1) % pool;
  if (!isCurveLevel && !isBackNomral && rParents[0]) rParents[0]->gameObject().SetActive(true);
}

void ringmanager::SpawnNextRing(int i) {
  if (i < 0 || i >= static_cast<int>(rParents.size()) || !rParents[i]) return;
  // Checked here as well as in EnableNextRing, because the method is public and l.rings is indexed
  // with this counter below.
  if (ringenableCount_ >= static_cast<int>(l.rings.size())) return;
  ringsParent& row = *rParents[i];
  // Switched off before the move and on again after it, so an active row's components go through
  // OnDisable and OnEnable at the new place; obstacle rings hide and lay out their parts in those
  // two.
  row.gameObject().SetActive(false);
  sg::Vector3 p = row.transform().localPosition();
  row.transform().SetLocalPosition({p.x, spawnDis_, p.z});
  spawnDis_ -= l.spawnDistance;
  // Must be read before the counter goes up, as the counter is the index of the design still to be
  // placed.
  const ringsaction& rA = l.rings[ringenableCount_];
  row.gameObject().SetActive(true);
  ++ringenableCount_;
  row.isSpawnedFirst = false;
  row.ResetObs();
  SetUpRow(row, rA);
  ApplyMarker(row, rA);
}

// Places the end zone and detaches it and the backgrounds from the course. The order matters:
// local coordinates are set while the end zone still has its parent, and the backgrounds are lined
// up with its world height afterwards.
void ringmanager::EnableEnd(float distance, float frontDis) {
  if (l.isFrontEnding) distance += kFrontEndingShift;
  sg::Transform* end = EndPart ? &EndPart->transform() : nullptr;
  if (end) {
    sg::Vector3 p = end->localPosition();
    end->SetLocalPosition({p.x, distance, p.z});
    EndPart->SetActive(true);
  }
  sg::Transform* bg = BgParent ? BgParent->GetChild(l.bgNo) : nullptr;
  if (bg) bg->gameObject().SetActive(true);
  if (BgParent) BgParent->SetParent(nullptr, true);
  if (end) {
    sg::Vector3 p = end->localPosition();
    // The forward distance goes in before the end zone is detached, since without the parent its
    // local position would no longer be measured from the course.
    end->SetLocalPosition({p.x, distance, frontDis});
    end->SetParent(nullptr, true);
    // The backgrounds are laid out from the end zone's height: their ground lies under the
    // end zone, below the whole course; at a fixed height it lay across the course and hid
    // the rows beyond it.
    if (BgParent) {
      sg::Vector3 b = BgParent->position();
      BgParent->SetPosition({b.x, end->position().y, b.z});
    }
  }
  if (l.isFrontEnding) {
    if (gM) gM->SetEndSky();
    if (bg && end)
      if (sg::Transform* first = bg->GetChild(0)) first->SetPosition(end->position());
  }
}

void ringmanager::SpawnFirstRocket() {
  if (!startRocket || !startRocket->RocketObj) return;
  // Set before the rocket is enabled, so the start missile's own move time is already in place by
  // then.
  startRocket->RocketObj->moveTime = rocketObs::kStartMissileTime;
  startRocket->EnableRocket(false, 0);
}

// Stores the run number and the course cursor, not any background part. Each call counts as one
// finished run, so calling it twice for the same run would skip a number.
void ringmanager::SaveParts() {
  auto& prefs = world().prefs();
  rocketLevelNoPref += 1;
  prefs.SetInt(keys::rocketLevelNoPref, rocketLevelNoPref);
  prefs.SetInt(keys::randomNoPref.name, randomNoPref);
}

// Gives 0 when there is no parts parent or no such background, so callers need not check for
// either.
int ringmanager::PartCount(int bg) const {
  if (!partsParent) return 0;
  sg::Transform* b = partsParent->GetChild(bg);
  return b ? b->childCount() : 0;
}

// Shows one part of a background. While the level number is below the number of courses it uses
// the course's own background and the saved part; beyond that it draws both at random.
void ringmanager::SetBG() {
  if (!BgParent) return;
  auto& rnd = world().random();
  int level = UI ? UI->levelNoPref : 0;
  int bg, part;
  for (int i = 0; i < BgParent->childCount(); ++i) BgParent->GetChild(i)->gameObject().SetActive(false);
  if (level < static_cast<int>(levels.size())) {
    // A saved part past the last one is replaced by a random one, counted from 1 so that part 0 is
    // not drawn.
    if (partNoPref >= PartCount(l.bgNo)) partNoPref = rnd.Range(1, PartCount(l.bgNo));
    bg = l.bgNo;
    part = partNoPref;
  } else {
    randomBgNo = rnd.Range(0, BgParent->childCount());
    // Drawn apart from the background above, so the part shown may belong to a different
    // background than the prefab.
    randomBgPartNo = rnd.Range(0, BgParent->childCount());
    if (randomBgNo < static_cast<int>(BgPrefab.size()) && BgPrefab[randomBgNo]) {
      CurrentBgObj = BgPrefab[randomBgNo];
      CurrentBgObj->SetActive(true);
    }
    // Counting starts at 2, which keeps the first two parts out of the random choice.
    randomPartNo = rnd.Range(2, PartCount(randomBgPartNo));
    bg = randomBgPartNo;
    part = randomPartNo;
  }
  sg::Transform* holder = partsParent ? partsParent->GetChild(bg) : nullptr;
  if (sg::Transform* p = holder ? holder->GetChild(part) : nullptr) {
    CurrentPart = &p->gameObject();
    CurrentPart->SetActive(true);
  }
}

// Lays the course out again from its start. The counters have to be back at zero before the
// coroutine begins, because PlaceFirstBatch goes on from whatever they hold. The background itself
// comes on at the end of that batch, in EnableEnd.
void ringmanager::EnableBg() {
  spawnDis_ = 0;
  ringenableCount_ = 0;
  currentRingCount = 0;
  StartCoroutine(PlaceFirstBatch());
}

SG_REGISTER_COMPONENT(ringmanager)

}  // namespace game
