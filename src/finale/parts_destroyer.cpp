/*
 * Takes one target of the end row from its reveal, through the missiles fired at it, to the call
 * that settles the level. Start scales the designer's health once and sets up colour, rise and a
 * boss's model. RandomPos and ReduceHealth book a missile at launch; DestroyParts handles its
 * arrival, either playing a hit reaction or breaking the building, then redraws the bar and runs
 * CheckWin. Booking and arrival share the last booked power and a queue of target points, so a
 * missile must be booked before it arrives. FixedUpdate has work only after the break, retiring
 * the debris.
 */
#include "finale/parts_destroyer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "finale/end_part.h"
#include "economy/economy_manager.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/plugin_script.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

namespace {

std::string HealthLabel(float shown, float of) {
  return std::to_string(std::llround(shown)) + "/" + std::to_string(std::llround(of));
}

// The getter and setter run while the tween plays, after this call has returned, so they carry the
// renderer's address by value. The completion hook is set only when a function was passed.
void TweenColor(sg::MeshRenderer& r, sg::Color to, float seconds, std::function<void()> done = {}) {
  sg::MeshRenderer* p = &r;
  auto h = sg::Tweens::Of(r.world()).To<sg::Color>(
      r, [p] { return p->material().color; }, [p](sg::Color c) { p->material().color = c; }, to, seconds);
  if (done) h.OnComplete(std::move(done));
}

}  // namespace

void partsDestroyer::Reflect(sg::TypeBuilder<partsDestroyer>& r) {
  r.Field("totalHealth", &partsDestroyer::totalHealth).Min(0);
  r.Field("multiplier", &partsDestroyer::multiplier).Required().Min(0);
  r.Field("mainBuilding", &partsDestroyer::mainBuilding);
  r.Field("PartParent", &partsDestroyer::PartParent);
  r.Field("rbs", &partsDestroyer::rbs);
  r.Field("Power", &partsDestroyer::Power);
  r.Field("Radius", &partsDestroyer::Radius).Min(0);
  r.Field("Height", &partsDestroyer::Height);
  r.Field("Base", &partsDestroyer::Base);
  r.Field("pieceFreezeSeconds", &partsDestroyer::pieceFreezeSeconds).Min(0);
  r.Field("pieceDropDepth", &partsDestroyer::pieceDropDepth).Min(0);
  r.Field("healthBarUI", &partsDestroyer::healthBarUI);
  r.Field("HealthFiller", &partsDestroyer::HealthFiller);
  r.Field("healthText", &partsDestroyer::healthText);
  r.Field("CountText", &partsDestroyer::CountText);
  r.Field("ringPart", &partsDestroyer::ringPart);
  r.Field("boxColls", &partsDestroyer::boxColls);
  r.Field("eP", &partsDestroyer::eP);
  r.Field("HighScoreBoardPos", &partsDestroyer::HighScoreBoardPos);
  r.Field("isBoss", &partsDestroyer::isBoss);
  r.Field("bossParent", &partsDestroyer::bossParent);
  r.Field("Anims", &partsDestroyer::Anims);
  r.Field("BossAudio", &partsDestroyer::BossAudio);
  r.Method("SetHealthBar", &partsDestroyer::SetHealthBar);
  r.Method("ChangeColor", &partsDestroyer::ChangeColor);
  r.Method("MoveUp", &partsDestroyer::MoveUp);
  r.Method("CheckWin", &partsDestroyer::CheckWin);
  r.Method("PlayBossAudio", &partsDestroyer::PlayBossAudio);
  // StartUp uses one index for both the boss's model and its animation machine, so there may not
  // be more machines than models: 3 machines over 2 models is an error, 2 over 3 passes.
  r.Validate([](partsDestroyer& p, sg::Validator& v) {
    if (p.multiplier.empty()) v.Error("multiplier", "needs at least one health multiplier");
    if (std::any_of(p.rbs.begin(), p.rbs.end(), [](auto& b) { return !b; }))
      v.Error("rbs", "every entry must name a piece's rigid body");
    if (p.isBoss) {
      if (!p.bossParent) v.Error("bossParent", "the jackpot boss needs its models");
      if (p.Anims.empty()) v.Error("Anims", "the jackpot boss needs one animation machine per model");
      if (p.bossParent && p.bossParent->childCount() < static_cast<int>(p.Anims.size()))
        v.Error("Anims", "has " + std::to_string(p.Anims.size()) + " machines but bossParent only " +
                             std::to_string(p.bossParent->childCount()) + " models");
      if (std::any_of(p.Anims.begin(), p.Anims.end(), [](auto& a) { return !a; }))
        v.Error("Anims", "every entry must name an animation machine");
    }
  });
}

// The delays are in the order of the enum's cases. None falls out of the switch to a zero call,
// but CheckWin returns before it would ever ask for that case.
partsDestroyer::OutcomeCall partsDestroyer::CallFor(TargetOutcome o) {
  switch (o) {
    case TargetOutcome::Stands: return {1.5f, false};
    case TargetOutcome::BossStands: return {3.0f, true};
    case TargetOutcome::Broken: return {2.0f, false};
    case TargetOutcome::BossBroken: return {5.5f, true};
    case TargetOutcome::None: break;
  }
  return {0, false};
}

// Clamped at 0 because StartUp compares it as an unsigned index, where -1 would turn into a huge
// number and select the last multiplier.
int partsDestroyer::KillCount() const { return eP ? std::max(eP->jackpotbossHealthMultiPref, 0) : 0; }

// May be out of range for a given list: StartUp checks it against Anims only, and BossAudio can
// have another length, so users test the index themselves.
int partsDestroyer::BossModel() const { return eP ? eP->jackpotBossNopref : 0; }

// ---------------------------------------------------------------------------------------------
// Start-up: runs once, when the end sequence first reveals the building.

void partsDestroyer::Start() { StartUp(); }

// The guard matters because totalHealth is multiplied in place: a second run would scale the
// health again and refill the shown health.
void partsDestroyer::StartUp() {
  if (startedUp_) return;
  startedUp_ = true;
  vM = VibrationManager::instance;
  // Kill counts beyond the table use its last entry: the toughest boss stays the toughest.
  float m = 1;
  // With multipliers 1, 1.5 and 2 and a kill count of 5, the index is min(5, 2) = 2, so a base
  // health of 100 becomes 200. An empty table leaves the factor at 1.
  if (!multiplier.empty()) m = multiplier[std::min<std::size_t>(KillCount(), multiplier.size() - 1)];
  // The corrected index is written back to the end part, so everything that reads it from there
  // agrees on the model. With 4 machines, index 4 is greater than 3 and becomes 0.
  if (isBoss && eP && (eP->jackpotBossNopref < 0 || eP->jackpotBossNopref > static_cast<int>(Anims.size()) - 1))
    eP->jackpotBossNopref = 0;
  float scaled = m * static_cast<float>(totalHealth);
  // Converting a float beyond the int range is undefined, so the limit is tested before the cast.
  // The cast drops any fraction: 1.5 times 25 gives 37.
  totalHealth = scaled >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(scaled);
  startHealth = static_cast<float>(totalHealth);
  UIHealth = startHealth;
  if (healthText) healthText->text = HealthLabel(static_cast<float>(totalHealth), startHealth);
  MoveUp();
  currentColor = eP ? eP->SetRandomColor() : sg::Color::white();
  for (auto& b : Base)
    if (b) TweenColor(*b, currentColor, kColorSeconds);
  // The piece list is replaced by the bodies of the chosen model, so RandomPos aims at that model
  // and the break throws its pieces instead of those listed by the designer.
  if (isBoss && bossParent) {
    const int k = BossModel();
    if (sg::Transform* model = bossParent->GetChild(k)) {
      model->gameObject().SetActive(true);
      rbs.clear();
      for (sg::Rigidbody* b : model->gameObject().GetComponentsInChildren<sg::Rigidbody>(true)) rbs.emplace_back(b);
    }
    if (k >= 0 && k < static_cast<int>(Anims.size())) bossAnim = Anims[k];
  }
}

void partsDestroyer::MoveUp() {
  sg::Tweens::Of(world()).LocalMoveY(transform(), 0, kRiseSeconds).SetEase(sg::Ease::OutBack);
}

void partsDestroyer::OnTriggerEnter(sg::Collider& other) {
  // isDone_ is also set when ReduceHealth uses up the booked health, so a building already spent
  // does not start the shooting, and neither does a second collider of the swarm.
  if (isDone_ || !other.gameObject().CompareTag("Player")) return;
  isDone_ = true;
  swarmEntered_ = true;
  if (eP) eP->StartShoot();
}

// ---------------------------------------------------------------------------------------------
// Booking and arrival.

sg::Vector3 partsDestroyer::RandomPos() {
  // The building's own position stands in when there are no pieces or the drawn entry is empty, so
  // a point is queued for each call and the queue stays in step with the missiles.
  sg::Vector3 at = transform().position();
  if (!rbs.empty()) {
    int i = world().random().Range(0, static_cast<int>(rbs.size()));
    if (rbs[i]) at = rbs[i]->transform().position();
  }
  randomPosList.push_back(at);
  return at;
}

// The surplus is what the missile had beyond the need: with 30 left and a power of 50, the health
// becomes -20 and 20 is returned. A result of 0 can mean still standing or spent exactly; isDone_
// tells the two apart.
int partsDestroyer::ReduceHealth(int Val) {
  isHit = true;
  redhealth_ = Val;
  // Booked far below zero by a huge missile, the health stops at the integer limit.
  const long long left = static_cast<long long>(totalHealth) - Val;
  // The lower bound is -INT_MAX rather than INT_MIN so that the negation in the return still fits
  // an int.
  totalHealth = static_cast<int>(std::clamp<long long>(left, -INT_MAX, INT_MAX));
  if (totalHealth > 0) return 0;
  isDone_ = true;
  RemoveTrigger();
  return -totalHealth;
}

// Runs again for each missile booked after the health is spent; clearing the reference makes those
// later calls return at once.
void partsDestroyer::RemoveTrigger() {
  if (!boxColls) return;
  boxColls->SetEnabled(false);
  world().Destroy(boxColls.get());
  boxColls.reset();
}

// The event is a pointer to a member function, so started, failed and completed share one way of
// gathering their arguments. The mission number is one above the stored level, so 4 is reported as
// 5, and 1 is used without an interface.
void partsDestroyer::ReportBoss(BossEvent event, float health) {
  pluginScript* ps = pluginScript::Instance.get();
  if (!ps) return;
  IngameUI* ui = Ui();
  const int mission = (ui ? ui->levelNoPref : 0) + 1;
  const int id = eP ? eP->jackpotbossHealthMultiPref : 0;
  const std::string name = eP ? eP->currentBossName : std::string();
  (ps->*event)(mission, health, id, name);
}

// The end part's own manager takes precedence; the global instance serves only when that link is
// empty. Ui follows the same order.
gamemanager* partsDestroyer::Gm() const { return eP && eP->gM ? eP->gM.get() : gamemanager::Instance.get(); }

IngameUI* partsDestroyer::Ui() const {
  gamemanager* gm = Gm();
  return gm && gm->UI ? gm->UI.get() : IngameUI::Instance.get();
}

// The order inside is fixed: lower the shown health, react or break, drop the oldest target point,
// redraw the bar, then check the outcome, which reads the death flags set by the break.
void partsDestroyer::DestroyParts(sg::Vector3 Pos, bool isLast, bool idestroy) {
  gamemanager* gm = Gm();
  if (!isStarted_) {
    isStarted_ = true;
    if (isBoss) ReportBoss(&pluginScript::JackPotBossStarted, startHealth);
  }
  // A missile flagged to destroy brings the building down whatever health is still shown.
  // Otherwise the power stored by the latest ReduceHealth is taken off: 100 shown and 30 booked
  // leave 70.
  if (idestroy) UIHealth = 0;
  else UIHealth -= static_cast<float>(redhealth_);

  if (UIHealth > 0) {
    if (isBoss) {
      if (isLast) {
        if (bossAnim) bossAnim->SetTrigger("jackpot");
        // The flag is shared with the completed event below, so a fight reports one ending at
        // most.
        if (!eventsCalled) {
          eventsCalled = true;
          ReportBoss(&pluginScript::JackPotBossFailed, UIHealth);
          PlayBossAudio(false);
        }
      } else if (bossAnim) {
        bossAnim->SetTrigger("hurt");
      }
      if (!shakeOnce) {
        shakeOnce = true;
        if (gm) gm->Shake(transform().position());
        if (vM) vM->VibratePeek();
      }
    } else if (vM) {
      vM->VibrateSuccess();
    }
    if (!randomPosList.empty()) randomPosList.pop_front();
    SetHealthBar();
    CheckWin(isLast);
    return;
  }

  // Missiles that reach the rubble skip the break but still take their point off the queue and run
  // the outcome check.
  if (!isDead_) {
    // The pieces are switched on before Blast pushes them, and isDead_ is set before CheckWin
    // reads it.
    if (mainBuilding) mainBuilding->SetActive(false);
    if (PartParent) PartParent->gameObject().SetActive(true);
    isDead_ = true;
    baseY_ = transform().position().y;
    for (auto& b : rbs)
      if (b) Blast(*b, Pos);
    if (gm) gm->Shake(transform().position());
    ChangeColor();
    if (eP) {
      eP->PlaySmokePart(transform().position());
      eP->ChangeEndCam();
    }
    if (isBoss) {
      PlayBossAudio(true);
      isBossDead = true;
      if (bossAnim) bossAnim->SetEnabled(false);
      // Reported before the kill is counted: both events of a fight name the same boss.
      if (!eventsCalled) {
        eventsCalled = true;
        ReportBoss(&pluginScript::JackPotBossCompleted, 0);
      }
      if (eP) eP->SaveBoss();
    }
    if (eP) eP->SaveHighSCore(transform().GetSiblingIndex());
    if (vM) vM->VibrateSuccess();
    // The coins start at the point this missile was aimed at, so the front of the queue must be
    // read before it is popped below.
    if (EconomyManager* economy = eP ? eP->eM.get() : nullptr)
      economy->PlayMoneyParticle(randomPosList.empty() ? Pos : randomPosList.front());
  }
  if (!randomPosList.empty()) randomPosList.pop_front();
  SetHealthBar();
  CheckWin(isLast);
}

// Broken pieces cost physics steps for as long as they move: they fall asleep by their own
// thresholds, and those still moving are frozen after a while or dropped once off the ground.
void partsDestroyer::FixedUpdate() {
  if (!isDead_ || debrisSettled_) return;
  brokenSeconds_ += world().time().fixedDeltaTime;
  // With both limits at 0 the pieces are left to the physics alone.
  if (pieceFreezeSeconds <= 0 && pieceDropDepth <= 0) return;
  const bool freeze = pieceFreezeSeconds > 0 && brokenSeconds_ >= pieceFreezeSeconds;
  for (auto& b : rbs) {
    if (!b || b->isKinematic || !b->gameObject().activeSelf()) continue;
    // With a base at height 2 and a drop depth of 5, a piece is switched off below -3. The test
    // comes before the freeze so that a fallen piece is hidden rather than held in mid-air.
    if (pieceDropDepth > 0 && b->transform().position().y < baseY_ - pieceDropDepth) b->gameObject().SetActive(false);
    else if (freeze) b->isKinematic = true;
  }
  // The pass that freezes leaves each piece kinematic or off, so later steps can stop at the top.
  // With only a drop depth set this stays false and the scan goes on.
  debrisSettled_ = freeze;
}

void partsDestroyer::Blast(sg::Rigidbody& r, sg::Vector3 p) {
  // A kinematic body does not respond to forces, so this has to come first.
  r.isKinematic = false;
  r.AddExplosionForce(Power, p, Radius, Height);
  if (isBoss) r.AddForce(sg::Vector3::forward() * kBossImpulse, sg::ForceMode::Impulse);
}

void partsDestroyer::ChangeColor() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& b : Base) {
    if (!b) continue;
    sg::MeshRenderer* r = b.get();
    // The colour is copied for the second tween, which starts only when the first ends: half a
    // second to white, then a quarter back.
    sg::Color back = currentColor;
    TweenColor(*r, sg::Color::white(), kColorSeconds, [r, back] { TweenColor(*r, back, kFlashBackSeconds); });
    tw.PunchScale(r->transform(), sg::Vector3::one() * kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity);
  }
  if (CountText) {
    sg::TextMesh* t = CountText.get();
    tw.To<sg::Color>(*t, [t] { return t->color; }, [t](sg::Color c) { t->color = c; }, sg::Color(0, 1, 0, 1),
                     kColorSeconds);
  }
  if (ringPart) ringPart->Play();
}

// The fill target is limited to 0 here because UIHealth itself is limited only afterwards. With 45
// of 60 left the bar moves to 0.75 and the text reads 45/60; an overshoot to -10 gives an empty
// bar and 0/60.
void partsDestroyer::SetHealthBar() {
  if (HealthFiller) {
    sg::Image* f = HealthFiller.get();
    float to = startHealth > 0 ? UIHealth / startHealth : 0;
    sg::Tweens::Of(world()).To<float>(*f, [f] { return f->fillAmount(); }, [f](float v) { f->SetFillAmount(v); },
                                      std::max(to, 0.0f), kBarSeconds);
  }
  UIHealth = std::max(UIHealth, 0.0f);
  if (healthText) healthText->text = HealthLabel(UIHealth, startHealth);
  if (UIHealth <= 0 && healthBarUI) healthBarUI->SetActive(false);
}

// The same source serves survival and death; death raises its pitch, and nothing here lowers it
// again.
void partsDestroyer::PlayBossAudio(bool isDead) {
  const int k = BossModel();
  if (k < 0 || k >= static_cast<int>(BossAudio.size()) || !BossAudio[k]) return;
  if (isDead) BossAudio[k]->pitch = kDeathPitch;
  BossAudio[k]->Play();
}

void partsDestroyer::CheckWin(bool isLast) {
  // A dead boss settles the level at once, even if more missiles are in flight; an ordinary
  // building waits for the last one.
  if (!isLast && !isBossDead) return;
  TargetOutcome o;
  if (isBoss) o = isBossDead ? TargetOutcome::BossBroken : TargetOutcome::BossStands;
  else o = isDead_ ? TargetOutcome::Broken : TargetOutcome::Stands;
  // Each missile arriving after the boss's death comes through here again, so the reward needs its
  // own flag while the session manager is called every time.
  if (o == TargetOutcome::BossBroken && !grantedBossReward) {
    grantedBossReward = true;
    if (IngameUI* ui = Ui()) ui->JackpotBossReward();
  }
  lastOutcome_ = o;
  OutcomeCall call = CallFor(o);
  if (gamemanager* gm = Gm()) gm->CheckWin(call.delay, call.isSlowMOOff);
}

SG_REGISTER_COMPONENT(partsDestroyer)

}  // namespace game
