/*
 * Directs a level from its opening through to its outcome, covering rocket, plane, base and defend
 * play. GameStart picks the base or rocket opening, while the plane and defend openings have entry
 * points of their own; the timed ones run as coroutines that reveal objects step by step and raise
 * canStart. Outcomes go to IngameUI as Win or Fail, with CheckWin deciding by the star count. Slow
 * motion, camera changes and the win path all write the one global time scale, so their order
 * matters. Most scene references are optional and are tested before use.
 */
#include "session/gamemanager.h"

#include <limits>

#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "rocketrun/newrocket_contrlr.h"
#include "rocketrun/ringmanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

void gamemanager::Reflect(sg::TypeBuilder<gamemanager>& r) {
  r.Field("isRocketGame", &gamemanager::isRocketGame);
  r.Field("isplaneLevel", &gamemanager::isplaneLevel);
  r.Field("isBaseLevel", &gamemanager::isBaseLevel);
  r.Field("isDefendgame", &gamemanager::isDefendgame);
  r.Field("rC", &gamemanager::rC);
  r.Field("rM", &gamemanager::rM);
  r.Field("pC", &gamemanager::pC);
  r.Field("UI", &gamemanager::UI);
  r.Field("aM", &gamemanager::aM);
  r.Field("bM", &gamemanager::bM);
  r.Field("dF", &gamemanager::dF);
  r.Field("sC", &gamemanager::sC);
  r.Field("cameras", &gamemanager::cameras);
  // The lower bound matters because ChangeCam uses this number as an index into cameras and checks
  // only the upper end.
  r.Field("cameraCount", &gamemanager::cameraCount).Min(0);
  r.Field("cB", &gamemanager::cB);
  r.Field("cI", &gamemanager::cI);
  r.Field("bulletcI", &gamemanager::bulletcI);
  r.Field("skies", &gamemanager::skies);
  r.Field("fogColor", &gamemanager::fogColor);
  r.Field("fogEndColor", &gamemanager::fogEndColor);
  r.Field("DirectionLight", &gamemanager::DirectionLight);
  r.Field("finalLightRot", &gamemanager::finalLightRot);
  r.Field("EnemyWarningObj", &gamemanager::EnemyWarningObj);
  r.Field("gameplayPanel", &gamemanager::gameplayPanel);
  r.Field("planeAnim", &gamemanager::planeAnim);
  r.Field("tutorialObj", &gamemanager::tutorialObj);
  r.Field("gunObj", &gamemanager::gunObj);
  r.Field("doubleGunObj", &gamemanager::doubleGunObj);
  r.Field("ChestObj", &gamemanager::ChestObj);
  r.Field("smokePart", &gamemanager::smokePart);
  r.Field("EpicSkinUnlockPanel", &gamemanager::EpicSkinUnlockPanel);
  r.Field("bossCam", &gamemanager::bossCam);
  r.Field("canStart", &gamemanager::canStart);
  r.Field("checkedWin", &gamemanager::checkedWin);
  r.Field("isSlowMO", &gamemanager::isSlowMO);
  r.Field("isDoubleGun", &gamemanager::isDoubleGun);
  r.Field("pauseBombSound", &gamemanager::pauseBombSound);
  r.Field("rocketNoPref", &gamemanager::rocketNoPref);
  r.Field("WinPowerNo", &gamemanager::WinPowerNo);
  r.Field("passPowerNo", &gamemanager::passPowerNo);
  r.Field("currentRocketCount", &gamemanager::currentRocketCount);
  r.Field("baseLevelNo", &gamemanager::baseLevelNo);

  r.Method("GameStart", &gamemanager::GameStart);
  r.Method("StartRocketGame", &gamemanager::StartRocketGame);
  r.Method("StartBaseGame", &gamemanager::StartBaseGame);
  r.Method("StartPlaneGame", &gamemanager::StartPlaneGame);
  r.Method("StartDefendGame", &gamemanager::StartDefendGame);
  r.Method("AirstrikeWin", &gamemanager::AirstrikeWin);
  r.Method("BaseWin", &gamemanager::BaseWin);
  r.Method("RocketSKinWin", &gamemanager::RocketSKinWin);
  r.Method("DefendWin", &gamemanager::DefendWin);
  r.Method("StartSlowMO", &gamemanager::StartSlowMO);
  r.Method("BlastSlowMo", &gamemanager::BlastSlowMo);
  r.Method("ChangeCam", &gamemanager::ChangeCam);
  r.Method("SetSky", &gamemanager::SetSky);
  r.Method("SetEndSky", &gamemanager::SetEndSky);
  r.Method("SetLight", &gamemanager::SetLight);
  r.Method("RvDoubleGun", &gamemanager::RvDoubleGun);
}

void gamemanager::Awake() {
  // The first manager to wake takes the shared slot; a later one does not replace it while it is
  // set.
  if (!Instance) Instance = this;
  // A model index is small, and every table it picks from clamps it at use; a saved value far
  // beyond any model (or below 0) is brought back so the +1s of a bonus level, an air drop and
  // the showcase cannot overflow.
  rocketNoPref = world().prefs().GetIntClamped(keys::rocketNoPref.name, keys::rocketNoPref.def, 0,
                                               std::numeric_limits<int>::max() / 2);
}

void gamemanager::Start() {
  // Rocket runs take their sky from the course, base levels set their own.
  if (isplaneLevel && !skies.empty()) SetSky(world().random().Range(0, static_cast<int>(skies.size())));
}

// A UI assigned in the scene comes before the shared instance. Both can be missing, which is why
// callers test the result.
IngameUI* gamemanager::Ui() const { return UI ? UI.get() : IngameUI::Instance.get(); }

// Lets the sequences below switch optional objects without a test at every step; an empty
// reference is skipped.
void gamemanager::SetActive(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void gamemanager::SetBlend(float seconds) {
  if (cB) cB->defaultBlend = seconds;
}

// Starting ------------------------------------------------------------------------------------

void gamemanager::GameStart() {
  // Makes repeated start requests harmless. The flag guards this entry only: calling one of the
  // Start methods directly neither checks nor sets it.
  if (isDone_) return;
  isDone_ = true;
  if (isBaseLevel) StartBaseGame();
  else StartRocketGame();
}

void gamemanager::StartRocketGame() {
  ChangeCam();
  if (rC) rC->StartRocket();
  CallOn(pC, "MovePlane");
  canStart = true;
  if (rM) rM->SpawnFirstRocket();
}

// These three return at the first wait of their sequence, so the level is not fully set up when
// the call comes back.
void gamemanager::StartPlaneGame() { StartCoroutine(PlaneStart()); }
void gamemanager::StartBaseGame() { StartCoroutine(BaseStart()); }
void gamemanager::StartDefendGame() { StartCoroutine(DefendStart()); }

// Timeline in seconds of waiting: warning from 0 to 1.2, then the camera change and canStart; gun
// and gameplay panel at 1.9; plane movement and tutorial at 2.9; tutorial hidden at 5.9.
sg::Sequence gamemanager::PlaneStart() {
  SetActive(EnemyWarningObj, true);
  co_await sg::Wait(1.2f);
  SetActive(EnemyWarningObj, false);
  ChangeCam();
  canStart = true;
  CallOn(pC, "FadeVol");
  co_await sg::Wait(0.7f);
  if (planeAnim) planeAnim->SetBool("slow", true);
  CallOn(pC, "OffPlane");
  SetActive(gunObj, true);
  SetActive(gameplayPanel, true);
  co_await sg::Wait(1);
  CallOn(aM, "EnableMovePlane");
  // Set 1.7 seconds after ChangeCam, so the first camera change begins with the designed blend
  // time and later ones use kStartBlend.
  SetBlend(kStartBlend);
  SetActive(tutorialObj, true);
  co_await sg::Wait(3);
  SetActive(tutorialObj, false);
}

// Shorter than the plane opening, as no warning comes first: canStart is raised at once, the gun
// appears at 0.7, the tutorial at 1.7, and it goes at 3.7.
sg::Sequence gamemanager::BaseStart() {
  ChangeCam();
  canStart = true;
  CallOn(pC, "FadeVol");
  co_await sg::Wait(0.7f);
  if (planeAnim) planeAnim->SetBool("slow", true);
  CallOn(bM, "MoveBg");
  CallOn(pC, "OffPlane");
  SetActive(gunObj, true);
  SetActive(gameplayPanel, true);
  co_await sg::Wait(1);
  SetBlend(kStartBlend);
  SetActive(tutorialObj, true);
  co_await sg::Wait(2);
  SetActive(tutorialObj, false);
}

// Leaves the camera where it is. Play may start at 1.2 together with the gun, the dF object, panel
// and tutorial follow at 1.9, and the tutorial ends at 5.9.
sg::Sequence gamemanager::DefendStart() {
  SetActive(EnemyWarningObj, true);
  co_await sg::Wait(1.2f);
  SetActive(EnemyWarningObj, false);
  canStart = true;
  SetActive(gunObj, true);
  co_await sg::Wait(0.7f);
  SetActive(dF, true);
  SetActive(gameplayPanel, true);
  SetActive(tutorialObj, true);
  co_await sg::Wait(1);
  SetBlend(kStartBlend);
  co_await sg::Wait(3);
  SetActive(tutorialObj, false);
}

// Win and fail ----------------------------------------------------------------------------------

void gamemanager::CheckWin(float delay, bool isSlowMOOff) {
  // The outcome is decided once; later calls return here even if the star count has changed since.
  if (checkedWin) return;
  IngameUI* ui = Ui();
  // Zero stars or fewer is a fail. With no UI at all the win branch is taken, where each use of
  // the UI is tested again.
  if (ui && ui->starVal <= 0) ui->Fail(kFailDelay);
  else RocketWin(delay, isSlowMOOff);
  checkedWin = true;
}

void gamemanager::RocketWin(float delay, bool isSlowMOOff) {
  // Comes before the early return, so any slow motion in force ends even when the win itself is
  // ignored.
  world().time().timeScale = 1;
  // An outcome is on screen already (the air strike's): the later win is ignored there, and
  // its slow motion must not play under the card.
  if (IngameUI* ui = Ui(); ui && ui->isEnd()) return;
  // True means the slow motion is skipped and the win goes straight to the UI.
  if (isSlowMOOff) {
    if (IngameUI* ui = Ui()) ui->Win(delay);
    return;
  }
  StartCoroutine(WinSlowMotion(delay));
}

// One real second at a fifth of the speed, half a second at 0.6, then the win.
sg::Sequence gamemanager::WinSlowMotion(float delay) {
  sg::Time& t = world().time();
  t.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  t.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  t.timeScale = 1;
  // The UI is looked up again after the waits instead of being held across them. Normal speed is
  // restored first, so the win delay does not begin in slow motion.
  if (IngameUI* ui = Ui()) ui->Win(delay);
}

// Decides by the star count as CheckWin does, but neither reads nor sets checkedWin. A rocket win
// arriving later is stopped by the isEnd test in RocketWin.
void gamemanager::AirstrikeWin() {
  IngameUI* ui = Ui();
  if (!ui) return;
  if (ui->airStrikePanel) ui->airStrikePanel->SetActive(false);
  if (ui->airSTrikeAnim) ui->airSTrikeAnim->SetTrigger("repeat");
  if (ui->starVal <= 0) ui->Fail(1);
  else ui->Win(1);
}

// The panel's removal and the win share the same delay, so the panel stays up until the win is
// due. Chest, boss camera and gun disappear at once.
void gamemanager::BaseWin(float delay) {
  SetActive(ChestObj, false);
  SetActive(bossCam, false);
  if (EpicSkinUnlockPanel) world().Destroy(EpicSkinUnlockPanel.get(), delay);
  SetActive(gunObj, false);
  if (IngameUI* ui = Ui()) ui->Win(delay);
  SetLight();
}

// Uses the same shared delay as BaseWin, but leaves the gun, boss camera and light alone.
void gamemanager::RocketSKinWin(float delay) {
  SetActive(ChestObj, false);
  if (EpicSkinUnlockPanel) world().Destroy(EpicSkinUnlockPanel.get(), delay);
  if (IngameUI* ui = Ui()) ui->Win(delay);
}

void gamemanager::DefendWin() {
  SetActive(ChestObj, false);
  // Hidden immediately rather than destroyed after a delay, unlike in the two wins above.
  SetActive(EpicSkinUnlockPanel, false);
  if (IngameUI* ui = Ui()) ui->Win(1);
}

// Effects ----------------------------------------------------------------------------------------

void gamemanager::StartSlowMO() {
  // SlowMotion raises this flag whoever started it, so a BlastSlowMo also makes StartSlowMO return
  // here while the flag is up.
  if (isSlowMO) return;
  StartCoroutine(SlowMotion());
}

// Skips the flag test, so every blast starts the effect even if one has already played.
void gamemanager::BlastSlowMo() { StartCoroutine(SlowMotion()); }

sg::Sequence gamemanager::SlowMotion() {
  isSlowMO = true;
  world().time().timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  world().time().timeScale = 1;
}

void gamemanager::Shake(sg::Vector3 pos) {
  if (cI) cI->GenerateImpulse(pos, sg::Vector3::up());
}
// Same impulse source as Shake, but the push goes down instead of up.
void gamemanager::DefendShake(sg::Vector3 pos) {
  if (cI) cI->GenerateImpulse(pos, sg::Vector3::down());
}
// Bullets have their own impulse source, so their shake can be tuned apart from the others.
void gamemanager::BulletShake(sg::Vector3 pos) {
  if (bulletcI) bulletcI->GenerateImpulse(pos, sg::Vector3::up());
}

void gamemanager::ChangeCam() {
  // Moves forward one camera and never wraps; a scene with too few cameras keeps its last.
  int n = static_cast<int>(cameras.size());
  // With three cameras, cameraCount 1 moves on to 2, while 2 gives 3 >= 3 and stops with a
  // warning. An empty list also stops here, before any indexing.
  if (cameraCount + 1 >= n) {
    sg::log::Warn("{}: gamemanager.cameras has no camera after {}", gameObject().path(), cameraCount);
    return;
  }
  SetActive(cameras[cameraCount], false);
  ++cameraCount;
  SetActive(cameras[cameraCount], true);
}

void gamemanager::SetSky(int bgno) {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  // The number must fit both lists, since sky and fog colour change together or not at all. With
  // five skies and four colours, number 4 is refused.
  if (bgno < 0 || bgno >= static_cast<int>(skies.size()) || bgno >= static_cast<int>(fogColor.size())) {
    sg::log::Warn("{}: gamemanager has no sky {} ({} skies, {} fog colours)", gameObject().path(), bgno, skies.size(),
                  fogColor.size());
    return;
  }
  rs->skybox = skies[bgno];
  rs->fogColor = fogColor[bgno];
}

void gamemanager::SetEndSky() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  // The fog distances change even if no end colour is found below; in that case the current colour
  // stays.
  rs->fogStartDistance = kEndFogStart;
  rs->fogEndDistance = kEndFogEnd;
  // The background number of the course being played.
  int b = rM ? rM->l.bgNo : 0;
  if (b >= 0 && b < static_cast<int>(fogEndColor.size())) rs->fogColor = fogEndColor[b];
  else sg::log::Warn("{}: gamemanager has no end fog colour {}", gameObject().path(), b);
}

void gamemanager::SetLight() {
  // Needs both the light and the object whose rotation it copies; if either is missing the light
  // keeps its direction.
  if (DirectionLight && finalLightRot) DirectionLight->transform().SetRotation(finalLightRot->rotation());
}

void gamemanager::RvDoubleGun() {
  isDoubleGun = true;
  SetActive(gunObj, false);
  // gunObj is pointed at the double gun after the old one is hidden, so later code that switches
  // gunObj, such as BaseWin, acts on the gun now in use.
  gunObj = doubleGunObj;
  SetActive(gunObj, true);
  CallOn(sC, "SetGuns", sg::MethodArg::Bool(false));
}

void gamemanager::SavePrefs(const std::string& name, int val) { world().prefs().SetInt(name, val); }

SG_REGISTER_COMPONENT(gamemanager)

}  // namespace game
