#include "boss/boss.h"

#include "boss/throwobjects.h"
#include "plane/ai_manager.h"
#include "plane/plane_cntrlr.h"
#include "plane/shooter_cntrl.h"
#include "platform/camera_rig.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "economy/reward_shower.h"
#include "services/plugin_script.h"
#include "shop/shop_obj.h"
#include "shop/shopmanager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void Boss::Reflect(sg::TypeBuilder<Boss>& r) {
  r.Field("anim", &Boss::anim);
  r.Field("bossCam", &Boss::bossCam);
  r.Field("sM", &Boss::sM);
  r.Field("aM", &Boss::aM);
  r.Field("pC", &Boss::pC);
  r.Field("health", &Boss::health).Min(0);
  r.Field("canHit", &Boss::canHit);
  r.Field("bossFIghting", &Boss::bossFIghting);
  r.Field("throwTimer", &Boss::throwTimer);
  r.Field("BossSkin", &Boss::BossSkin);
  r.Field("entryParticle", &Boss::entryParticle);
  r.Field("gameplaypanel", &Boss::gameplaypanel);
  r.Field("bosspanel", &Boss::bosspanel);
  r.Field("firstSlider", &Boss::firstSlider);
  r.Field("secoundSlider", &Boss::secoundSlider);
  r.Field("isKong", &Boss::isKong);
  r.Field("isGodzilla", &Boss::isGodzilla);
  r.Field("movePos", &Boss::movePos);
  r.Field("reachPos", &Boss::reachPos);
  r.Field("handPos", &Boss::handPos);
  r.Field("COllectRadius", &Boss::COllectRadius).Min(0);
  r.Field("tO", &Boss::tO);
  r.Field("throwObj", &Boss::throwObj);
  r.Field("rotParent", &Boss::rotParent);
  r.Field("bossHipPos", &Boss::bossHipPos);
  r.Field("bossCamPos", &Boss::bossCamPos);
  r.Field("squidAudio", &Boss::squidAudio);
  r.Field("bossAudio", &Boss::bossAudio);
  r.Field("bossKillTime", &Boss::bossKillTime).Min(0);
  r.Field("adOfferButtons", &Boss::adOfferButtons);
  r.Field("gentleHarmlessThrows", &Boss::gentleHarmlessThrows).Min(0);
  r.Field("collectButton", &Boss::collectButton);
  r.Method("StartFight", &Boss::StartFight);
  r.Method("PlayBossFIghtButton", &Boss::PlayBossFIghtButton);
  r.Method("StopBossFight", &Boss::StopBossFight);
  r.Method("ReduceHealth", &Boss::ReduceHealth);
  r.Method("ResetToBomb", &Boss::ResetToBomb);
  r.Method("Collect", &Boss::Collect);
  r.Method("CollectRocket", &Boss::CollectRocket);
  r.Method("Throw", &Boss::Throw);
  r.Field("grabRotation", &Boss::grabRotation);
  r.Field("throwRotation", &Boss::throwRotation);
  r.Method("RotateStart", &Boss::RotateStart);
  r.Method("RotateEnd", &Boss::RotateEnd);
  r.Method("PlaySound", &Boss::PlaySound);
  r.Method("PlayDieSound", &Boss::PlayDieSound);
  r.Method("PlaySquidAudio", &Boss::PlaySquidAudio);
  r.Method("PlayEntryParticle", &Boss::PlayEntryParticle);
  r.Method("Shake", &Boss::Shake);
}

namespace {

void SetActive(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void Boss::Start() {
  if (!sM) sM = shopmanager::Instance;
}

ShooterCntrl* Boss::Turret() const {
  gamemanager* gm = gM_ ? gM_.get() : gamemanager::Instance.get();
  if (gm && gm->sC) return gm->sC->GetComponent<ShooterCntrl>();
  return nullptr;
}

shopmanager* Boss::Shop() const { return sM ? sM.get() : shopmanager::Instance.get(); }

bool Boss::HasEpicSkinLeft() const {
  shopmanager* shop = Shop();
  if (!shop) return false;
  for (const auto& skin : shop->epicSkinsShopNew)
    if (skin) return true;
  return false;
}

void Boss::Report(bool completed) const {
  pluginScript* ps = pluginScript::Instance.get();
  if (!ps) return;
  IngameUI* ui = IngameUI::Instance.get();
  int level = (ui ? ui->levelNoPref : 0) + 1;
  if (completed) ps->OptionalLevelCompleted(level);
  else ps->OptionalLevelFailed(level);
}

// Fight start and entrances ---------------------------------------------------------------------

void Boss::StartFight() {
  totalHealth_ = health;
  gM_ = gamemanager::Instance;
  throwTimer = world().random().Range(kFirstThrowMin, kFirstThrowMax);
  if (ShooterCntrl* gun = Turret()) gun->bossFight = true;
  if (isKong) StartCoroutine(KongEntry());
  else if (isGodzilla) StartCoroutine(GodzillaEntry());
  if (IngameUI* ui = IngameUI::Instance.get()) SetActive(ui->commonPanel, false);
  if (AudioManager* am = AudioManager::instance.get()) am->Pause("bulletshoot");
}

// The part both entrances share: the gun is put away and the boss camera takes over.
void Boss::ShowOnBossCam() {
  if (ShooterCntrl* gun = Turret()) gun->canshoot = false;
  SetActive(gameplaypanel, false);
  if (gM_) {
    SetActive(gM_->gunObj, false);
    if (gM_->cB) gM_->cB->defaultBlend = 1;
  }
  SetActive(bossCam, true);
  if (anim) anim->SetTrigger("fight");
}

sg::Sequence Boss::KongEntry() {
  ShowOnBossCam();
  co_await sg::Wait(1);
  SetActive(BossSkin, true);
  co_await sg::Wait(3.5f);
  if (IngameUI* ui = IngameUI::Instance.get()) SetActive(ui->baseDefendPanel, true);
}

sg::Sequence Boss::GodzillaEntry() {
  SetActive(BossSkin, true);
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (movePos) tw.Move(transform(), movePos->position(), 2).SetEase(sg::Ease::Linear);
  ShowOnBossCam();
  co_await sg::Wait(3.1f);
  if (reachPos) tw.Move(transform(), reachPos->position(), 1).SetEase(sg::Ease::Linear);
  co_await sg::Wait(1.9f);
  if (IngameUI* ui = IngameUI::Instance.get()) SetActive(ui->baseDefendPanel, true);
}

// The rewarded fight ----------------------------------------------------------------------------

void Boss::PlayBossFIghtButton() { StartCoroutine(FightStart()); }

sg::Sequence Boss::FightStart() {
  SetActive(bossCam, false);
  if (IngameUI* ui = IngameUI::Instance.get()) SetActive(ui->BossFightPanel, true);
  co_await sg::Wait(1);
  if (gM_) SetActive(gM_->gunObj, true);
  canFight_ = true;
  SetActive(bosspanel, true);
  if (ShooterCntrl* gun = Turret()) gun->canshoot = true;
  canHit = true;
  bossFIghting = true;
}

void Boss::Update() {
  if (canFight_) {
    if (health > 0) {
      if (throwTimer <= 0) {
        if (anim) anim->SetTrigger("throw");
        throwTimer = world().random().Range(kThrowMin, kThrowMax);
      } else {
        throwTimer -= world().time().deltaTime;
      }
    } else {
      canFight_ = false;
      isDead_ = true;
      StartCoroutine(Death());
    }
  }
  if (isDead_) CameraStep();
}

void Boss::CameraStep() {
  if (!bossCamPos || !bossHipPos) return;
  sg::Vector3 hip = bossHipPos->position();
  sg::Vector3 p = bossCamPos->position();
  bossCamPos->SetPosition(sg::Vector3(hip.x, p.y, hip.z));
}

void Boss::FillBars(float first, float secondDelay, float second) {
  float v = totalHealth_ > 0 ? health / totalHealth_ : 0;
  if (firstSlider) sg::TweenFillAmount(*firstSlider, v, first);
  if (secoundSlider) sg::TweenFillAmount(*secoundSlider, v, second).SetDelay(secondDelay);
}

void Boss::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("bullet") || !canHit) return;
  sg::Vector3 at = other.transform().position();
  if (aM) aM->PlayHit(at, kBulletSound);
  health -= 1;
  FillBars(0.1f, 0.5f, 0.3f);
  if (aM) aM->ShowBossKill(at, kDamageLabel);
  other.gameObject().SetActive(false);
}

void Boss::ReduceHealth(int no) {
  health -= static_cast<float>(no);
  FillBars(0.3f, 0.8f, 0.6f);
  if (anim) anim->SetTrigger("hurt");
}

// Throwing ----------------------------------------------------------------------------------------

void Boss::Collect() {
  if (!handPos) return;
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(handPos->position(), COllectRadius)) {
    if (!c->CompareTag("obs")) continue;
    // The object that carries the flight, else the volume itself.
    sg::GameObject* obj = &c->gameObject();
    if (auto* t = c->gameObject().GetComponentInParent<throwobjects>()) obj = &t->gameObject();
    throwObj = obj;
    obj->transform().SetParent(handPos.get(), false);
    obj->transform().SetLocalPosition(sg::Vector3::zero());
    return;
  }
}

void Boss::CollectRocket() {
  if (tO.empty()) return;
  toCount_ = (toCount_ + 1) % static_cast<int>(tO.size());
  throwObj = tO[toCount_];
}

void Boss::Throw() {
  if (!throwObj) return;
  sg::GameObject& obj = *throwObj;
  obj.SetActive(true);
  obj.transform().SetParent(rotParent.get(), true);
  if (auto* t = obj.GetComponent<throwobjects>()) {
    t->bS = this;
    t->aM = aM;
    t->SetEnabled(true);
  }
  throwObj.reset();
}

bool Boss::TakeHarmlessThrow() {
  if (harmlessThrows_ >= gentleHarmlessThrows) return false;
  ++harmlessThrows_;
  return true;
}

void Boss::RotateStart() { sg::Tweens::Of(world()).LocalRotate(transform(), grabRotation, 0.5f); }
void Boss::RotateEnd() { sg::Tweens::Of(world()).LocalRotate(transform(), throwRotation, 0.2f); }

void Boss::PlaySound() {
  if (bossAudio) bossAudio->Play();
}

void Boss::PlayDieSound() {
  if (!bossAudio) return;
  bossAudio->pitch = 2;
  bossAudio->Play();
}

void Boss::PlaySquidAudio() {
  if (squidAudio) squidAudio->Play();
}

void Boss::PlayEntryParticle() {
  if (entryParticle) entryParticle->Play();
  if (gamemanager* gm = gamemanager::Instance.get()) gm->BulletShake(transform().position());
}

void Boss::Shake() {
  if (gamemanager* gm = gamemanager::Instance.get()) gm->BulletShake(transform().position());
  if (AudioManager* am = AudioManager::instance.get()) am->Play("walk");
}

// Death and gift ----------------------------------------------------------------------------------

void Boss::ShowChest() {
  if (!gM_) return;
  gM_->Shake(transform().position());
  SetActive(gM_->ChestObj, true);
  if (gM_->smokePart) gM_->smokePart->Play();
}

sg::Sequence Boss::Death() {
  SetActive(bosspanel, false);
  SetActive(throwObj, false);
  if (rotParent) rotParent->gameObject().SetActive(false);
  ShooterCntrl* gun = Turret();
  if (gun) gun->canshoot = false;
  if (gM_) SetActive(gM_->gunObj, false);
  if (pC && pC->bossFightRotateAnim) pC->bossFightRotateAnim->SetEnabled(false);
  if (anim) anim->SetTrigger("dead");
  SetActive(bossCam, true);
  if (AudioManager* am = AudioManager::instance.get()) am->Pause("bulletshoot");
  co_await sg::Wait(1);
  world().time().timeScale = kDeathScale;
  co_await sg::Wait(kDeathSlowWait);
  world().time().timeScale = 1;
  co_await sg::Wait(static_cast<float>(bossKillTime));
  SetActive(bossCam, false);
  IngameUI* ui = IngameUI::Instance.get();
  if (!HasEpicSkinLeft()) {
    SetActive(bosspanel, false);
    if (ui) ui->Win(1);
  } else {
    ShowChest();
    co_await sg::Wait(kChestWait);
    shopmanager* shop = Shop();
    if (shop) shop->AssignBaseRewardSkin(gM_ ? gM_->baseLevelNo : 0);
    if (gM_) SetActive(gM_->EpicSkinUnlockPanel, true);
    if (bossFIghting) {
      if (shop) shop->GrantEpicSkinBoss();
      for (auto& b : adOfferButtons) SetActive(b, false);
      SetActive(collectButton, true);
      if (shop && shop->rS) {
        shop->rS->RewardCollected(kRewardSeconds);
        shop->rS->gameObject().SetActive(true);
      }
      Invoke("ResetToBomb", kRewardSeconds);
      if (ui) ui->Win(kRewardWinDelay);
    }
    if (gM_) gM_->bossCam = bossCam;
  }
  Report(true);
}

void Boss::StopBossFight() { StartCoroutine(Gift()); }

sg::Sequence Boss::Gift() {
  // The choice is made: its panel goes (the fight's ad hides it the same way).
  if (IngameUI* ui = IngameUI::Instance.get()) SetActive(ui->baseDefendPanel, false);
  if (!HasEpicSkinLeft()) {
    SetActive(bossCam, false);
    SetActive(bosspanel, false);
    if (IngameUI* ui = IngameUI::Instance.get()) ui->Win(1);
    co_return;
  }
  gM_ = gM_ ? gM_ : gamemanager::Instance;
  SetActive(bosspanel, false);
  SetActive(bossCam, false);
  ShowChest();
  co_await sg::Wait(kChestWait);
  if (shopmanager* shop = Shop()) shop->AssignBaseRewardSkin(gM_ ? gM_->baseLevelNo : 0);
  if (gM_) {
    SetActive(gM_->EpicSkinUnlockPanel, true);
    gM_->bossCam = bossCam;
  }
}

void Boss::ResetToBomb() {
  gamemanager* gm = gM_ ? gM_.get() : gamemanager::Instance.get();
  shopmanager* shop = Shop();
  if (shop && shop->sO) {
    shop->sO->setLoadImg((gm ? gm->rocketNoPref : 0) + 1, false);
    SetActive(shop->sO->UnlockObj, false);
  }
  if (gm) gm->SetLight();
}

SG_REGISTER_COMPONENT(Boss)

}  // namespace game
