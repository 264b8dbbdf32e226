/*
 * Plays out the fate of one target building at the end of a level: start-up scales its health, the
 * swarm entering its trigger starts the firing, and missiles wear it down until it breaks or the
 * last one is spent. PickTargetPoint and BookMissile act at launch, MissileArrived at impact, so
 * the booked health runs ahead of the shown one. The two stages are tied together by the last
 * booked power and a first-in, first-out queue of target points. MissileArrived passes each result
 * to UpdateHealthBar and CheckOutcome, which reports to the level session. Once the building is
 * broken, FixedUpdate puts its debris to rest.
 */
#include "finale/target_building.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "finale/end_sequence.h"
#include "economy/economy_manager.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/analytics_reporter.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

namespace {

// Both values are rounded to the nearest whole number, so 149.6 of 200 would read 150/200.
std::string HealthLabel(float shown, float of) {
  return std::to_string(std::llround(shown)) + "/" + std::to_string(std::llround(of));
}

// The lambdas are called for as long as the tween plays, well after this function has returned,
// which is why they hold a pointer copied by value. An empty done leaves the tween without a
// completion call.
void TweenColor(sg::MeshRenderer& r, sg::Color to, float seconds, std::function<void()> done = {}) {
  sg::MeshRenderer* p = &r;
  auto h = sg::Tweens::Of(r.world()).To<sg::Color>(
      r, [p] { return p->material().color; }, [p](sg::Color c) { p->material().color = c; }, to, seconds);
  if (done) h.OnComplete(std::move(done));
}

}  // namespace

void TargetBuilding::Reflect(sg::TypeBuilder<TargetBuilding>& r) {
  r.Field("health", &TargetBuilding::health).Min(0);
  r.Field("healthMultipliers", &TargetBuilding::healthMultipliers).Required().Min(0);
  r.Field("intact", &TargetBuilding::intact);
  r.Field("pieces", &TargetBuilding::pieces);
  r.Field("pieceBodies", &TargetBuilding::pieceBodies);
  r.Field("blastForce", &TargetBuilding::blastForce);
  r.Field("blastRadius", &TargetBuilding::blastRadius).Min(0);
  r.Field("blastLift", &TargetBuilding::blastLift);
  r.Field("tintedRenderers", &TargetBuilding::tintedRenderers);
  r.Field("pieceFreezeSeconds", &TargetBuilding::pieceFreezeSeconds).Min(0);
  r.Field("pieceDropDepth", &TargetBuilding::pieceDropDepth).Min(0);
  r.Field("healthBar", &TargetBuilding::healthBar);
  r.Field("healthFill", &TargetBuilding::healthFill);
  r.Field("healthText", &TargetBuilding::healthText);
  r.Field("numberText", &TargetBuilding::numberText);
  r.Field("ringEffect", &TargetBuilding::ringEffect);
  r.Field("trigger", &TargetBuilding::trigger);
  r.Field("endSequence", &TargetBuilding::endSequence);
  r.Field("highScoreBoardPoint", &TargetBuilding::highScoreBoardPoint);
  r.Field("isBoss", &TargetBuilding::isBoss);
  r.Field("bossModels", &TargetBuilding::bossModels);
  r.Field("bossAnimators", &TargetBuilding::bossAnimators);
  r.Field("bossSounds", &TargetBuilding::bossSounds);
  r.Method("UpdateHealthBar", &TargetBuilding::UpdateHealthBar);
  r.Method("PlayBreakFlash", &TargetBuilding::PlayBreakFlash);
  r.Method("Rise", &TargetBuilding::Rise);
  r.Method("CheckOutcome", &TargetBuilding::CheckOutcome);
  r.Method("PlayBossSound", &TargetBuilding::PlayBossSound);
  // These checks mirror what start-up relies on: a multiplier to pick, and a model for each
  // animation machine, since both are reached by the same index. Spare models are accepted; with 4
  // machines and 3 models the last machine would have nothing to move.
  r.Validate([](TargetBuilding& p, sg::Validator& v) {
    if (p.healthMultipliers.empty()) v.Error("healthMultipliers", "needs at least one health multiplier");
    if (std::any_of(p.pieceBodies.begin(), p.pieceBodies.end(), [](auto& b) { return !b; }))
      v.Error("pieceBodies", "every entry must name a piece's rigid body");
    if (p.isBoss) {
      if (!p.bossModels) v.Error("bossModels", "the jackpot boss needs its models");
      if (p.bossAnimators.empty()) v.Error("bossAnimators", "the jackpot boss needs one animation machine per model");
      if (p.bossModels && p.bossModels->childCount() < static_cast<int>(p.bossAnimators.size()))
        v.Error("bossAnimators", "has " + std::to_string(p.bossAnimators.size()) + " machines but bossModels only " +
                             std::to_string(p.bossModels->childCount()) + " models");
      if (std::any_of(p.bossAnimators.begin(), p.bossAnimators.end(), [](auto& a) { return !a; }))
        v.Error("bossAnimators", "every entry must name an animation machine");
    }
  });
}

// Boss outcomes wait longer than ordinary ones and set the second value. None ends in the zero
// result after the switch, though CheckOutcome does not pass it.
TargetBuilding::OutcomeCall TargetBuilding::CallFor(TargetOutcome o) {
  switch (o) {
    case TargetOutcome::Stands: return {1.5f, false};
    case TargetOutcome::BossStands: return {3.0f, true};
    case TargetOutcome::Broken: return {2.0f, false};
    case TargetOutcome::BossBroken: return {5.5f, true};
    case TargetOutcome::None: break;
  }
  return {0, false};
}

// A negative count is raised to 0 before it becomes an unsigned table index; -1 would otherwise
// wrap round and pick the hardest multiplier.
int TargetBuilding::KillCount() const { return endSequence ? std::max(endSequence->bossKills, 0) : 0; }

// Returned as stored. Start-up brings it into the range of the animation machines, but the list of
// sounds may be shorter, so PlayBossSound checks it once more.
int TargetBuilding::BossModel() const { return endSequence ? endSequence->bossModel : 0; }

// ---------------------------------------------------------------------------------------------
// Start-up: runs once, when the end sequence first reveals the building.

void TargetBuilding::Start() { StartUp(); }

// health goes in as the designer's base value and comes out as the booked health, so this must not
// run twice: with a multiplier of 2, a base of 50 would go to 100 and then to 200.
void TargetBuilding::StartUp() {
  if (startedUp_) return;
  startedUp_ = true;
  haptics = VibrationManager::instance;
  // Kill counts beyond the table use its last entry: the toughest boss stays the toughest.
  float m = 1;
  // The index stops at the last entry: with three multipliers, kill counts 0, 1 and 2 use their
  // own and 7 uses the third. Without a table the base health stays as it is.
  if (!healthMultipliers.empty()) m = healthMultipliers[std::min<std::size_t>(KillCount(), healthMultipliers.size() - 1)];
  // Writing 0 into the end sequence, not just into a local, keeps the model, machine and sound on
  // the same boss. The size is cast to int first so that an empty list gives -1 instead of
  // wrapping.
  if (isBoss && endSequence && (endSequence->bossModel < 0 || endSequence->bossModel > static_cast<int>(bossAnimators.size()) - 1))
    endSequence->bossModel = 0;
  float scaled = m * static_cast<float>(health);
  // The comparison is made in float, before the cast, because a value too large for an int cannot
  // be converted. Fractions are cut off, so 2.5 times 15 becomes 37.
  health = scaled >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(scaled);
  startHealth = static_cast<float>(health);
  shownHealth = startHealth;
  if (healthText) healthText->text = HealthLabel(static_cast<float>(health), startHealth);
  Rise();
  currentColor = endSequence ? endSequence->NextBuildingColor() : sg::Color::white();
  for (auto& b : tintedRenderers)
    if (b) TweenColor(*b, currentColor, kColorSeconds);
  // The boss's pieces come from the model picked for this fight. Refilling the list here means
  // target points and the blast work on that model without knowing about bosses.
  if (isBoss && bossModels) {
    const int k = BossModel();
    if (sg::Transform* model = bossModels->GetChild(k)) {
      model->gameObject().SetActive(true);
      pieceBodies.clear();
      for (sg::Rigidbody* b : model->gameObject().GetComponentsInChildren<sg::Rigidbody>(true)) pieceBodies.emplace_back(b);
    }
    if (k >= 0 && k < static_cast<int>(bossAnimators.size())) bossAnimator = bossAnimators[k];
  }
}

void TargetBuilding::Rise() {
  sg::Tweens::Of(world()).LocalMoveY(transform(), 0, kRiseSeconds).SetEase(sg::Ease::OutBack);
}

void TargetBuilding::OnTriggerEnter(sg::Collider& other) {
  // Firing starts once per building: the first player collider sets isDone_, and BookMissile sets
  // it too when the booked health runs out, after which the trigger has no more say.
  if (isDone_ || !other.gameObject().CompareTag("Player")) return;
  isDone_ = true;
  swarmEntered_ = true;
  if (endSequence) endSequence->StartFiring();
}

// ---------------------------------------------------------------------------------------------
// Booking and arrival.

sg::Vector3 TargetBuilding::PickTargetPoint() {
  // Starts from the building's own position, which remains the target if there are no pieces or
  // the drawn piece is gone. One point is queued per call, matching the one taken off per arrival.
  sg::Vector3 at = transform().position();
  if (!pieceBodies.empty()) {
    int i = world().random().Range(0, static_cast<int>(pieceBodies.size()));
    if (pieceBodies[i]) at = pieceBodies[i]->transform().position();
  }
  missileTargets.push_back(at);
  return at;
}

// Called at launch, so the sequence learns at once whether more missiles are needed. With 80
// booked and a power of 100, the health falls to -20 and the unused 20 comes back; exactly 0 left
// also counts as spent and returns 0.
int TargetBuilding::BookMissile(int power) {
  targeted = true;
  lastMissilePower_ = power;
  // Booked far below zero by a huge missile, the health stops at the integer limit.
  const long long left = static_cast<long long>(health) - power;
  // Stopping at -INT_MAX leaves a value whose negation is still a valid int, which the return
  // below depends on. The subtraction is done in long long so that it cannot overflow first.
  health = static_cast<int>(std::clamp<long long>(left, -INT_MAX, INT_MAX));
  if (health > 0) return 0;
  isDone_ = true;
  RemoveTrigger();
  return -health;
}

// Safe to repeat, as happens when more missiles are booked on a spent building: the reference is
// cleared at the end, and an empty one returns immediately.
void TargetBuilding::RemoveTrigger() {
  if (!trigger) return;
  trigger->SetEnabled(false);
  world().Destroy(trigger.get());
  trigger.reset();
}

// Does nothing without an analytics reporter. The caller picks the event as a member function
// pointer; level, kill count and boss name are read here at the moment of the call. Levels are
// counted from 0 in the interface, so 9 is sent as 10.
void TargetBuilding::ReportBoss(BossEvent event, float health) {
  AnalyticsReporter* analytics = AnalyticsReporter::Instance.get();
  if (!analytics) return;
  LevelInterface* ui = Interface();
  const int mission = (ui ? ui->levelNumber : 0) + 1;
  const int id = endSequence ? endSequence->bossKills : 0;
  const std::string name = endSequence ? endSequence->currentBossName : std::string();
  (analytics->*event)(mission, health, id, name);
}

// The session linked from the end sequence wins over the global one, and Interface below builds on
// this choice, so both normally come from the same level.
LevelSession* TargetBuilding::Session() const { return endSequence && endSequence->session ? endSequence->session.get() : LevelSession::Instance.get(); }

LevelInterface* TargetBuilding::Interface() const {
  LevelSession* levelSession = Session();
  return levelSession && levelSession->interface ? levelSession->interface.get() : LevelInterface::Instance.get();
}

// The caller says whether this missile is the deciding one and whether it must break the target.
// Each arrival takes exactly one point off the queue if there is one, on whichever path it leaves.
void TargetBuilding::MissileArrived(sg::Vector3 pos, bool decidesOutcome, bool breaksTarget) {
  LevelSession* levelSession = Session();
  // The first arrival opens the fight, so a boss's start is reported with its full health before
  // any damage is taken off.
  if (!struck_) {
    struck_ = true;
    if (isBoss) ReportBoss(&AnalyticsReporter::JackPotBossStarted, startHealth);
  }
  // Forcing the shown health to 0 guarantees the break for a missile marked as the breaking one.
  // Any other takes off the power BookMissile stored last: 120 shown less 50 leaves 70.
  if (breaksTarget) shownHealth = 0;
  else shownHealth -= static_cast<float>(lastMissilePower_);

  if (shownHealth > 0) {
    if (isBoss) {
      if (decidesOutcome) {
        if (bossAnimator) bossAnimator->SetTrigger("jackpot");
        // One flag guards both endings of a boss fight, failed here and completed further down, so
        // at most one of them is sent.
        if (!bossOutcomeReported) {
          bossOutcomeReported = true;
          ReportBoss(&AnalyticsReporter::JackPotBossFailed, shownHealth);
          PlayBossSound(false);
        }
      } else if (bossAnimator) {
        bossAnimator->SetTrigger("hurt");
      }
      // A boss shakes the camera only on the first hit it survives; the later shake at its death
      // does not depend on this flag.
      if (!shook_) {
        shook_ = true;
        if (levelSession) levelSession->Shake(transform().position());
        if (haptics) haptics->VibratePeek();
      }
    } else if (haptics) {
      haptics->VibrateSuccess();
    }
    if (!missileTargets.empty()) missileTargets.pop_front();
    UpdateHealthBar();
    CheckOutcome(decidesOutcome);
    return;
  }

  // The break happens once. Later missiles pass over it and still update the queue, the bar and
  // the outcome.
  if (!isDead_) {
    if (intact) intact->SetActive(false);
    if (pieces) pieces->gameObject().SetActive(true);
    isDead_ = true;
    // The height is taken at the moment of the break and becomes the reference for the drop test
    // in FixedUpdate.
    baseY_ = transform().position().y;
    for (auto& b : pieceBodies)
      if (b) Blast(*b, pos);
    if (levelSession) levelSession->Shake(transform().position());
    PlayBreakFlash();
    if (endSequence) {
      endSequence->PlaySmoke(transform().position());
      endSequence->AdvanceStage();
    }
    if (isBoss) {
      PlayBossSound(true);
      isBossDead = true;
      if (bossAnimator) bossAnimator->SetEnabled(false);
      // Reported before the kill is counted: both events of a fight name the same boss.
      if (!bossOutcomeReported) {
        bossOutcomeReported = true;
        ReportBoss(&AnalyticsReporter::JackPotBossCompleted, 0);
      }
      if (endSequence) endSequence->CountBossKill();
    }
    if (endSequence) endSequence->SaveHighScore(transform().GetSiblingIndex());
    if (haptics) haptics->VibrateSuccess();
    // The burst appears where this missile was aimed, which is still at the front of the queue
    // here; after the pop it would be the next missile's point. The impact position stands in for
    // an empty queue.
    if (EconomyManager* economy = endSequence ? endSequence->economy.get() : nullptr)
      economy->PlayCoinBurst(missileTargets.empty() ? pos : missileTargets.front());
  }
  if (!missileTargets.empty()) missileTargets.pop_front();
  UpdateHealthBar();
  CheckOutcome(decidesOutcome);
}

// Broken pieces cost physics steps for as long as they move: they fall asleep by their own
// thresholds, and those still moving are frozen after a while or dropped once off the ground.
void TargetBuilding::FixedUpdate() {
  // Ends the work for good once the freezing pass is done, and skips it entirely while the
  // building stands.
  if (!isDead_ || debrisSettled_) return;
  brokenSeconds_ += world().time().fixedDeltaTime;
  if (pieceFreezeSeconds <= 0 && pieceDropDepth <= 0) return;
  const bool freeze = pieceFreezeSeconds > 0 && brokenSeconds_ >= pieceFreezeSeconds;
  for (auto& b : pieceBodies) {
    if (!b || b->isKinematic || !b->gameObject().activeSelf()) continue;
    // A piece counts as fallen when it is lower than the base by more than the drop depth: base 1
    // and depth 4 put the line at -3. Falling is tested first, so such a piece disappears even in
    // the freezing pass.
    if (pieceDropDepth > 0 && b->transform().position().y < baseY_ - pieceDropDepth) b->gameObject().SetActive(false);
    else if (freeze) b->isKinematic = true;
  }
  // Becomes true only in a pass that froze, when no listed piece is left moving. If freezing is
  // turned off, the drop test keeps running.
  debrisSettled_ = freeze;
}

void TargetBuilding::Blast(sg::Rigidbody& r, sg::Vector3 p) {
  // Forces have no effect on a kinematic body, so the piece is released before it is pushed. A
  // boss's pieces also get a shove along the world's forward axis.
  r.isKinematic = false;
  r.AddExplosionForce(blastForce, p, blastRadius, blastLift);
  if (isBoss) r.AddForce(sg::Vector3::forward() * kBossImpulse, sg::ForceMode::Impulse);
}

void TargetBuilding::PlayBreakFlash() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& b : tintedRenderers) {
    if (!b) continue;
    sg::MeshRenderer* r = b.get();
    sg::Color back = currentColor;
    // The return to the building's colour is started from the first tween's completion; started
    // together, the two would pull the same material in different directions. Pointer and colour
    // are copied because the loop has ended by then.
    TweenColor(*r, sg::Color::white(), kColorSeconds, [r, back] { TweenColor(*r, back, kFlashBackSeconds); });
    tw.PunchScale(r->transform(), sg::Vector3::one() * kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity);
  }
  if (numberText) {
    sg::TextMesh* t = numberText.get();
    tw.To<sg::Color>(*t, [t] { return t->color; }, [t](sg::Color c) { t->color = c; }, sg::Color(0, 1, 0, 1),
                     kColorSeconds);
  }
  if (ringEffect) ringEffect->Play();
}

void TargetBuilding::UpdateHealthBar() {
  if (healthFill) {
    sg::Image* f = healthFill.get();
    // A building with no health has no ratio, so its bar goes to 0 instead of dividing by zero.
    // With 30 of 120 left the fill moves to 0.25.
    float to = startHealth > 0 ? shownHealth / startHealth : 0;
    sg::Tweens::Of(world()).To<float>(*f, [f] { return f->fillAmount(); }, [f](float v) { f->SetFillAmount(v); },
                                      std::max(to, 0.0f), kBarSeconds);
  }
  // Limited after the fill target is worked out, which has its own limit, and before the text and
  // the test for hiding the bar, so an overshoot is shown as 0.
  shownHealth = std::max(shownHealth, 0.0f);
  if (healthText) healthText->text = HealthLabel(shownHealth, startHealth);
  if (shownHealth <= 0 && healthBar) healthBar->SetActive(false);
}

void TargetBuilding::PlayBossSound(bool isDead) {
  const int k = BossModel();
  if (k < 0 || k >= static_cast<int>(bossSounds.size()) || !bossSounds[k]) return;
  // The pitch stays changed on the source afterwards, which suits a sound played once per death.
  if (isDead) bossSounds[k]->pitch = kDeathPitch;
  bossSounds[k]->Play();
}

// Goes on only for the deciding missile or a dead boss. A boss killed by an early missile
// therefore ends the level without waiting for the rest, while an ordinary building broken early
// does not.
void TargetBuilding::CheckOutcome(bool decidesOutcome) {
  if (!decidesOutcome && !isBossDead) return;
  TargetOutcome o;
  if (isBoss) o = isBossDead ? TargetOutcome::BossBroken : TargetOutcome::BossStands;
  else o = isDead_ ? TargetOutcome::Broken : TargetOutcome::Stands;
  // After a boss's death each further arrival reaches this point, so the flag limits the reward to
  // one; the session still gets its call each time.
  if (o == TargetOutcome::BossBroken && !grantedBossReward) {
    grantedBossReward = true;
    if (LevelInterface* ui = Interface()) ui->JackpotBossReward();
  }
  lastOutcome_ = o;
  OutcomeCall call = CallFor(o);
  if (LevelSession* levelSession = Session()) levelSession->CheckWin(call.delay, call.skipSlowMotion);
}

SG_REGISTER_COMPONENT(TargetBuilding)

}  // namespace game
