/*
 * Picks the plane by an index that is read from the shop again at each use, and that index selects
 * the model child, the body renderer and the jet sound alike, so those lists must keep the same
 * order. Start dresses the plane, and Update then moves it every frame until isStopped is set; the
 * scripted flights use tweens instead. On a base level the "End" trigger starts the ApproachBoss
 * coroutine, which brings the plane to the boss and fills in the fight prompt. SkipFight or
 * FightWithAd answers that prompt, and a successful ad leads on to GrantFight. The boss and the
 * base level manager are reached by name, so their method and field names must match the strings
 * used here.
 */
#include "plane/player_plane.h"

#include "plane/scroller.h"
#include "plane/gun_turret.h"
#include "plane/shop_values.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "services/analytics_reporter.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/scene_calls.h"

namespace game {

// The names are plain strings, and Start passes "ReleaseEnemyCamera" to Invoke, so renaming that
// method means changing both places.
void PlayerPlane::Reflect(sg::TypeBuilder<PlayerPlane>& r) {
  r.Field("planeShop", &PlayerPlane::planeShop);
  r.Field("models", &PlayerPlane::models).Required();
  r.Field("isStopped", &PlayerPlane::isStopped);
  r.Field("bodyRenderers", &PlayerPlane::bodyRenderers);
  r.Field("wings", &PlayerPlane::wings);
  r.Field("epicExtras", &PlayerPlane::epicExtras);
  r.Field("speed", &PlayerPlane::speed);
  r.Field("jetAudio", &PlayerPlane::jetAudio);
  r.Field("baseLevel", &PlayerPlane::baseLevel);
  r.Field("circlingAnimator", &PlayerPlane::circlingAnimator);
  r.Field("turret", &PlayerPlane::turret);
  r.Field("bossObject", &PlayerPlane::bossObject);
  r.Field("isHostageFlyby", &PlayerPlane::isHostageFlyby);
  r.Field("hostageFlybyStart", &PlayerPlane::hostageFlybyStart);
  r.Field("hostageScale", &PlayerPlane::hostageScale);
  r.Field("missiles", &PlayerPlane::missiles);
  r.Field("enemyCamera", &PlayerPlane::enemyCamera);
  r.Field("planeAnimator", &PlayerPlane::planeAnimator);
  r.Field("isFightLevel", &PlayerPlane::isFightLevel);
  r.Field("skinAdButton", &PlayerPlane::skinAdButton);
  r.Field("freeSkinButton", &PlayerPlane::freeSkinButton);
  r.Field("skinRewardImage", &PlayerPlane::skinRewardImage);
  r.Field("skinSprites", &PlayerPlane::skinSprites);
  r.Field("bossImage", &PlayerPlane::bossImage);
  r.Field("fightBossImage", &PlayerPlane::fightBossImage);
  r.Field("bossNameText", &PlayerPlane::bossNameText);
  r.Field("bossNames", &PlayerPlane::bossNames);
  r.Method("ShowChosenPlane", &PlayerPlane::ShowChosenPlane);
  r.Method("ApplySkin", &PlayerPlane::ApplySkin);
  r.Method("FlyOff", &PlayerPlane::FlyOff);
  r.Method("StopAndQuietJet", &PlayerPlane::StopAndQuietJet);
  r.Method("HidePlane", &PlayerPlane::HidePlane);
  r.Method("ShowPlane", &PlayerPlane::ShowPlane);
  r.Method("ReleaseEnemyCamera", &PlayerPlane::ReleaseEnemyCamera);
  r.Method("FlyPastHostages", &PlayerPlane::FlyPastHostages);
  r.Method("SkipFight", &PlayerPlane::SkipFight);
  r.Method("FightWithAd", &PlayerPlane::FightWithAd);
  r.Method("GrantFight", &PlayerPlane::GrantFight);
}

void PlayerPlane::Start() {
  LevelSession* levelSession = LevelSession::Instance.get();
  if (levelSession && levelSession->isBaseLevel && baseLevel) {
    // The base level manager activates this level's boss; it is then the live boss of the scene.
    CallOn(baseLevel, "RevealBoss");
    // When the search finds no boss, bossObject keeps whatever the scene assigned to it.
    if (sg::Component* boss = FindComponentNamed(world(), "Boss")) bossObject = &boss->gameObject();
    CallOn(baseLevel, "MountOnCircling");
  }
  ShowChosenPlane();
  if (isFightLevel) Invoke("ReleaseEnemyCamera", kFightReleaseDelay);
}

// Gives null when the selected plane has no entry in jetAudio, so callers test the result before
// they fade or set the volume.
sg::AudioSource* PlayerPlane::Jet() const {
  int p = SelectedPlane(planeShop.get(), world());
  return p >= 0 && p < static_cast<int>(jetAudio.size()) ? jetAudio[p].get() : nullptr;
}

// Model and skin ---------------------------------------------------------------------------------

void PlayerPlane::ShowChosenPlane() {
  if (!models) return;
  // Every model is hidden before one is shown, so a change of plane never leaves two visible. If
  // the index has no child, none is shown, but the skin is still applied.
  for (int i = 0; i < models->childCount(); ++i) models->GetChild(i)->gameObject().SetActive(false);
  if (sg::Transform* chosen = models->GetChild(SelectedPlane(planeShop.get(), world())))
    chosen->gameObject().SetActive(true);
  ApplySkin();
}

// Although const, this has a side effect: it asks the shop to apply the skin first, then reads
// back whatever texture the body material holds. The order matters, since reading first would
// return the texture from before the shop's change.
std::string PlayerPlane::SkinTexture() const {
  int p = SelectedPlane(planeShop.get(), world());
  if (p < 0 || p >= static_cast<int>(bodyRenderers.size()) || !bodyRenderers[p]) return {};
  // The shop shows the chosen skin's extra parts as it hands out the texture.
  if (sg::Component* shop = ComponentNamed(planeShop.get(), "PlaneShop")) shop->CallMethod("ApplyPlaneSkin");
  return bodyRenderers[p]->material().texture;
}

void PlayerPlane::ApplySkin() {
  int p = SelectedPlane(planeShop.get(), world());
  std::string texture = SkinTexture();
  if (p >= 0 && p < static_cast<int>(bodyRenderers.size()) && bodyRenderers[p]) bodyRenderers[p]->material().texture = texture;
  // Wings are not indexed by plane: each entry gets the texture, whichever plane is selected.
  for (auto& w : wings)
    if (w) w->material().texture = texture;
  if (SelectedSkinKind(planeShop.get(), world()) == 1) DressEpicExtra(p, SelectedEpicSkin(planeShop.get(), world()));
}

// The extras form two levels, first a child for each epic skin, then a child for each plane. Epic
// skin 2 on plane 1 is therefore the second child of the third child. A missing level ends the
// call without any change.
void PlayerPlane::DressEpicExtra(int plane, int epicSkin) {
  sg::Transform* skin = epicExtras ? epicExtras->transform().GetChild(epicSkin) : nullptr;
  sg::Transform* part = skin ? skin->GetChild(plane) : nullptr;
  if (!part) return;
  if (auto* mr = part->gameObject().GetComponent<sg::MeshRenderer>()) mr->material().texture = SkinTexture();
}

// Flight -----------------------------------------------------------------------------------------

void PlayerPlane::Update() {
  // The flag holds back only this per-frame movement. Tweens still move the transform, which is
  // how FlyOff and the rise in ApproachBoss work with isStopped set.
  if (isStopped) return;
  // Because forward is already rotated and Self rotates it again, a plane yawed by 30 degrees
  // travels along 60 degrees. At zero rotation the two agree, and the default speed of -10 moves
  // it 10 units a second towards negative z.
  sg::Transform& t = transform();
  // The world forward applied in the plane's own axes, as the flight was tuned with it.
  t.Translate(t.forward() * speed * world().time().deltaTime, sg::Space::Self);
}

void PlayerPlane::FlyOff() {
  if (models) models->gameObject().SetActive(true);
  // The tween goes to an absolute z of 15, so starting from the origin fixes the length of the
  // flight.
  transform().SetPosition(sg::Vector3::zero());
  // Without this, Update would add its own movement on top of the tween.
  isStopped = true;
  sg::Ref<sg::GameObject> self(&gameObject());
  // The object goes inactive about 2.1 seconds after the call, 0.1 of delay plus 2 of flight. The
  // jet fade has no delay, so it is silent slightly earlier.
  sg::Tweens::Of(world()).MoveZ(transform(), kFlyOffZ, kFlyOffSeconds).SetDelay(kFlyOffDelay).OnComplete([self] {
    if (self) self->SetActive(false);
  });
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, 0, kFlyOffSeconds);
}

void PlayerPlane::StopAndQuietJet() {
  // Only the speed is cleared, not isStopped, so a later ShowPlane makes the plane visible without
  // setting it moving.
  speed = 0;
  transform().SetPosition(sg::Vector3::zero());
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, kLowVolume, kFadeSeconds);
}

// Works on the models object, whereas FlyOff and FlyPastHostages end by deactivating this
// component's own object.
void PlayerPlane::HidePlane() {
  isStopped = true;
  if (models) models->gameObject().SetActive(false);
}

void PlayerPlane::ShowPlane() {
  isStopped = false;
  if (models) models->gameObject().SetActive(true);
}

void PlayerPlane::ReleaseEnemyCamera() {
  // Once detached, the camera is no longer carried along by the plane's movement.
  if (enemyCamera) enemyCamera->transform().SetParent(nullptr, true);
  if (sg::AudioSource* jet = Jet()) sg::DoFade(*jet, kLowVolume, kFadeSeconds);
}

void PlayerPlane::FlyPastHostages() {
  // An earlier FlyOff may have left the object inactive, so it is switched on before anything
  // else.
  gameObject().SetActive(true);
  isHostageFlyby = true;
  sg::Transform& t = transform();
  if (hostageFlybyStart) t.SetPosition(hostageFlybyStart->position());
  t.SetLocalScale(sg::Vector3(hostageScale, hostageScale, hostageScale));
  t.SetLocalRotation(sg::Quaternion::identity());
  if (planeAnimator) planeAnimator->SetTrigger("land");
  sg::Ref<sg::GameObject> self(&gameObject());
  // The target is measured from the start position set above, so that must come first. Covering
  // 200 units in 2.6 seconds at an even pace is about 77 units a second.
  sg::Tweens::Of(world())
      .MoveX(t, t.position().x + kHostageDistance, kHostageSeconds)
      .SetEase(sg::Ease::Linear)
      .OnComplete([self] {
        if (self) self->SetActive(false);
      });
  // Earlier fades may have left the jet at 0 or 0.1, so full volume is restored for the pass.
  if (sg::AudioSource* jet = Jet()) jet->volume = 1;
}

// Base levels ------------------------------------------------------------------------------------

void PlayerPlane::OnTriggerEnter(sg::Collider& other) {
  // The flag is set before the coroutine starts and is not cleared again, so touching further
  // "End" colliders cannot start a second approach.
  if (other.CompareTag("End") && !bossApproachStarted_) {
    bossApproachStarted_ = true;
    if (sg::GameObject* scroller = ReadLink(ComponentNamed(baseLevel.get(), "BaseLevelManager"), "scroller"))
      if (auto* s = scroller->GetComponent<Scroller>()) s->SetEnabled(false);
    StartCoroutine(ApproachBoss());
  }
  if (other.CompareTag("base") && missiles) missiles->SetActive(true);
}

// Runs on a fixed timeline: the turret falls silent and the boss starts at once, the plane moves
// at -17 for one second, rests for another, then rises and gets its prompt. If isStopped is false,
// that first second covers about 17 units.
sg::Sequence PlayerPlane::ApproachBoss() {
  if (turret) turret->StopShooting();
  CallOn(bossObject, "StartFight");
  speed = kBossApproachSpeed;
  co_await sg::Wait(1);
  isStopped = true;
  speed = 0;
  co_await sg::Wait(1);
  if (circlingAnimator) circlingAnimator->SetEnabled(true);
  sg::Tweens::Of(world()).MoveY(transform(), kBossHeight, kBossRiseSeconds);
  // Without a session the first boss is assumed. Each list below is checked against its own
  // length, so a short one leaves just its own widget unchanged.
  LevelSession* levelSession = LevelSession::Instance.get();
  int b = levelSession ? levelSession->baseLevelNumber : 0;
  if (skinRewardImage && b >= 0 && b < static_cast<int>(skinSprites.size())) skinRewardImage->SetSprite(skinSprites[b]);
  // The sprites arrive as JSON because the manager is read by field name, hence the checks for an
  // array and for a string before use.
  sg::Json sprites = ReadField(ComponentNamed(baseLevel.get(), "BaseLevelManager"), "bossSprites");
  if (sprites.is_array() && b >= 0 && b < static_cast<int>(sprites.size()) && sprites[b].is_string()) {
    if (bossImage) bossImage->SetSprite(sprites[b].get<std::string>());
    if (fightBossImage) fightBossImage->SetSprite(sprites[b].get<std::string>());
  }
  if (bossNameText && b >= 0 && b < static_cast<int>(bossNames.size()))
    bossNameText->SetText("DEFEAT " + bossNames[b] + " !");
}

void PlayerPlane::SkipFight() {
  CallOn(bossObject, "SkipFight");
  if (turret) sg::Tweens::Of(world()).LocalRotate(turret->transform(), sg::Vector3::zero(), kTurretResetSeconds);
}

void PlayerPlane::FightWithAd() {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  // The ad may finish after the plane has been destroyed, so the callback holds a Ref and tests
  // it.
  sg::Ref<PlayerPlane> self(this);
  ads->ShowRewarded("BOSSFIGHT_RV", [self](bool ok) {
    if (self) self->GrantFight(ok);
  });
}

void PlayerPlane::GrantFight(bool isSuccess) {
  if (!isSuccess) return;
  LevelInterface* ui = LevelInterface::Instance.get();
  if (ui && ui->baseDefendPanel) ui->baseDefendPanel->SetActive(false);
  if (skinAdButton) skinAdButton->SetActive(false);
  if (freeSkinButton) freeSkinButton->SetActive(true);
  if (turret) {
    sg::Tweens::Of(world()).LocalRotate(turret->transform(), sg::Vector3::zero(), kTurretResetSeconds);
    // The stored aim is zeroed along with the tweened rotation, so that the two agree when the
    // turret is used again.
    turret->targetRotation = sg::Vector3::zero();
  }
  CallOn(bossObject, "BeginRewardedFight");
  // Level numbers count from zero here and from one in the report: levelNumber 4 is sent as 5, and
  // 1 is sent when there is no interface.
  if (AnalyticsReporter* analytics = AnalyticsReporter::Instance.get()) analytics->OptionalLevelStarted(ui ? ui->levelNumber + 1 : 1);
}

SG_REGISTER_COMPONENT(PlayerPlane)

}  // namespace game
