/*
 * Runs the end of a rocket run as a small state machine driven by Update. Entering the zone calls
 * StartEndDestroy, which picks the first target and works out each rocket's share of power. While
 * canShoot is set, SpawnRockets turns one rocket per frame into a missile, and SetBuildings moves
 * on to the next target when the current one is used up. Once the last rocket is gone or the row
 * is empty, stopRockets_ lets Brake slow the swarm, and gameOver_ keeps the end of the row from
 * being handled twice. Saved counters are read in Awake and written back by the Save methods.
 */
#include "finale/end_part.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "finale/explosion.h"
#include "finale/explosion_parent.h"
#include "economy/economy_manager.h"
#include "finale/partrocket.h"
#include "finale/parts_destroyer.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/line_renderer.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/newrocket_contrlr.h"
#include "services/audio_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"

namespace game {

namespace {

// Stays at INT_MAX, because adding one there would be signed overflow, which is undefined in C++.
int SatInc(int v) { return v == INT_MAX ? v : v + 1; }

// False for an array with no entries, so a list that must not be empty needs its own check.
template <typename T>
bool AnyEmpty(const std::vector<sg::Ref<T>>& v) {
  return std::any_of(v.begin(), v.end(), [](const sg::Ref<T>& r) { return !r; });
}

}  // namespace

void endPart::Reflect(sg::TypeBuilder<endPart>& r) {
  r.Field("rC", &endPart::rC);
  r.Field("gM", &endPart::gM);
  r.Field("eM", &endPart::eM);
  r.Field("cB", &endPart::cB);
  r.Field("endBuildings", &endPart::endBuildings).Required();
  r.Field("PartsParent", &endPart::PartsParent).Required();
  r.Field("randomColor", &endPart::randomColor).Required();
  r.Field("smokeParticle", &endPart::smokeParticle);
  r.Field("highScoreObj", &endPart::highScoreObj);
  r.Field("pRocket", &endPart::pRocket);
  r.Field("missileTemplate", &endPart::missileTemplate).Required();
  r.Field("RocketTrails", &endPart::RocketTrails).Required();
  r.Field("points", &endPart::points);
  r.Field("trajectoryHeight", &endPart::trajectoryHeight);
  r.Field("trajectoryWidth", &endPart::trajectoryWidth);
  r.Field("endBigCam", &endPart::endBigCam);
  r.Field("bossCam", &endPart::bossCam);
  r.Field("Winemojies", &endPart::Winemojies);
  r.Field("Failemojies", &endPart::Failemojies);
  r.Field("bossNames", &endPart::bossNames);
  // Read back from saved progress on creation; registered so that the interface and the
  // state dump can read them.
  r.Field("currentBossName", &endPart::currentBossName);
  r.Field("jackpotBossNopref", &endPart::jackpotBossNopref);
  r.Field("jackpotbossHealthMultiPref", &endPart::jackpotbossHealthMultiPref);
  r.Field("HighscoreBoardNoPref", &endPart::HighscoreBoardNoPref);

  r.Method("StartEndDestroy", &endPart::StartEndDestroy);
  r.Method("StartShoot", &endPart::StartShoot);
  r.Method("ChangeEndCam", &endPart::ChangeEndCam);
  r.Method("SaveHighSCore", &endPart::SaveHighSCore);
  r.Method("SaveBoss", &endPart::SaveBoss);
  r.Method("SetHighScore", &endPart::SetHighScore);
  // ChangeEndCam schedules this method by the same string, so the two names must stay equal.
  r.Method("SwitchBossCam", &endPart::SwitchBossCam);

  // The end sequence indexes these without wrapping, so the scene must size them.
  r.Validate([](endPart& e, sg::Validator& v) {
    if (static_cast<int>(e.points.size()) < kPathPoints)
      v.Error("points", "a missile path needs " + std::to_string(kPathPoints) + " points, the array has " +
                            std::to_string(e.points.size()));
    if (e.endBuildings.empty()) v.Error("endBuildings", "the row needs at least one target building");
    if (AnyEmpty(e.endBuildings)) v.Error("endBuildings", "every entry must name a building");
    if (AnyEmpty(e.pRocket)) v.Error("pRocket", "every entry must name a missile");
    if (e.PartsParent) {
      // One colour per child of the row, because SetRandomColor hands them out in order and does
      // not start over.
      int row = e.PartsParent->childCount();
      if (static_cast<int>(e.randomColor.size()) < row)
        v.Error("randomColor", "needs one colour for each of the " + std::to_string(row) + " buildings, has " +
                                   std::to_string(e.randomColor.size()));
    }
    if (AnyEmpty(e.RocketTrails)) v.Error("RocketTrails", "every entry must name a trail");
    // This is 0 without rC or an upgrade list; the trails can then only be checked for being there
    // at all.
    const int models = e.RocketModels();
    if (models > 0) {
      if (static_cast<int>(e.RocketTrails.size()) < models)
        v.Error("RocketTrails", "needs one trail for each of the " + std::to_string(models) + " rocket models, has " +
                                    std::to_string(e.RocketTrails.size()));
      for (auto& m : e.pRocket)
        if (m && m->eP)
          for (auto& x : m->eP->Effect)
            if (x && !x->Covers(models)) {
              v.Error("pRocket", "the blast pool " + x->gameObject().path() + " needs an effect and a clip for each of the " +
                                     std::to_string(models) + " rocket models");
              return;
            }
    } else if (e.RocketTrails.empty()) {
      v.Error("RocketTrails", "needs one trail for each rocket model");
    }
    bool anyBoss = std::any_of(e.endBuildings.begin(), e.endBuildings.end(),
                               [](const sg::Ref<partsDestroyer>& b) { return b && b->isBoss; });
    if (anyBoss && e.bossNames.empty()) v.Error("bossNames", "the row has a jackpot boss but no boss names");
  });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle.

void endPart::Awake() {
  // Counters from an older or damaged save never index below the tables.
  const sg::Prefs& prefs = world().prefs();
  jackpotBossNopref = prefs.GetIntClamped(keys::jackpotBossNopref.name, keys::jackpotBossNopref.def, 0, INT_MAX);
  jackpotbossHealthMultiPref = prefs.GetIntClamped(keys::jackpotbossHealthMultiPref.name,
                                                   keys::jackpotbossHealthMultiPref.def, 0, INT_MAX);
  // The lower limit is -1 rather than 0: -1 means that no building has been recorded, while 0 is
  // the first building of the row.
  HighscoreBoardNoPref =
      prefs.GetIntClamped(keys::HighscoreBoardNoPref.name, keys::HighscoreBoardNoPref.def, -1, INT_MAX);
  if (!bossNames.empty())
    currentBossName = bossNames[BossNameIndex(jackpotbossHealthMultiPref, static_cast<int>(bossNames.size()))];
}

void endPart::OnTriggerEnter(sg::Collider& other) {
  // The swarm passes the end zone's volume once; a second entry must not switch cameras again.
  if (!other.gameObject().CompareTag("Player") || entered_) return;
  entered_ = true;
  StartEndDestroy();
  StartCoroutine(EnableEndParts());
}

void endPart::Update() {
  // Firing comes before braking, so the frame that sends the last rocket also begins to slow the
  // swarm.
  if (canShoot) SpawnRockets();
  if (stopRockets_) Brake();
}

// With 5 names, count 4 gives 4, count 5 gives 0 and count 7 gives 2. Negative counts give 0. With
// no names the result is also 0, which is not a valid index, so the caller must check for an empty
// list first.
int endPart::BossNameIndex(int killCount, int names) {
  if (names <= 0) return 0;
  int i = std::max(killCount, 0);
  return i > names - 1 ? i % names : i;
}

int endPart::RocketModel() const { return gM ? gM->rocketNoPref : 0; }

// The upgrade list counts as one longer than the number of models; an empty list gives 0 instead
// of -1.
int endPart::RocketModels() const {
  return rC ? std::max(static_cast<int>(rC->upgradeValList.size()) - 1, 0) : 0;
}

// The link held by gM comes first, then the shared instance. Both can be missing, so callers test
// the result.
IngameUI* endPart::Ui() const {
  if (gM && gM->UI) return gM->UI.get();
  return IngameUI::Instance.get();
}

// ---------------------------------------------------------------------------------------------
// The hand-over.

void endPart::StartEndDestroy() {
  if (EconomyManager* economy = eM.get())
    economy->SetReward(static_cast<float>(rC ? rC->currentPowerNo : 0), false);
  // true keeps the whole row and only selects its first building; false would drop the current
  // target first.
  SetBuildings(true);
  if (gM) gM->ChangeCam();
  if (cB) cB->defaultBlend = kEndBlend;
  if (rC) rC->RotateBombEnd();
  // The share must be known before the first shot. After this it is worked out again only when a
  // target is finished, not after each rocket.
  CalculateRocketPower();
  if (IngameUI* ui = Ui())
    if (ui->gameplayPanel) ui->gameplayPanel->SetActive(false);
  if (rC) {
    rC->isEndPart = true;
    rC->SetLevelSlider(static_cast<float>(rC->powerLevel));
  }
  if (gM) gM->SetEndSky();
  SetHighScore();
  if (AudioManager::instance) AudioManager::instance->Play("bombdrop");
}

sg::Sequence endPart::EnableEndParts() {
  // Building i appears about 0.5 + 0.1 * i seconds after entry, so the third one comes at roughly
  // 0.7 seconds.
  co_await sg::Wait(kRevealDelay);
  if (!PartsParent) co_return;
  for (int i = 0; i < PartsParent->childCount(); ++i) {
    if (!PartsParent) co_return;
    if (sg::Transform* b = PartsParent->GetChild(i)) b->gameObject().SetActive(true);
    co_await sg::Wait(kRevealStep);
  }
}

void endPart::StartShoot() { canShoot = true; }

// Despite the name, the colours come in array order, one per call. Past the end the result is
// white, with one warning, and colorNo still counts on so that it tells how many were asked for.
sg::Color endPart::SetRandomColor() {
  if (colorNo >= 0 && colorNo < static_cast<int>(randomColor.size())) return randomColor[colorNo++];
  if (!warnedColors_) {
    warnedColors_ = true;
    sg::log::Warn("{}: no colour left for building {} ({} colours)", gameObject().path(), colorNo, randomColor.size());
  }
  ++colorNo;
  return sg::Color::white();
}

void endPart::PlaySmokePart(sg::Vector3 Pos) {
  if (!smokeParticle) return;
  smokeParticle->transform().SetPosition(Pos);
  smokeParticle->Play();
}

// ---------------------------------------------------------------------------------------------
// Aiming and firing.

void endPart::CalculateRocketPower() {
  // With no rockets left the old share stays, which also avoids a division by zero. The division
  // drops the remainder: power 100 over 7 rockets gives 14 each, and the 2 left over go with the
  // last rocket.
  if (!rC || rC->activeRocketList.empty()) return;
  // A swarm whose level fell to zero or below carries no power; a negative share would heal.
  rocketPower = std::max(rC->powerLevel / static_cast<int>(rC->activeRocketList.size()), 0);
}

// Chooses the next target, after dropping the current one unless isStart is set. Firing is
// switched off here and comes back through StartShoot, through the swarm having already entered
// the new target, or through Brake.
void endPart::SetBuildings(bool isStart) {
  if (!isStart && !endBuildings.empty()) {
    auto it = std::find(endBuildings.begin(), endBuildings.end(), currentBuilding);
    if (it != endBuildings.end()) endBuildings.erase(it);
  }
  // Destroyed buildings leave empty references behind; removing them makes front() below a live
  // building.
  std::erase_if(endBuildings, [](const sg::Ref<partsDestroyer>& b) { return !b; });
  canShoot = false;
  if (!endBuildings.empty()) {
    currentBuilding = endBuildings.front();
    if (currentBuilding->healthBarUI) currentBuilding->healthBarUI->SetActive(true);
    // The swarm may already be inside the next building's volume (it flew on while firing);
    // that entry will not come again, so firing goes on at once.
    if (currentBuilding->swarmEntered()) canShoot = true;
  } else if (!gameOver_) {
    gameOver_ = true;
    EndSwarmOnRow();
    RowExhausted();
  }
}

void endPart::EndSwarmOnRow() {
  if (!rC) return;
  rC->currentLevel = 0;
  rC->DisplayLevelText(1);
}

void endPart::RowExhausted() {
  // The row is down but the swarm still has rockets. The missile fired last decides the level
  // when it lands, as a last missile would; the swarm is braked like after its last rocket.
  if (!rC || rC->activeRocketList.empty()) return;
  // A missile still in flight can carry the decision to its landing. If it has already landed,
  // nothing more will arrive, so the outcome is asked for directly after a delay.
  if (partrocket* m = lastFired_.get(); m && m->canmove) {
    m->isLast = true;
  } else if (gM) {
    gM->CheckWin(kRowExhaustedDelay, false);
  }
  stopRockets_ = true;
  // Brake counts down from this copy; if it were left at 0, the swarm would stop dead instead of
  // slowing.
  rocketSpeed_ = rC->moveSpeed;
}

// Looks only at the missile under the cursor, not for a free one elsewhere. If that one is flying,
// a copy of the template joins the end of the pool: with 3 missiles and the cursor at 1, the copy
// gets index 3, and ShootMissile then moves the cursor to 2. Null means that no missile could be
// made, and the rocket stays in the swarm for another try.
partrocket* endPart::NextMissile() {
  partrocket* m = nullptr;
  if (pRocketCount_ >= 0 && pRocketCount_ < static_cast<int>(pRocket.size())) m = pRocket[pRocketCount_].get();
  if (m && !m->canmove) return m;
  if (!missileTemplate) return nullptr;
  sg::GameObject* go = world().Instantiate(missileTemplate->gameObject());
  partrocket* made = go ? go->GetComponent<partrocket>() : nullptr;
  if (!made) return nullptr;
  // A grown missile flies like the pool at its current stage.
  if (partrocket* first = pRocket.empty() ? nullptr : pRocket.front().get()) {
    if (!made->eP) made->eP = first->eP;
    made->moveSpeed = first->moveSpeed;
    go->transform().SetLocalScale(first->transform().localScale());
  }
  if (!made->gM) made->gM = gM;
  pRocket.emplace_back(made);
  go->SetActive(true);
  return made;
}

void endPart::SpawnRockets() {
  if (!rC) return;
  auto& rockets = rC->activeRocketList;
  while (!rockets.empty() && !rockets.front()) rockets.erase(rockets.begin());
  // Rockets or targets have run out. Without targets, RowExhausted must also settle the level for
  // the rockets that remain.
  if (rockets.empty() || endBuildings.empty()) {
    if (!gameOver_) {
      canShoot = false;
      gameOver_ = true;
      EndSwarmOnRow();
      if (endBuildings.empty()) RowExhausted();
    }
    return;
  }
  // A target not yet revealed has no health yet.
  if (!currentBuilding || !currentBuilding->startedUp()) return;

  partrocket* m = NextMissile();
  if (!m) return;
  sg::GameObject& rocket = *rockets.front();
  // The missile starts from the shown model, the child of the rocket's first child at the model
  // number, or from the rocket itself if there is none.
  sg::Transform* model = &rocket.transform();
  if (sg::Transform* models = rocket.transform().GetChild(0))
    if (sg::Transform* shown = models->GetChild(RocketModel())) model = shown;

  // Read before the shot, because ShootMissile lowers the target's health and the swarm must be
  // charged for what was there before.
  const int h = currentBuilding->totalHealth;
  // The target needs less than one full share, so the swarm pays only the health left. With 5
  // rockets, power 50 and health 4, one rocket leaves and 4 is charged; the other 46 over 4
  // rockets makes the new share 11.
  if (h < rocketPower) {
    if (currentBuilding->isHit) {
      // The missile that left less than one share already carries the building's end.
      rC->ReducePower(h);
      canShoot = false;
      // Must follow ReducePower and the removal of the rocket, as the new share depends on both,
      // and come before the next target can be fired at.
      CalculateRocketPower();
      SetBuildings(false);
      return;
    }
    ShootMissile(*m, rocket, *model);
    if (!rockets.empty()) {
      rC->ReducePower(h);
      canShoot = false;
      CalculateRocketPower();
      SetBuildings(false);
      return;
    }
  } else {
    ShootMissile(*m, rocket, *model);
    if (!rockets.empty()) {
      rC->ReducePower(rocketPower);
      return;
    }
  }
  // The last rocket takes all that is left with it, and its arrival decides the level.
  rC->ReducePower(rC->powerLevel);
  stopRockets_ = true;
  rocketSpeed_ = rC->moveSpeed;
  // Set after ShootMissile, which clears isLast on each shot.
  m->isLast = true;
}

// Needs rC and currentBuilding to be set, which SpawnRockets has checked. Besides launching the
// missile it takes the rocket out of the swarm's list, so the caller can tell from the list
// whether that was the last one.
void endPart::ShootMissile(partrocket& m, sg::GameObject& rocket, sg::Transform& model) {
  partsDestroyer& target = *currentBuilding;
  sg::Vector3 at = target.RandomPos();
  // Fills points, which MoveRocket is given below, so it has to run first.
  Trajectory(model.position(), at);
  if (!m.isFirst) {
    int k = RocketModel();
    if (k >= 0 && k < static_cast<int>(RocketTrails.size()) && RocketTrails[k]) {
      sg::GameObject* trail = world().Instantiate(*RocketTrails[k], &model);
      trail->transform().SetLocalPosition(sg::Vector3::zero());
      trail->SetActive(true);
      // The trail starts at the rocket, not where the template stood.
      if (auto* tr = trail->GetComponent<sg::TrailRenderer>()) tr->Clear();
    }
  }
  m.gameObject().SetActive(true);
  m.MoveRocket(points, &model, &target);
  target.ReduceHealth(rocketPower);
  // Tested after the damage: with a share of 10, a target left with 5 marks this missile as the
  // one that brings it down, while one left with 15 does not.
  m.idestroy = target.totalHealth < rocketPower;
  m.isLast = false;
  lastFired_ = &m;
  // Uses the pool's present size, which NextMissile may just have raised.
  pRocketCount_ = pRocket.empty() ? 0 : (pRocketCount_ + 1) % static_cast<int>(pRocket.size());
  auto& rockets = rC->activeRocketList;
  auto it = std::find(rockets.begin(), rockets.end(), &rocket);
  if (it != rockets.end()) rockets.erase(it);
}

// A straight line with a sine bow added to x and y, while z stays linear. The bow is zero at S and
// full halfway: with x from 0 to 10 and width 2, point 10 of 20 lies at 5 + 2 = 7. The last point
// has t = 0.95, so the path ends a little before E. The size of out sets the number of points.
void endPart::BowedPath(sg::Vector3 S, sg::Vector3 E, float width, float height, std::vector<sg::Vector3>& out) {
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    float b = std::sin(sg::Mathf::PI * t);
    out[i] = {S.x + (E.x - S.x) * t + width * b, S.y + (E.y - S.y) * t + height * b, S.z + (E.z - S.z) * t};
  }
}

void endPart::Trajectory(sg::Vector3 S, sg::Vector3 E) {
  sg::Random& rnd = world().random();
  // Sides alternate from shot to shot. With the default widths the first shot draws between 1 and
  // 3 and the second between 1 and -3.
  if (isRight_) {
    isRight_ = false;
    width_ = rnd.Range(1.0f, trajectoryWidth.x);
  } else {
    isRight_ = true;
    width_ = rnd.Range(1.0f, trajectoryWidth.y);
  }
  height_ = rnd.Range(trajectoryHeight.x, trajectoryHeight.y);
  // Only the first points make the path; longer scene arrays keep their tail.
  std::vector<sg::Vector3> path(kPathPoints);
  BowedPath(S, E, width_, height_, path);
  // Grows a short array but does not shrink a long one, so the copy below has room.
  if (points.size() < path.size()) points.resize(path.size());
  std::copy(path.begin(), path.end(), points.begin());
}

// ---------------------------------------------------------------------------------------------
// Braking and camera stages.

void endPart::Brake() {
  if (!rC) {
    stopRockets_ = false;
    return;
  }
  // At 40 per second a swarm flying at 20 needs half a second. The speed passed on is held at 0 or
  // above so that the swarm cannot drift backwards, and the final steps below run on the next
  // frame.
  if (rocketSpeed_ > 0) {
    rocketSpeed_ -= kBrakePerSecond * world().time().deltaTime;
    rC->moveSpeed = std::max(rocketSpeed_, 0.0f);
    return;
  }
  rC->moveSpeed = 0;
  stopRockets_ = false;
  if (rC->LevelDisplayObj) rC->LevelDisplayObj->SetActive(false);
  rC->stopMovement = true;
  // A swarm that stopped short of the current target's volume would never set off the
  // firing again; it fires from where it stands.
  if (!gameOver_ && currentBuilding && !canShoot && !rC->activeRocketList.empty()) canShoot = true;
}

// Missiles made later copy speed and scale from the first one, so they match the stage set here.
void endPart::SetMissiles(float speed, float scale) {
  for (auto& p : pRocket)
    if (p) {
      p->moveSpeed = speed;
      p->transform().SetLocalScale(sg::Vector3::one() * scale);
    }
}

void endPart::ScaleBlastPool(float scale) {
  // Only the blast pool of the first missile is scaled; other missiles show the change if they
  // share it.
  if (pRocket.empty() || !pRocket.front() || !pRocket.front()->eP) return;
  pRocket.front()->eP->transform().SetLocalScale(sg::Vector3::one() * scale);
}

void endPart::ChangeEndCam() {
  if (!rC) return;
  // Tested from the highest stage down, since a count of 13 also passes the lower limits. A
  // stage's settings are applied again for each further building: counts 9 and 10 both run the
  // wide stage, 11 and 12 the zoom stage.
  const int n = ++rC->partDestroyed;
  if (n >= kBossStage) {
    ScaleBlastPool(kBossBlastScale);
    SetMissiles(kBossMissileSpeed, kBossMissileScale);
    Invoke("SwitchBossCam", kBossCamDelay);
    rC->moveSpeed = kBossSwarmSpeed;
  } else if (n >= kZoomStage) {
    ScaleBlastPool(kZoomBlastScale);
  } else if (n >= kWideStage) {
    rC->moveSpeed = kWideSwarmSpeed;
    if (endBigCam) endBigCam->SetActive(true);
    SetMissiles(kWideMissileSpeed, kWideMissileScale);
    if (rC->rocketParent) sg::Tweens::Of(world()).Scale(*rC->rocketParent, kWideRocketScale, kWideRocketScaleSeconds);
  }
}

void endPart::SwitchBossCam() {
  if (endBigCam) endBigCam->SetActive(false);
  if (bossCam) bossCam->SetActive(true);
  // rocketSpeed_ is not set here. If no earlier brake left a value in it, it is 0, and Brake stops
  // the swarm at once instead of slowing it.
  stopRockets_ = true;
}

// ---------------------------------------------------------------------------------------------
// High score, jackpot counters and emojis.

void endPart::SaveHighSCore(int no) {
  // Compared with the value read on creation, as designed, and also with what this run has
  // already stored: a nearer building that breaks late must not lower the record.
  sg::Prefs& prefs = world().prefs();
  // If 4 was read on creation and 7 has been stored since, a 6 passes the first test but not the
  // second. The field itself stays at 4 for this run.
  if (no > HighscoreBoardNoPref && no > prefs.GetInt(keys::HighscoreBoardNoPref.name, keys::HighscoreBoardNoPref.def))
    prefs.SetInt(keys::HighscoreBoardNoPref.name, no);
}

void endPart::SaveBoss() {
  // The counters change at once, but currentBossName is chosen in Awake and keeps its value until
  // then.
  jackpotBossNopref = SatInc(jackpotBossNopref);
  jackpotbossHealthMultiPref = SatInc(jackpotbossHealthMultiPref);
  sg::Prefs& prefs = world().prefs();
  // Lives to the end of the method, so both counters are written within one transaction.
  sg::Prefs::Transaction saving(prefs);
  prefs.SetInt(keys::jackpotBossNopref.name, jackpotBossNopref);
  prefs.SetInt(keys::jackpotbossHealthMultiPref.name, jackpotbossHealthMultiPref);
}

void endPart::SetHighScore() {
  // The record is the building's child index under PartsParent. Without a record, or if that
  // building has no place for a board, the board is left as it was.
  if (HighscoreBoardNoPref == -1 || !PartsParent || !highScoreObj) return;
  sg::Transform* b = PartsParent->GetChild(HighscoreBoardNoPref);
  partsDestroyer* pd = b ? b->gameObject().GetComponent<partsDestroyer>() : nullptr;
  if (!pd || !pd->HighScoreBoardPos) return;
  sg::Transform& board = highScoreObj->transform();
  board.SetParent(pd->HighScoreBoardPos.get(), false);
  // Position and scale are reset after the change of parent, so that the board sits exactly on its
  // mount.
  board.SetLocalPosition(sg::Vector3::zero());
  board.SetLocalScale(sg::Vector3::one());
  highScoreObj->SetActive(true);
}

void endPart::SetEmojies(sg::Transform& Pos, bool isWin) {
  auto& list = isWin ? Winemojies : Failemojies;
  std::erase_if(list, [](const sg::Ref<sg::GameObject>& e) { return !e; });
  if (list.empty()) return;
  int i = world().random().Range(0, static_cast<int>(list.size()));
  sg::GameObject* e = list[i].get();
  // A decoration leaves its list once it is given out, so no two figures share one. When the list
  // runs dry, further figures get none.
  list.erase(list.begin() + i);
  e->transform().SetParent(&Pos, false);
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->transform().SetLocalScale(sg::Vector3::one());
  e->SetActive(true);
}

SG_REGISTER_COMPONENT(endPart)

}  // namespace game
