/*
 * Shows the player's chosen plane and drives its flights and the opening of a boss fight. SetPlane
 * picks the model and SetPlaneSkin its texture, both from the shop's current selection. Update
 * moves the plane by speed unless stopPlane is set, while the scripted flights use tweens instead.
 * In base levels the End trigger starts BossAttack, a timed sequence that borrows speed and
 * stopPlane for the approach. The shop, base manager and boss are held as plain objects and
 * reached by component, field and method name, so those strings must match their targets.
 */
#include "plane/plane_cntrlr.h"

#include "plane/scroll_bg.h"
#include "plane/shooter_cntrl.h"
#include "plane/shop_values.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "services/plugin_script.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/scene_calls.h"

namespace game {

void planeCntrlr::Reflect(sg::TypeBuilder<planeCntrlr>& r) {
  r.Field("sM", &planeCntrlr::sM);
  r.Field("planeParent", &planeCntrlr::planeParent).Required();
  r.Field("stopPlane", &planeCntrlr::stopPlane);
  r.Field("jetSkin", &planeCntrlr::jetSkin);
  r.Field("wings", &planeCntrlr::wings);
  r.Field("epicExtras", &planeCntrlr::epicExtras);
  r.Field("speed", &planeCntrlr::speed);
  r.Field("JetAudio", &planeCntrlr::JetAudio);
  r.Field("bM", &planeCntrlr::bM);
  r.Field("bossFightRotateAnim", &planeCntrlr::bossFightRotateAnim);
  r.Field("sC", &planeCntrlr::sC);
  r.Field("bS", &planeCntrlr::bS);
  r.Field("isHotageMove", &planeCntrlr::isHotageMove);
  r.Field("hostageMovePos", &planeCntrlr::hostageMovePos);
  r.Field("scaleVal", &planeCntrlr::scaleVal);
  r.Field("missilesObj", &planeCntrlr::missilesObj);
  r.Field("enemyCam", &planeCntrlr::enemyCam);
  r.Field("planeAnim", &planeCntrlr::planeAnim);
  r.Field("isFightLevel", &planeCntrlr::isFightLevel);
  r.Field("RVSkinButton", &planeCntrlr::RVSkinButton);
  r.Field("FreeSkinButton", &planeCntrlr::FreeSkinButton);
  r.Field("SkinRewardImg", &planeCntrlr::SkinRewardImg);
  r.Field("SkinSprite", &planeCntrlr::SkinSprite);
  r.Field("BossImg", &planeCntrlr::BossImg);
  r.Field("FightBossImg", &planeCntrlr::FightBossImg);
  r.Field("bossNameText", &planeCntrlr::bossNameText);
  r.Field("bossName", &planeCntrlr::bossName);
  r.Method("SetPlane", &planeCntrlr::SetPlane);
  r.Method("SetPlaneSkin", &planeCntrlr::SetPlaneSkin);
  r.Method("MovePlane", &planeCntrlr::MovePlane);
  r.Method("FadeVol", &planeCntrlr::FadeVol);
  r.Method("OffPlane", &planeCntrlr::OffPlane);
  r.Method("OnPlane", &planeCntrlr::OnPlane);
  // Start schedules this method by the same string, so the two spellings have to stay equal.
  r.Method("UnparentMissile", &planeCntrlr::UnparentMissile);
  r.Method("MoveHostagePlane", &planeCntrlr::MoveHostagePlane);
  r.Method("StopBossFight", &planeCntrlr::StopBossFight);
  r.Method("RvBossAttack", &planeCntrlr::RvBossAttack);
  r.Method("GrantRvBoss", &planeCntrlr::GrantRvBoss);
}

void planeCntrlr::Start() {
  gamemanager* gm = gamemanager::Instance.get();
  if (gm && gm->isBaseLevel && bM) {
    // The base manager activates this level's boss; it is then the live boss of the scene.
    CallOn(bM, "SetBoss");
    if (sg::Component* boss = FindComponentNamed(world(), "Boss")) bS = &boss->gameObject();
    CallOn(bM, "SetRotParent");
  }
  // Runs in every kind of level, so the model and skin are in place before any later flight shows
  // them.
  SetPlane();
  if (isFightLevel) Invoke("UnparentMissile", kFightReleaseDelay);
}

// Looks the selection up on each call, so a plane changed in the shop gets its own sound. The
// result is null when the selected plane has no audio entry, and callers test for that.
sg::AudioSource* planeCntrlr::Jet() const {
  int p = SelectedPlane(sM.get(), world());
  return p >= 0 && p < static_cast<int>(JetAudio.size()) ? JetAudio[p].get() : nullptr;
}

// Model and skin ---------------------------------------------------------------------------------

void planeCntrlr::SetPlane() {
  if (!planeParent) return;
  // All models are hidden first, so calling this again after a new selection leaves just one of
  // them visible.
  for (int i = 0; i < planeParent->childCount(); ++i) planeParent->GetChild(i)->gameObject().SetActive(false);
  if (sg::Transform* chosen = planeParent->GetChild(SelectedPlane(sM.get(), world())))
    chosen->gameObject().SetActive(true);
  SetPlaneSkin();
}

std::string planeCntrlr::SkinTexture() const {
  int p = SelectedPlane(sM.get(), world());
  if (p < 0 || p >= static_cast<int>(jetSkin.size()) || !jetSkin[p]) return {};
  // The shop shows the chosen skin's extra parts as it hands out the texture.
  if (sg::Component* shop = ComponentNamed(sM.get(), "shopmanager")) shop->CallMethod("SetJetSkin");
  // Read after the shop call, so a texture the shop has just put on the body is the one returned.
  return jetSkin[p]->material().texture;
}

void planeCntrlr::SetPlaneSkin() {
  int p = SelectedPlane(sM.get(), world());
  std::string texture = SkinTexture();
  if (p >= 0 && p < static_cast<int>(jetSkin.size()) && jetSkin[p]) jetSkin[p]->material().texture = texture;
  for (auto& w : wings)
    if (w) w->material().texture = texture;
  // Only skins of kind 1 have extra parts that need the texture as well.
  if (SelectedSkinKind(sM.get(), world()) == 1) ChangeExtraMat(p, SelectedEpicSkin(sM.get(), world()));
}

void planeCntrlr::ChangeExtraMat(int jetNo, int ShopINo) {
  // The extras are nested by skin and then by plane: skin 2 on plane 1 is child 1 of child 2. A
  // combination without a part is skipped.
  sg::Transform* skin = epicExtras ? epicExtras->transform().GetChild(ShopINo) : nullptr;
  sg::Transform* part = skin ? skin->GetChild(jetNo) : nullptr;
  if (!part) return;
  if (auto* mr = part->gameObject().GetComponent<sg::MeshRenderer>()) mr->material().texture = SkinTexture();
}

// Flight -----------------------------------------------------------------------------------------

void planeCntrlr::Update() {
  if (stopPlane) return;
  sg::Transform& t = transform();
  // The world forward applied in the plane's own axes, as the flight was tuned with it.
  t.Translate(t.forward() * speed * world().time().deltaTime, sg::Space::Self);
}

void planeCntrlr::MovePlane() {
  if (planeParent) planeParent->gameObject().SetActive(true);
  transform().SetPosition(sg::Vector3::zero());
  // Keeps Update from adding its own movement to the tween.
  stopPlane = true;
  sg::Ref<sg::GameObject> self(&gameObject());
  // The flight starts after 0.1 s and ends at 2.1 s, when the object switches itself off. The
  // sound fade below has no such delay. The checked reference covers a plane that is destroyed on
  // the way.
  sg::Tweens::Of(world()).MoveZ(transform(), kFlyOffZ, kFlyOffSeconds).SetDelay(kFlyOffDelay).OnComplete([self] {
    if (self) self->SetActive(false);
  });
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, 0, kFlyOffSeconds);
}

void planeCntrlr::FadeVol() {
  // The plane is held by zero speed here and not by stopPlane, so a later OnPlane shows it but
  // does not set it moving again.
  speed = 0;
  transform().SetPosition(sg::Vector3::zero());
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, kLowVolume, kFadeSeconds);
}

void planeCntrlr::OffPlane() {
  stopPlane = true;
  // Hides the model through planeParent and does not switch off this component's own object.
  if (planeParent) planeParent->gameObject().SetActive(false);
}

void planeCntrlr::OnPlane() {
  stopPlane = false;
  if (planeParent) planeParent->gameObject().SetActive(true);
}

void planeCntrlr::UnparentMissile() {
  // Detached with its world pose kept, so the camera stays where it is and no longer follows the
  // plane.
  if (enemyCam) enemyCam->transform().SetParent(nullptr, true);
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, kLowVolume, kFadeSeconds);
}

void planeCntrlr::MoveHostagePlane() {
  // An earlier fly-off may have switched the object off, so it is turned on before anything else.
  gameObject().SetActive(true);
  isHotageMove = true;
  sg::Transform& t = transform();
  if (hostageMovePos) t.SetPosition(hostageMovePos->position());
  t.SetLocalScale(sg::Vector3(scaleVal, scaleVal, scaleVal));
  t.SetLocalRotation(sg::Quaternion::identity());
  if (planeAnim) planeAnim->SetTrigger("land");
  sg::Ref<sg::GameObject> self(&gameObject());
  sg::Tweens::Of(world())
      .MoveX(t, t.position().x + kHostageDistance, kHostageSeconds)
      .SetEase(sg::Ease::Linear)
      .OnComplete([self] {
        if (self) self->SetActive(false);
      });
  // Undoes an earlier fade, which may have left the sound silent or at 0.1.
  if (sg::AudioSource* jet = Jet()) jet->volume = 1;
}

// Base levels ------------------------------------------------------------------------------------

void planeCntrlr::OnTriggerEnter(sg::Collider& other) {
  // The isDOne_ flag lets the boss sequence start once, even if the marker is touched again.
  if (other.CompareTag("End") && !isDOne_) {
    isDOne_ = true;
    if (sg::GameObject* scroller = ReadLink(ComponentNamed(bM.get(), "basemanager"), "BgMove"))
      if (auto* s = scroller->GetComponent<scrollBg>()) s->SetEnabled(false);
    StartCoroutine(BossAttack());
  }
  if (other.CompareTag("base") && missilesObj) missilesObj->SetActive(true);
}

sg::Sequence planeCntrlr::BossAttack() {
  if (sC) sC->StopSHooting();
  CallOn(bS, "StartFight");
  // Update carries out the approach: during the one second wait the plane covers about 17 units,
  // provided stopPlane is false. Then it is stopped, and after another second it rises and the
  // boss panel is filled in.
  speed = kBossApproachSpeed;
  co_await sg::Wait(1);
  stopPlane = true;
  speed = 0;
  co_await sg::Wait(1);
  if (bossFightRotateAnim) bossFightRotateAnim->SetEnabled(true);
  sg::Tweens::Of(world()).MoveY(transform(), kBossHeight, kBossRiseSeconds);
  gamemanager* gm = gamemanager::Instance.get();
  int b = gm ? gm->baseLevelNo : 0;
  // The level number indexes three separate lists, and each is checked by its own length, so a
  // missing entry leaves that picture or text as it was.
  if (SkinRewardImg && b >= 0 && b < static_cast<int>(SkinSprite.size())) SkinRewardImg->SetSprite(SkinSprite[b]);
  sg::Json sprites = ReadField(ComponentNamed(bM.get(), "basemanager"), "bossPrite");
  if (sprites.is_array() && b >= 0 && b < static_cast<int>(sprites.size()) && sprites[b].is_string()) {
    if (BossImg) BossImg->SetSprite(sprites[b].get<std::string>());
    if (FightBossImg) FightBossImg->SetSprite(sprites[b].get<std::string>());
  }
  if (bossNameText && b >= 0 && b < static_cast<int>(bossName.size()))
    bossNameText->SetText("DEFEAT " + bossName[b] + " !");
}

void planeCntrlr::StopBossFight() {
  CallOn(bS, "StopBossFight");
  if (sC) sg::Tweens::Of(world()).LocalRotate(sC->transform(), sg::Vector3::zero(), kTurretResetSeconds);
}

void planeCntrlr::RvBossAttack() {
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  // The answer comes back through a callback, and by then the scene may have dropped this object.
  sg::Ref<planeCntrlr> self(this);
  ads->OnRewardButtonClicked("BOSSFIGHT_RV", [self](bool ok) {
    if (self) self->GrantRvBoss(ok);
  });
}

void planeCntrlr::GrantRvBoss(bool isSuccess) {
  if (!isSuccess) return;
  IngameUI* ui = IngameUI::Instance.get();
  if (ui && ui->baseDefendPanel) ui->baseDefendPanel->SetActive(false);
  if (RVSkinButton) RVSkinButton->SetActive(false);
  if (FreeSkinButton) FreeSkinButton->SetActive(true);
  if (sC) {
    sg::Tweens::Of(world()).LocalRotate(sC->transform(), sg::Vector3::zero(), kTurretResetSeconds);
    // The stored target is cleared along with the tween, so both point the turret to the same zero
    // rotation.
    sC->targetRotation = sg::Vector3::zero();
  }
  CallOn(bS, "PlayBossFIghtButton");
  // The reported level counts from one: a levelNoPref of 4 is sent as 5, and without the UI 1 is
  // sent.
  if (pluginScript* ps = pluginScript::Instance.get()) ps->OptionalLevelStarted(ui ? ui->levelNoPref + 1 : 1);
}

SG_REGISTER_COMPONENT(planeCntrlr)

}  // namespace game
