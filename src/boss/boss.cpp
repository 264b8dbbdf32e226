/*
 * Runs the boss encounter as coroutines steered by a per-frame check. StartFight plays an entrance
 * that ends by opening the base-defend panel, and from there either BeginRewardedFight or
 * SkipFight carries on. During the fight Update counts down to the next throw and starts Death
 * when health is used up, while bullets and shot-down throwables lower that health. The clips call
 * Collect or TakeCarried to fill heldThrowable, then Throw to release it. StartFight must come
 * first, because it sets the full health the bars are measured against and the session the later
 * steps use.
 */
#include "boss/boss.h"

#include "boss/throwable.h"
#include "plane/air_wave_manager.h"
#include "plane/player_plane.h"
#include "plane/gun_turret.h"
#include "platform/camera_rig.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "economy/reward_celebration.h"
#include "services/analytics_reporter.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void Boss::Reflect(sg::TypeBuilder<Boss>& r) {
  r.Field("animator", &Boss::animator);
  r.Field("bossCamera", &Boss::bossCamera);
  r.Field("planeShop", &Boss::planeShop);
  r.Field("airWaves", &Boss::airWaves);
  r.Field("playerPlane", &Boss::playerPlane);
  r.Field("health", &Boss::health).Min(0);
  r.Field("canHit", &Boss::canHit);
  r.Field("isFighting", &Boss::isFighting);
  r.Field("throwTimer", &Boss::throwTimer);
  r.Field("bossSkin", &Boss::bossSkin);
  r.Field("entryParticle", &Boss::entryParticle);
  r.Field("gameplayPanel", &Boss::gameplayPanel);
  r.Field("bossPanel", &Boss::bossPanel);
  r.Field("healthFill", &Boss::healthFill);
  r.Field("trailingHealthFill", &Boss::trailingHealthFill);
  r.Field("showsUpInPlace", &Boss::showsUpInPlace);
  r.Field("walksIn", &Boss::walksIn);
  r.Field("walkPoint", &Boss::walkPoint);
  r.Field("reachPoint", &Boss::reachPoint);
  r.Field("hand", &Boss::hand);
  r.Field("grabRadius", &Boss::grabRadius).Min(0);
  r.Field("carriedThrowables", &Boss::carriedThrowables);
  r.Field("heldThrowable", &Boss::heldThrowable);
  r.Field("flightRoot", &Boss::flightRoot);
  r.Field("hipPoint", &Boss::hipPoint);
  r.Field("deathCameraPoint", &Boss::deathCameraPoint);
  r.Field("squidAudio", &Boss::squidAudio);
  r.Field("bossAudio", &Boss::bossAudio);
  r.Field("deathSeconds", &Boss::deathSeconds).Min(0);
  r.Field("adOfferButtons", &Boss::adOfferButtons);
  r.Field("gentleHarmlessThrows", &Boss::gentleHarmlessThrows).Min(0);
  r.Field("collectButton", &Boss::collectButton);
  r.Method("StartFight", &Boss::StartFight);
  r.Method("BeginRewardedFight", &Boss::BeginRewardedFight);
  r.Method("SkipFight", &Boss::SkipFight);
  r.Method("ReduceHealth", &Boss::ReduceHealth);
  // Death schedules this one by its string name through Invoke, so the name here and the one there
  // must change together.
  r.Method("RestoreShopStage", &Boss::RestoreShopStage);
  r.Method("Collect", &Boss::Collect);
  r.Method("TakeCarried", &Boss::TakeCarried);
  r.Method("Throw", &Boss::Throw);
  r.Field("grabRotation", &Boss::grabRotation);
  r.Field("throwRotation", &Boss::throwRotation);
  r.Method("TurnToPile", &Boss::TurnToPile);
  r.Method("TurnToThrow", &Boss::TurnToThrow);
  r.Method("PlaySound", &Boss::PlaySound);
  r.Method("PlayDeathSound", &Boss::PlayDeathSound);
  r.Method("PlaySquidAudio", &Boss::PlaySquidAudio);
  r.Method("PlayEntryParticle", &Boss::PlayEntryParticle);
  r.Method("Shake", &Boss::Shake);
}

namespace {

// An unset reference is skipped, so a scene may leave out a panel or camera without a test at each
// call.
void SetActive(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void Boss::Start() {
  if (!planeShop) planeShop = PlaneShop::Instance;
}

// Prefers the session kept by StartFight and falls back to the current one, so it also works
// before the fight. The result is null without a session or turret, and callers must test it.
GunTurret* Boss::Turret() const {
  LevelSession* levelSession = session_ ? session_.get() : LevelSession::Instance.get();
  if (levelSession && levelSession->turret) return levelSession->turret->GetComponent<GunTurret>();
  return nullptr;
}

PlaneShop* Boss::Shop() const { return planeShop ? planeShop.get() : PlaneShop::Instance.get(); }

// Empty entries do not count: a list holding only unset references gives false, and Death and Gift
// then end in a plain win.
bool Boss::HasEpicSkinLeft() const {
  PlaneShop* shop = Shop();
  if (!shop) return false;
  for (const auto& skin : shop->unownedEpicSkins)
    if (skin) return true;
  return false;
}

// The interface's level number counts from 0 and the report from 1: levelNumber 4 is reported as
// level 5, and a scene without an interface reports 1.
void Boss::Report(bool completed) const {
  AnalyticsReporter* analytics = AnalyticsReporter::Instance.get();
  if (!analytics) return;
  LevelInterface* ui = LevelInterface::Instance.get();
  int level = (ui ? ui->levelNumber : 0) + 1;
  if (completed) analytics->OptionalLevelCompleted(level);
  else analytics->OptionalLevelFailed(level);
}

// Fight start and entrances ---------------------------------------------------------------------

void Boss::StartFight() {
  // The health at this moment becomes the full bar, so it must be taken before the first hit:
  // starting from 50, ten bullets leave 40 / 50 = 0.8.
  totalHealth_ = health;
  session_ = LevelSession::Instance;
  // The first wait is shorter than the later ones. Update counts it down only once canFight_ is
  // set, so the entrance and the player's choice use none of it.
  throwTimer = world().random().Range(kFirstThrowMin, kFirstThrowMax);
  if (GunTurret* gun = Turret()) gun->inBossFight = true;
  // Showing up in place wins when both flags are set.
  if (showsUpInPlace) StartCoroutine(ShowUpEntry());
  else if (walksIn) StartCoroutine(WalkInEntry());
  if (LevelInterface* ui = LevelInterface::Instance.get()) SetActive(ui->commonPanel, false);
  if (AudioManager* audio = AudioManager::instance.get()) audio->Pause("bulletshoot");
}

// The part both entrances share: the gun is put away and the boss camera takes over.
void Boss::ShowOnBossCamera() {
  if (GunTurret* gun = Turret()) gun->canShoot = false;
  SetActive(gameplayPanel, false);
  if (session_) {
    SetActive(session_->gun, false);
    // Set before the boss camera comes on, so the value is already in place for that switch.
    if (session_->cameraBrain) session_->cameraBrain->defaultBlend = 1;
  }
  SetActive(bossCamera, true);
  if (animator) animator->SetTrigger("fight");
}

// The skin appears 1 s after the camera changes and the choice panel 3.5 s later, 4.5 s in all.
sg::Sequence Boss::ShowUpEntry() {
  ShowOnBossCamera();
  co_await sg::Wait(1);
  SetActive(bossSkin, true);
  co_await sg::Wait(3.5f);
  if (LevelInterface* ui = LevelInterface::Instance.get()) SetActive(ui->baseDefendPanel, true);
}

// Two moves share one transform, so each wait must outlast its move: 2 s of walking within 3.1 s,
// then 1 s within 1.9 s. The panel opens after 5 s.
sg::Sequence Boss::WalkInEntry() {
  SetActive(bossSkin, true);
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (walkPoint) tw.Move(transform(), walkPoint->position(), 2).SetEase(sg::Ease::Linear);
  ShowOnBossCamera();
  co_await sg::Wait(3.1f);
  if (reachPoint) tw.Move(transform(), reachPoint->position(), 1).SetEase(sg::Ease::Linear);
  co_await sg::Wait(1.9f);
  if (LevelInterface* ui = LevelInterface::Instance.get()) SetActive(ui->baseDefendPanel, true);
}

// The rewarded fight ----------------------------------------------------------------------------

void Boss::BeginRewardedFight() { StartCoroutine(FightStart()); }

// The flags rise only after the 1 s wait, so until then the throw timer stands still and bullets
// do no damage. isFighting stays set afterwards, which is how Death knows that the skin was earned
// by fighting.
sg::Sequence Boss::FightStart() {
  SetActive(bossCamera, false);
  if (LevelInterface* ui = LevelInterface::Instance.get()) SetActive(ui->bossFightPanel, true);
  co_await sg::Wait(1);
  if (session_) SetActive(session_->gun, true);
  canFight_ = true;
  SetActive(bossPanel, true);
  if (GunTurret* gun = Turret()) gun->canShoot = true;
  canHit = true;
  isFighting = true;
}

void Boss::Update() {
  if (canFight_) {
    if (health > 0) {
      if (throwTimer <= 0) {
        // This only starts the clip; the object leaves the hand when the clip calls Throw.
        if (animator) animator->SetTrigger("throw");
        throwTimer = world().random().Range(kThrowMin, kThrowMax);
      } else {
        throwTimer -= world().time().deltaTime;
      }
    } else {
      // Cleared before Death starts, so the next frame does not start a second one.
      canFight_ = false;
      isDead_ = true;
      StartCoroutine(Death());
    }
  }
  if (isDead_) FollowHip();
}

// Follows the falling body across the ground but keeps the point's own height: hip (4, 1, 9) with
// the point at (0, 6, 0) gives (4, 6, 9).
void Boss::FollowHip() {
  if (!deathCameraPoint || !hipPoint) return;
  sg::Vector3 hip = hipPoint->position();
  sg::Vector3 p = deathCameraPoint->position();
  deathCameraPoint->SetPosition(sg::Vector3(hip.x, p.y, hip.z));
}

// The trailing bar waits and then moves more slowly, so the lost part stays visible for a moment.
// For a bullet the main bar is done after 0.1 s, while the trailing one starts at 0.5 s and ends
// at 0.8 s. A total of 0 gives an empty bar instead of a division by zero.
void Boss::FillBars(float first, float secondDelay, float second) {
  float v = totalHealth_ > 0 ? health / totalHealth_ : 0;
  if (healthFill) sg::TweenFillAmount(*healthFill, v, first);
  if (trailingHealthFill) sg::TweenFillAmount(*trailingHealthFill, v, second).SetDelay(secondDelay);
}

void Boss::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("bullet") || !canHit) return;
  sg::Vector3 at = other.transform().position();
  if (airWaves) airWaves->PlayHit(at, kBulletSound);
  health -= 1;
  FillBars(0.1f, 0.5f, 0.3f);
  if (airWaves) airWaves->ShowBossDamage(at, kDamageLabel);
  // Switching the bullet off uses it up, so it cannot go on to hit again.
  other.gameObject().SetActive(false);
}

// Unlike a bullet hit, this does not look at canHit. Health may pass below zero: hits of 20 take
// 50 to 30, 10 and -10, which is why Update tests for more than 0 and not for equality.
void Boss::ReduceHealth(int no) {
  health -= static_cast<float>(no);
  FillBars(0.3f, 0.8f, 0.6f);
  if (animator) animator->SetTrigger("hurt");
}

// Throwing ----------------------------------------------------------------------------------------

void Boss::Collect() {
  if (!hand) return;
  // Takes the first match in the order the query returns, which need not be the nearest. With no
  // match heldThrowable keeps its value.
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(hand->position(), grabRadius)) {
    if (!c->CompareTag("obs")) continue;
    // The object that carries the flight, else the volume itself.
    sg::GameObject* obj = &c->gameObject();
    if (auto* t = c->gameObject().GetComponentInParent<Throwable>()) obj = &t->gameObject();
    heldThrowable = obj;
    obj->transform().SetParent(hand.get(), false);
    obj->transform().SetLocalPosition(sg::Vector3::zero());
    return;
  }
}

void Boss::TakeCarried() {
  if (carriedThrowables.empty()) return;
  // The index moves on before it is used, so three carried objects are taken in the order 1, 2, 0.
  carriedIndex_ = (carriedIndex_ + 1) % static_cast<int>(carriedThrowables.size());
  heldThrowable = carriedThrowables[carriedIndex_];
}

void Boss::Throw() {
  if (!heldThrowable) return;
  sg::GameObject& obj = *heldThrowable;
  obj.SetActive(true);
  obj.transform().SetParent(flightRoot.get(), true);
  // The boss and the effects are handed over before the component is enabled, so it has both when
  // it starts to run.
  if (auto* t = obj.GetComponent<Throwable>()) {
    t->boss = this;
    t->airWaves = airWaves;
    t->SetEnabled(true);
  }
  // With the hand emptied, a repeated call does nothing until another object is taken.
  heldThrowable.reset();
}

// With an allowance of 2 the first two calls return true and the later ones false. A refused call
// does not count.
bool Boss::TakeHarmlessThrow() {
  if (harmlessThrows_ >= gentleHarmlessThrows) return false;
  ++harmlessThrows_;
  return true;
}

void Boss::TurnToPile() { sg::Tweens::Of(world()).LocalRotate(transform(), grabRotation, 0.5f); }
void Boss::TurnToThrow() { sg::Tweens::Of(world()).LocalRotate(transform(), throwRotation, 0.2f); }

void Boss::PlaySound() {
  if (bossAudio) bossAudio->Play();
}

void Boss::PlayDeathSound() {
  if (!bossAudio) return;
  bossAudio->pitch = 2;
  bossAudio->Play();
}

void Boss::PlaySquidAudio() {
  if (squidAudio) squidAudio->Play();
}

void Boss::PlayEntryParticle() {
  if (entryParticle) entryParticle->Play();
  if (LevelSession* levelSession = LevelSession::Instance.get()) levelSession->BulletShake(transform().position());
}

void Boss::Shake() {
  if (LevelSession* levelSession = LevelSession::Instance.get()) levelSession->BulletShake(transform().position());
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play("walk");
}

// Death and gift ----------------------------------------------------------------------------------

void Boss::ShowChest() {
  // Needs session_, which is why Gift fills it in before calling.
  if (!session_) return;
  session_->Shake(transform().position());
  SetActive(session_->chest, true);
  if (session_->smoke) session_->smoke->Play();
}

sg::Sequence Boss::Death() {
  SetActive(bossPanel, false);
  // Both the object in the hand and those under flightRoot are hidden, so no throw carries on
  // during the fall.
  SetActive(heldThrowable, false);
  if (flightRoot) flightRoot->gameObject().SetActive(false);
  GunTurret* gun = Turret();
  if (gun) gun->canShoot = false;
  if (session_) SetActive(session_->gun, false);
  if (playerPlane && playerPlane->circlingAnimator) playerPlane->circlingAnimator->SetEnabled(false);
  if (animator) animator->SetTrigger("dead");
  SetActive(bossCamera, true);
  if (AudioManager* audio = AudioManager::instance.get()) audio->Pause("bulletshoot");
  co_await sg::Wait(1);
  world().time().timeScale = kDeathScale;
  // The wait runs in scaled time: 0.5 s at scale 0.3 lasts about 1.7 real seconds. The scale must
  // return to 1 before the next wait, or that would stretch too.
  co_await sg::Wait(kDeathSlowWait);
  world().time().timeScale = 1;
  co_await sg::Wait(static_cast<float>(deathSeconds));
  SetActive(bossCamera, false);
  LevelInterface* ui = LevelInterface::Instance.get();
  if (!HasEpicSkinLeft()) {
    SetActive(bossPanel, false);
    if (ui) ui->Win(1);
  } else {
    ShowChest();
    co_await sg::Wait(kChestWait);
    PlaneShop* shop = Shop();
    // The offer comes before the grant below, which gives the skin that was offered.
    if (shop) shop->OfferEpicSkin(session_ ? session_->baseLevelNumber : 0);
    if (session_) SetActive(session_->epicSkinUnlockPanel, true);
    if (isFighting) {
      if (shop) shop->GrantOfferedSkin();
      for (auto& b : adOfferButtons) SetActive(b, false);
      SetActive(collectButton, true);
      if (shop && shop->celebration) {
        shop->celebration->RewardCollected(kRewardSeconds);
        shop->celebration->gameObject().SetActive(true);
      }
      // The stage is restored at 2.52 s and the win follows at 2.6 s, so the shop is back in order
      // just before the win shows.
      Invoke("RestoreShopStage", kRewardSeconds);
      if (ui) ui->Win(kRewardWinDelay);
    }
    if (session_) session_->bossCamera = bossCamera;
  }
  Report(true);
}

void Boss::SkipFight() { StartCoroutine(Gift()); }

// The skin is only offered here, not granted as after a won fight, so the offer's own buttons stay
// as they are.
sg::Sequence Boss::Gift() {
  // The choice is made: its panel goes (the fight's ad hides it the same way).
  if (LevelInterface* ui = LevelInterface::Instance.get()) SetActive(ui->baseDefendPanel, false);
  if (!HasEpicSkinLeft()) {
    SetActive(bossCamera, false);
    SetActive(bossPanel, false);
    if (LevelInterface* ui = LevelInterface::Instance.get()) ui->Win(1);
    co_return;
  }
  session_ = session_ ? session_ : LevelSession::Instance;
  SetActive(bossPanel, false);
  SetActive(bossCamera, false);
  ShowChest();
  co_await sg::Wait(kChestWait);
  if (PlaneShop* shop = Shop()) shop->OfferEpicSkin(session_ ? session_->baseLevelNumber : 0);
  if (session_) {
    SetActive(session_->epicSkinUnlockPanel, true);
    session_->bossCamera = bossCamera;
  }
}

void Boss::RestoreShopStage() {
  LevelSession* levelSession = session_ ? session_.get() : LevelSession::Instance.get();
  PlaneShop* shop = Shop();
  if (shop && shop->stage) {
    // Model numbers passed here start at 1: rocketModel 2 shows model 3, and without a session
    // model 1 is shown.
    shop->stage->ShowUnlockModel((levelSession ? levelSession->rocketModel : 0) + 1, false);
    SetActive(shop->stage->unlockedLook, false);
  }
  if (levelSession) levelSession->SetLight();
}

SG_REGISTER_COMPONENT(Boss)

}  // namespace game
