/*
 * Drives the finale through two flags that Update() reads each frame: canShoot fires missiles and
 * braking_ slows the swarm. Entering the end zone picks the first target and splits the swarm's
 * power into one share per rocket. A shot takes a pooled missile, writes its bowed path into the
 * shared pathPoints, launches it, books the share on the target and removes the rocket from the
 * swarm's list. Once a target is used up, the swarm is charged, the share is recomputed and
 * TakeNextTarget() moves on, in that order. gameOver_ makes the ending run once, whether rockets
 * or targets run out first.
 */
#include "finale/end_sequence.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "finale/blast_entry.h"
#include "finale/blast_pool.h"
#include "economy/economy_manager.h"
#include "finale/finale_missile.h"
#include "finale/target_building.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/line_renderer.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "services/audio_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game {

namespace {

// Stops at INT_MAX because signed overflow is undefined in C++; a counter that wrapped to a
// negative value would also be clamped to 0 by the next Awake().
int SatInc(int v) { return v == INT_MAX ? v : v + 1; }

template <typename T>
bool AnyEmpty(const std::vector<sg::Ref<T>>& v) {
  return std::any_of(v.begin(), v.end(), [](const sg::Ref<T>& r) { return !r; });
}

}  // namespace

void EndSequence::Reflect(sg::TypeBuilder<EndSequence>& r) {
  r.Field("swarm", &EndSequence::swarm);
  r.Field("session", &EndSequence::session);
  r.Field("economy", &EndSequence::economy);
  r.Field("cameraBrain", &EndSequence::cameraBrain);
  r.Field("targets", &EndSequence::targets).Required();
  r.Field("targetRow", &EndSequence::targetRow).Required();
  r.Field("buildingColors", &EndSequence::buildingColors).Required();
  r.Field("smokeParticle", &EndSequence::smokeParticle);
  r.Field("highScoreBoard", &EndSequence::highScoreBoard);
  r.Field("missiles", &EndSequence::missiles);
  r.Field("missileTemplate", &EndSequence::missileTemplate).Required();
  r.Field("trails", &EndSequence::trails).Required();
  r.Field("pathPoints", &EndSequence::pathPoints);
  r.Field("bowHeight", &EndSequence::bowHeight);
  r.Field("bowWidth", &EndSequence::bowWidth);
  r.Field("wideCamera", &EndSequence::wideCamera);
  r.Field("bossCamera", &EndSequence::bossCamera);
  r.Field("winEmojis", &EndSequence::winEmojis);
  r.Field("failEmojis", &EndSequence::failEmojis);
  r.Field("bossNames", &EndSequence::bossNames);
  // Read back from saved progress on creation; registered so that the interface and the
  // state dump can read them.
  r.Field("currentBossName", &EndSequence::currentBossName);
  r.Field("bossModel", &EndSequence::bossModel);
  r.Field("bossKills", &EndSequence::bossKills);
  r.Field("highScoreBuilding", &EndSequence::highScoreBuilding);

  r.Method("TakeOverSwarm", &EndSequence::TakeOverSwarm);
  r.Method("StartFiring", &EndSequence::StartFiring);
  r.Method("AdvanceStage", &EndSequence::AdvanceStage);
  r.Method("SaveHighScore", &EndSequence::SaveHighScore);
  r.Method("CountBossKill", &EndSequence::CountBossKill);
  r.Method("ShowHighScoreBoard", &EndSequence::ShowHighScoreBoard);
  r.Method("SwitchToBossCamera", &EndSequence::SwitchToBossCamera);

  // The end sequence indexes these without wrapping, so the scene must size them.
  r.Validate([](EndSequence& e, sg::Validator& v) {
    if (static_cast<int>(e.pathPoints.size()) < kPathPoints)
      v.Error("pathPoints", "a missile path needs " + std::to_string(kPathPoints) + " points, the array has " +
                            std::to_string(e.pathPoints.size()));
    // TakeNextTarget() on an empty list ends the finale at once, before any missile is fired.
    if (e.targets.empty()) v.Error("targets", "the row needs at least one target building");
    if (AnyEmpty(e.targets)) v.Error("targets", "every entry must name a building");
    if (AnyEmpty(e.missiles)) v.Error("missiles", "every entry must name a missile");
    // Colours are counted against the children of the row, not against targets, so children
    // without a target entry need one too.
    if (e.targetRow) {
      int row = e.targetRow->childCount();
      if (static_cast<int>(e.buildingColors.size()) < row)
        v.Error("buildingColors", "needs one colour for each of the " + std::to_string(row) + " buildings, has " +
                                   std::to_string(e.buildingColors.size()));
    }
    if (AnyEmpty(e.trails)) v.Error("trails", "every entry must name a trail");
    const int models = e.RocketModels();
    // With no swarm linked, or fewer than two thresholds, the number of models is unknown, so the
    // else branch can ask only for a non-empty trail list.
    if (models > 0) {
      if (static_cast<int>(e.trails.size()) < models)
        v.Error("trails", "needs one trail for each of the " + std::to_string(models) + " rocket models, has " +
                                    std::to_string(e.trails.size()));
      // The first uncovered entry ends the check, so a pool shared by many missiles is reported
      // once rather than once per missile.
      for (auto& m : e.missiles)
        if (m && m->blastPool)
          for (auto& x : m->blastPool->entries)
            if (x && !x->Covers(models)) {
              v.Error("missiles", "the blast pool " + x->gameObject().path() + " needs an effect and a clip for each of the " +
                                     std::to_string(models) + " rocket models");
              return;
            }
    } else if (e.trails.empty()) {
      v.Error("trails", "needs one trail for each rocket model");
    }
    bool anyBoss = std::any_of(e.targets.begin(), e.targets.end(),
                               [](const sg::Ref<TargetBuilding>& b) { return b && b->isBoss; });
    if (anyBoss && e.bossNames.empty()) v.Error("bossNames", "the row has a jackpot boss but no boss names");
  });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle.

void EndSequence::Awake() {
  // Counters from an older or damaged save never index below the tables.
  const sg::Prefs& prefs = world().prefs();
  bossModel = prefs.GetIntClamped(keys::jackpotBossNopref.name, keys::jackpotBossNopref.def, 0, INT_MAX);
  bossKills = prefs.GetIntClamped(keys::jackpotbossHealthMultiPref.name,
                                                   keys::jackpotbossHealthMultiPref.def, 0, INT_MAX);
  // The lower bound is -1 rather than 0 because -1 means that no building has been recorded, while
  // 0 is the first child of the row.
  highScoreBuilding =
      prefs.GetIntClamped(keys::HighscoreBoardNoPref.name, keys::HighscoreBoardNoPref.def, -1, INT_MAX);
  // Must follow the loading of bossKills, which selects the name. The guard is needed because
  // BossNameIndex() returns 0 for an empty list, and that is no valid index.
  if (!bossNames.empty())
    currentBossName = bossNames[BossNameIndex(bossKills, static_cast<int>(bossNames.size()))];
}

void EndSequence::OnTriggerEnter(sg::Collider& other) {
  // The swarm passes the end zone's volume once; a second entry must not switch cameras again.
  if (!other.gameObject().CompareTag("Player") || entered_) return;
  entered_ = true;
  // The first target is chosen before the row starts to appear; FireNextMissile() holds its fire
  // until that target has started up.
  TakeOverSwarm();
  StartCoroutine(RevealRow());
}

// Firing comes first, so the frame that launches the last rocket already takes the first braking
// step. At most one missile leaves per frame.
void EndSequence::Update() {
  if (canShoot) FireNextMissile();
  if (braking_) Brake();
}

// Negative counts become 0 and larger ones wrap: with 3 names, counts 0, 1, 2, 3, 4 give 0, 1, 2,
// 0, 1.
int EndSequence::BossNameIndex(int killCount, int names) {
  if (names <= 0) return 0;
  int i = std::max(killCount, 0);
  return i > names - 1 ? i % names : i;
}

int EndSequence::RocketModel() const { return session ? session->rocketModel : 0; }

// Each model lies between two neighbouring thresholds, so 5 thresholds make 4 models. The floor at
// 0 covers an empty threshold list.
int EndSequence::RocketModels() const {
  return swarm ? std::max(static_cast<int>(swarm->modelThresholds.size()) - 1, 0) : 0;
}

// Prefers the interface linked on the session and falls back to the shared instance. The result
// can be null, so callers test it.
LevelInterface* EndSequence::Interface() const {
  if (session && session->interface) return session->interface.get();
  return LevelInterface::Instance.get();
}

// ---------------------------------------------------------------------------------------------
// The hand-over.

void EndSequence::TakeOverSwarm() {
  if (EconomyManager* economy = this->economy.get())
    economy->SetReward(static_cast<float>(swarm ? swarm->gainedPower : 0), false);
  // Passing true keeps every building in the list, since none has been finished yet; the front one
  // becomes the target.
  TakeNextTarget(true);
  if (session) session->SwitchCamera();
  if (cameraBrain) cameraBrain->defaultBlend = kEndBlend;
  if (swarm) swarm->TurnForEnd();
  ComputeMissilePower();
  if (LevelInterface* ui = Interface())
    if (ui->gameplayPanel) ui->gameplayPanel->SetActive(false);
  if (swarm) {
    swarm->inEndSequence = true;
    swarm->SyncLevelSlider(static_cast<float>(swarm->power));
  }
  if (session) session->SetEndSky();
  ShowHighScoreBoard();
  if (AudioManager::instance) AudioManager::instance->Play("bombdrop");
}

// Building i appears about 0.5 + 0.1 × i seconds after the swarm enters, so the third comes at
// 0.7. The row is tested again after each wait because it may be destroyed while the coroutine is
// suspended.
sg::Sequence EndSequence::RevealRow() {
  co_await sg::Wait(kRevealDelay);
  if (!targetRow) co_return;
  for (int i = 0; i < targetRow->childCount(); ++i) {
    if (!targetRow) co_return;
    if (sg::Transform* b = targetRow->GetChild(i)) b->gameObject().SetActive(true);
    co_await sg::Wait(kRevealStep);
  }
}

void EndSequence::StartFiring() { canShoot = true; }

// Colours go out in call order, one per call. Past the end of the table buildings turn white and a
// single warning is logged, while nextColor keeps counting.
sg::Color EndSequence::NextBuildingColor() {
  if (nextColor >= 0 && nextColor < static_cast<int>(buildingColors.size())) return buildingColors[nextColor++];
  if (!warnedColors_) {
    warnedColors_ = true;
    sg::log::Warn("{}: no colour left for building {} ({} colours)", gameObject().path(), nextColor, buildingColors.size());
  }
  ++nextColor;
  return sg::Color::white();
}

void EndSequence::PlaySmoke(sg::Vector3 pos) {
  if (!smokeParticle) return;
  smokeParticle->transform().SetPosition(pos);
  smokeParticle->Play();
}

// ---------------------------------------------------------------------------------------------
// Aiming and firing.

void EndSequence::ComputeMissilePower() {
  // The early return avoids a division by zero and leaves the previous share in place. The
  // division drops the remainder: power 100 over 7 rockets gives 14 each, and the 2 left over are
  // taken with the last rocket.
  if (!swarm || swarm->activeRockets.empty()) return;
  // A swarm whose level fell to zero or below carries no power; a negative share would heal.
  missilePower = std::max(swarm->power / static_cast<int>(swarm->activeRockets.size()), 0);
}

void EndSequence::TakeNextTarget(bool isStart) {
  if (!isStart && !targets.empty()) {
    // The finished building is looked up by identity rather than assumed to be at the front, so a
    // list that has changed meanwhile loses the right entry or none.
    auto it = std::find(targets.begin(), targets.end(), currentTarget);
    if (it != targets.end()) targets.erase(it);
  }
  std::erase_if(targets, [](const sg::Ref<TargetBuilding>& b) { return !b; });
  // Firing pauses between buildings and resumes through StartFiring(), through the swarmEntered()
  // test below, or when Brake() has stopped the swarm.
  canShoot = false;
  if (!targets.empty()) {
    currentTarget = targets.front();
    if (currentTarget->healthBar) currentTarget->healthBar->SetActive(true);
    // The swarm may already be inside the next building's volume (it flew on while firing);
    // that entry will not come again, so firing goes on at once.
    if (currentTarget->swarmEntered()) canShoot = true;
  } else if (!gameOver_) {
    // Set before the calls below so that neither a later TakeNextTarget() nor FireNextMissile()
    // can start the ending a second time.
    gameOver_ = true;
    ClearSwarmLevel();
    RowExhausted();
  }
}

void EndSequence::ClearSwarmLevel() {
  if (!swarm) return;
  swarm->rocketLevel = 0;
  swarm->ShowLevelChange(1);
}

void EndSequence::RowExhausted() {
  // The row is down but the swarm still has rockets. The missile fired last decides the level
  // when it lands, as a last missile would; the swarm is braked like after its last rocket.
  if (!swarm || swarm->activeRockets.empty()) return;
  // Exactly one path settles the level: a missile still in the air passes the decision to the
  // building on impact, otherwise the session checks after a delay. Doing both would judge the run
  // twice.
  if (FinaleMissile* m = lastFired_.get(); m && m->flying) {
    m->decidesOutcome = true;
  } else if (session) {
    session->CheckWin(kRowExhaustedDelay, false);
  }
  braking_ = true;
  swarmSpeed_ = swarm->moveSpeed;
}

// Tries just the slot at the cursor and does not search for another idle missile. If that slot is
// empty or in flight, a copy of the template is added to the end of the pool, which so grows with
// the rate of fire. Null means that no missile could be made, and the caller tries again next
// frame.
FinaleMissile* EndSequence::NextMissile() {
  FinaleMissile* m = nullptr;
  if (missileCursor_ >= 0 && missileCursor_ < static_cast<int>(missiles.size())) m = missiles[missileCursor_].get();
  if (m && !m->flying) return m;
  if (!missileTemplate) return nullptr;
  sg::GameObject* go = world().Instantiate(missileTemplate->gameObject());
  FinaleMissile* made = go ? go->GetComponent<FinaleMissile>() : nullptr;
  if (!made) return nullptr;
  // A grown missile flies like the pool at its current stage.
  if (FinaleMissile* first = missiles.empty() ? nullptr : missiles.front().get()) {
    if (!made->blastPool) made->blastPool = first->blastPool;
    // TuneMissiles() reaches only missiles already in the list, so a copy made after a stage
    // change would otherwise keep the template's speed and size.
    made->moveSpeed = first->moveSpeed;
    go->transform().SetLocalScale(first->transform().localScale());
  }
  if (!made->session) made->session = session;
  missiles.emplace_back(made);
  go->SetActive(true);
  return made;
}

void EndSequence::FireNextMissile() {
  if (!swarm) return;
  auto& rockets = swarm->activeRockets;
  while (!rockets.empty() && !rockets.front()) rockets.erase(rockets.begin());
  // Also reached on the frame after the last rocket left, since canShoot is still set then; this
  // is where that ending clears the swarm's level.
  if (rockets.empty() || targets.empty()) {
    if (!gameOver_) {
      canShoot = false;
      gameOver_ = true;
      ClearSwarmLevel();
      if (targets.empty()) RowExhausted();
    }
    return;
  }
  // A target not yet revealed has no health yet.
  if (!currentTarget || !currentTarget->startedUp()) return;

  FinaleMissile* m = NextMissile();
  if (!m) return;
  sg::GameObject& rocket = *rockets.front();
  sg::Transform* model = &rocket.transform();
  // Picks the visible model under the rocket's first child; if the hierarchy lacks it, the whole
  // rocket is carried instead.
  if (sg::Transform* models = rocket.transform().GetChild(0))
    if (sg::Transform* shown = models->GetChild(RocketModel())) model = shown;

  // Read before ShootMissile() books the missile on the target, so that the choice of branch and
  // the charge to the swarm use the same figure. With a share of 10, health 25 costs a full share
  // and firing goes on, while health 4 costs 4 and finishes the building.
  const int h = currentTarget->health;
  if (h < missilePower) {
    if (currentTarget->targeted) {
      // The missile that left less than one share already carries the building's end.
      swarm->ReducePower(h);
      canShoot = false;
      ComputeMissilePower();
      TakeNextTarget(false);
      return;
    }
    // Has to come before ComputeMissilePower(), because the missile is booked with the share it
    // was fired at. With 5 rockets and power 50 the share is 10; after a charge of 4 the remaining
    // 46 over 4 rockets make the next share 11.
    ShootMissile(*m, rocket, *model);
    // ShootMissile() has just removed the rocket from this same list, so empty here means that it
    // was the last one and control falls through to the ending below.
    if (!rockets.empty()) {
      swarm->ReducePower(h);
      canShoot = false;
      ComputeMissilePower();
      TakeNextTarget(false);
      return;
    }
  } else {
    ShootMissile(*m, rocket, *model);
    if (!rockets.empty()) {
      swarm->ReducePower(missilePower);
      return;
    }
  }
  // The last rocket takes all that is left with it, and its arrival decides the level.
  swarm->ReducePower(swarm->power);
  braking_ = true;
  swarmSpeed_ = swarm->moveSpeed;
  // Must follow ShootMissile(), which clears this flag on every launch.
  m->decidesOutcome = true;
}

// Relies on the caller for a live currentTarget and swarm. The order inside matters: the path is
// drawn before the model is moved, and the trail is added before Launch() sets hasBody.
void EndSequence::ShootMissile(FinaleMissile& m, sg::GameObject& rocket, sg::Transform& model) {
  TargetBuilding& target = *currentTarget;
  sg::Vector3 at = target.PickTargetPoint();
  DrawPath(model.position(), at);
  // Only a missile's first rocket gets a trail, because that model stays on as its body; models of
  // later rockets are hidden by Launch().
  if (!m.hasBody) {
    int k = RocketModel();
    if (k >= 0 && k < static_cast<int>(trails.size()) && trails[k]) {
      sg::GameObject* trail = world().Instantiate(*trails[k], &model);
      trail->transform().SetLocalPosition(sg::Vector3::zero());
      trail->SetActive(true);
      // The trail starts at the rocket, not where the template stood.
      if (auto* tr = trail->GetComponent<sg::TrailRenderer>()) tr->Clear();
    }
  }
  m.gameObject().SetActive(true);
  // Launch() copies the points, so the next shot may overwrite pathPoints while this missile is
  // still flying.
  m.Launch(pathPoints, &model, &target);
  target.BookMissile(missilePower);
  // Evaluated after the booking, so it describes what this missile leaves behind: less than one
  // more share.
  m.breaksTarget = target.health < missilePower;
  m.decidesOutcome = false;
  lastFired_ = &m;
  // Uses the current size, which NextMissile() may just have increased. In a pool of 3 with slot 0
  // busy, the copy becomes slot 3 and the cursor moves on to 1.
  missileCursor_ = missiles.empty() ? 0 : (missileCursor_ + 1) % static_cast<int>(missiles.size());
  auto& rockets = swarm->activeRockets;
  auto it = std::find(rockets.begin(), rockets.end(), &rocket);
  if (it != rockets.end()) rockets.erase(it);
}

// A straight line plus half a sine wave, so the bow is widest in the middle and zero at S. As t is
// i / n, 20 points end at t = 0.95: the path stops a twentieth short of E, with about 0.16 of the
// bow remaining.
void EndSequence::BowedPath(sg::Vector3 S, sg::Vector3 E, float width, float height, std::vector<sg::Vector3>& out) {
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    float b = std::sin(sg::Mathf::PI * t);
    out[i] = {S.x + (E.x - S.x) * t + width * b, S.y + (E.y - S.y) * t + height * b, S.z + (E.z - S.z) * t};
  }
}

void EndSequence::DrawPath(sg::Vector3 S, sg::Vector3 E) {
  sg::Random& rnd = world().random();
  // Alternates between the two width limits so that successive missiles spread out. With the
  // default limits the first width lies between 1 and 3 and the second between -3 and 1.
  if (lastBowRight_) {
    lastBowRight_ = false;
    bowWidth_ = rnd.Range(1.0f, bowWidth.x);
  } else {
    lastBowRight_ = true;
    bowWidth_ = rnd.Range(1.0f, bowWidth.y);
  }
  bowHeight_ = rnd.Range(bowHeight.x, bowHeight.y);
  // Only the first points make the path; longer scene arrays keep their tail.
  std::vector<sg::Vector3> path(kPathPoints);
  BowedPath(S, E, bowWidth_, bowHeight_, path);
  if (pathPoints.size() < path.size()) pathPoints.resize(path.size());
  std::copy(path.begin(), path.end(), pathPoints.begin());
}

// ---------------------------------------------------------------------------------------------
// Braking and camera stages.

void EndSequence::Brake() {
  if (!swarm) {
    braking_ = false;
    return;
  }
  // swarmSpeed_ is the value counted down; moveSpeed just follows it, held at 0 so the swarm never
  // flies backwards. From 32 the stop takes 0.8 seconds. A stored speed of 0 goes straight to the
  // full stop below.
  if (swarmSpeed_ > 0) {
    swarmSpeed_ -= kBrakePerSecond * world().time().deltaTime;
    swarm->moveSpeed = std::max(swarmSpeed_, 0.0f);
    return;
  }
  swarm->moveSpeed = 0;
  braking_ = false;
  if (swarm->board) swarm->board->SetActive(false);
  swarm->stopMovement = true;
  // A swarm that stopped short of the current target's volume would never set off the
  // firing again; it fires from where it stands.
  if (!gameOver_ && currentTarget && !canShoot && !swarm->activeRockets.empty()) canShoot = true;
}

void EndSequence::TuneMissiles(float speed, float scale) {
  for (auto& p : missiles)
    if (p) {
      p->moveSpeed = speed;
      p->transform().SetLocalScale(sg::Vector3::one() * scale);
    }
}

// Works through the front missile's pool, which NextMissile() also gives to copies that have none.
void EndSequence::ScaleBlastPool(float scale) {
  if (missiles.empty() || !missiles.front() || !missiles.front()->blastPool) return;
  missiles.front()->blastPool->transform().SetLocalScale(sg::Vector3::one() * scale);
}

void EndSequence::AdvanceStage() {
  if (!swarm) return;
  // Tested from the highest stage down: 9 and 10 are wide, 11 and 12 zoom, 13 and above boss. Each
  // call applies its stage again, which does not add up because speeds and scales are set to fixed
  // values. The zoom stage changes nothing but the blasts, so the wide settings stay in force.
  const int n = ++swarm->targetsDestroyed;
  if (n >= kBossStage) {
    ScaleBlastPool(kBossBlastScale);
    TuneMissiles(kBossMissileSpeed, kBossMissileScale);
    // Called by name, so the string has to match the method registered in Reflect().
    Invoke("SwitchToBossCamera", kBossCamDelay);
    swarm->moveSpeed = kBossSwarmSpeed;
  } else if (n >= kZoomStage) {
    ScaleBlastPool(kZoomBlastScale);
  } else if (n >= kWideStage) {
    swarm->moveSpeed = kWideSwarmSpeed;
    if (wideCamera) wideCamera->SetActive(true);
    TuneMissiles(kWideMissileSpeed, kWideMissileScale);
    if (swarm->rocketParent) sg::Tweens::Of(world()).Scale(*swarm->rocketParent, kWideRocketScale, kWideRocketScaleSeconds);
  }
}

void EndSequence::SwitchToBossCamera() {
  if (wideCamera) wideCamera->SetActive(false);
  if (bossCamera) bossCamera->SetActive(true);
  braking_ = true;
}

// ---------------------------------------------------------------------------------------------
// High score, jackpot counters and emojis.

void EndSequence::SaveHighScore(int no) {
  // Compared with the value read on creation, as designed, and also with what this run has
  // already stored: a nearer building that breaks late must not lower the record.
  sg::Prefs& prefs = world().prefs();
  // With 5 read on creation and 8 stored during this run, building 7 passes the first test but
  // fails the second, and 8 stands. highScoreBuilding itself is left unchanged.
  if (no > highScoreBuilding && no > prefs.GetInt(keys::HighscoreBoardNoPref.name, keys::HighscoreBoardNoPref.def))
    prefs.SetInt(keys::HighscoreBoardNoPref.name, no);
}

// currentBossName is not refreshed, so the name chosen in Awake() lasts for this run and the new
// count selects the next one when the sequence is created again.
void EndSequence::CountBossKill() {
  bossModel = SatInc(bossModel);
  bossKills = SatInc(bossKills);
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);
  prefs.SetInt(keys::jackpotBossNopref.name, bossModel);
  prefs.SetInt(keys::jackpotbossHealthMultiPref.name, bossKills);
}

void EndSequence::ShowHighScoreBoard() {
  // The record is a child index of the row. If it points past a shorter row or at a child that is
  // no target building, the board simply stays as it is.
  if (highScoreBuilding == -1 || !targetRow || !highScoreBoard) return;
  sg::Transform* b = targetRow->GetChild(highScoreBuilding);
  TargetBuilding* pd = b ? b->gameObject().GetComponent<TargetBuilding>() : nullptr;
  if (!pd || !pd->highScoreBoardPoint) return;
  sg::Transform& board = highScoreBoard->transform();
  board.SetParent(pd->highScoreBoardPoint.get(), false);
  board.SetLocalPosition(sg::Vector3::zero());
  board.SetLocalScale(sg::Vector3::one());
  highScoreBoard->SetActive(true);
}

// Moves an existing scene object instead of copying it, and takes it off the list so that no two
// figures share one. When the list runs out, further figures get nothing.
void EndSequence::GiveEmoji(sg::Transform& at, bool isWin) {
  auto& list = isWin ? winEmojis : failEmojis;
  // Destroyed entries go first, so that the random index can land only on a live emoji.
  std::erase_if(list, [](const sg::Ref<sg::GameObject>& e) { return !e; });
  if (list.empty()) return;
  int i = world().random().Range(0, static_cast<int>(list.size()));
  // Fetched before the erase, which shifts the later entries down and would leave list[i] naming
  // another emoji or none.
  sg::GameObject* e = list[i].get();
  list.erase(list.begin() + i);
  e->transform().SetParent(&at, false);
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->transform().SetLocalScale(sg::Vector3::one());
  e->SetActive(true);
}

SG_REGISTER_COMPONENT(EndSequence)

}  // namespace game
