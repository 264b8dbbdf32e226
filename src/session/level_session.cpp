/*
 * Starts a level according to its kind and decides how it ends, leaving the cards to the
 * interface. The interface's StartGame calls StartLevel, and the start methods switch on canStart
 * and bring up the level's objects, mostly in timed steps. The win methods clear away objects of
 * the scene and pass to the interface's Win or Fail, which ignore a second outcome; a rocket run
 * and an air strike look at the interface's stars first. Slow motion and the rocket-run win share
 * the world's time scale, so both have to set it back to 1. Managers such as the plane and the air
 * waves are called by method name.
 */
#include "session/level_session.h"

#include <limits>

#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

// The minimum of 0 on cameraCount matters to SwitchCamera, which uses it as an index and tests
// only the upper end.
void LevelSession::Reflect(sg::TypeBuilder<LevelSession>& r) {
  r.Field("isRocketRun", &LevelSession::isRocketRun);
  r.Field("isPlaneLevel", &LevelSession::isPlaneLevel);
  r.Field("isBaseLevel", &LevelSession::isBaseLevel);
  r.Field("isDefendLevel", &LevelSession::isDefendLevel);
  r.Field("swarm", &LevelSession::swarm);
  r.Field("courseBuilder", &LevelSession::courseBuilder);
  r.Field("playerPlane", &LevelSession::playerPlane);
  r.Field("interface", &LevelSession::interface);
  r.Field("airWaves", &LevelSession::airWaves);
  r.Field("baseLevel", &LevelSession::baseLevel);
  r.Field("defendLevel", &LevelSession::defendLevel);
  r.Field("turret", &LevelSession::turret);
  r.Field("cameras", &LevelSession::cameras);
  r.Field("cameraCount", &LevelSession::cameraCount).Min(0);
  r.Field("cameraBrain", &LevelSession::cameraBrain);
  r.Field("shakeSource", &LevelSession::shakeSource);
  r.Field("bulletShakeSource", &LevelSession::bulletShakeSource);
  r.Field("skies", &LevelSession::skies);
  r.Field("fogColors", &LevelSession::fogColors);
  r.Field("endFogColors", &LevelSession::endFogColors);
  r.Field("sunLight", &LevelSession::sunLight);
  r.Field("endLightRotation", &LevelSession::endLightRotation);
  r.Field("enemyWarning", &LevelSession::enemyWarning);
  r.Field("gameplayPanel", &LevelSession::gameplayPanel);
  r.Field("planeAnimator", &LevelSession::planeAnimator);
  r.Field("tutorial", &LevelSession::tutorial);
  r.Field("gun", &LevelSession::gun);
  r.Field("doubleGun", &LevelSession::doubleGun);
  r.Field("chest", &LevelSession::chest);
  r.Field("smoke", &LevelSession::smoke);
  r.Field("epicSkinUnlockPanel", &LevelSession::epicSkinUnlockPanel);
  r.Field("bossCamera", &LevelSession::bossCamera);
  r.Field("canStart", &LevelSession::canStart);
  r.Field("checkedWin", &LevelSession::checkedWin);
  r.Field("isSlowMotion", &LevelSession::isSlowMotion);
  r.Field("isDoubleGun", &LevelSession::isDoubleGun);
  r.Field("pauseBombSound", &LevelSession::pauseBombSound);
  r.Field("rocketModel", &LevelSession::rocketModel);
  r.Field("winPower", &LevelSession::winPower);
  r.Field("passPower", &LevelSession::passPower);
  r.Field("currentRocketCount", &LevelSession::currentRocketCount);
  r.Field("baseLevelNumber", &LevelSession::baseLevelNumber);

  r.Method("StartLevel", &LevelSession::StartLevel);
  r.Method("StartRocketRun", &LevelSession::StartRocketRun);
  r.Method("StartBaseLevel", &LevelSession::StartBaseLevel);
  r.Method("StartPlaneLevel", &LevelSession::StartPlaneLevel);
  r.Method("StartDefendLevel", &LevelSession::StartDefendLevel);
  r.Method("AirStrikeWin", &LevelSession::AirStrikeWin);
  r.Method("BaseWin", &LevelSession::BaseWin);
  r.Method("RocketSkinWin", &LevelSession::RocketSkinWin);
  r.Method("DefendWin", &LevelSession::DefendWin);
  r.Method("StartSlowMotion", &LevelSession::StartSlowMotion);
  r.Method("BlastSlowMotion", &LevelSession::BlastSlowMotion);
  r.Method("SwitchCamera", &LevelSession::SwitchCamera);
  r.Method("SetSky", &LevelSession::SetSky);
  r.Method("SetEndSky", &LevelSession::SetEndSky);
  r.Method("SetLight", &LevelSession::SetLight);
  r.Method("GrantDoubleGun", &LevelSession::GrantDoubleGun);
}

void LevelSession::Awake() {
  if (!Instance) Instance = this;
  // A model index is small, and every table it picks from clamps it at use; a saved value far
  // beyond any model (or below 0) is brought back so the +1s of a bonus level, an air drop and
  // the showcase cannot overflow.
  rocketModel = world().prefs().GetIntClamped(keys::rocketNoPref.name, keys::rocketNoPref.def, 0,
                                               std::numeric_limits<int>::max() / 2);
}

void LevelSession::Start() {
  // Rocket runs take their sky from the course, base levels set their own.
  if (isPlaneLevel && !skies.empty()) SetSky(world().random().Range(0, static_cast<int>(skies.size())));
}

// The linked interface goes first, then the class-wide instance. Both can be empty, so callers
// have to test the result.
LevelInterface* LevelSession::LinkedInterface() const { return interface ? interface.get() : LevelInterface::Instance.get(); }

void LevelSession::SetActive(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void LevelSession::SetBlend(float seconds) {
  if (cameraBrain) cameraBrain->defaultBlend = seconds;
}

// Starting ------------------------------------------------------------------------------------

void LevelSession::StartLevel() {
  // One start per scene: a second call must not switch the camera on again or launch another start
  // missile.
  if (isDone_) return;
  isDone_ = true;
  // Only the base level has a branch of its own; a plane or defend level that comes through here
  // takes the rocket-run start. StartPlaneLevel and StartDefendLevel are separate entries.
  if (isBaseLevel) StartBaseLevel();
  else StartRocketRun();
}

void LevelSession::StartRocketRun() {
  SwitchCamera();
  if (swarm) swarm->StartRun();
  CallOn(playerPlane, "MovePlane");
  // Set within the call and not after a wait, so the interface's DefendPlayButton sees it on the
  // very next tap.
  canStart = true;
  if (courseBuilder) courseBuilder->LaunchStartMissile();
}

void LevelSession::StartPlaneLevel() { StartCoroutine(PlaneStart()); }
void LevelSession::StartBaseLevel() { StartCoroutine(BaseStart()); }
void LevelSession::StartDefendLevel() { StartCoroutine(DefendStart()); }

// Counted from the call, the warning ends at 1.2 seconds, the gun and panel appear at 1.9, the
// planes are released at 2.9 and the tutorial goes at 5.9.
sg::Sequence LevelSession::PlaneStart() {
  SetActive(enemyWarning, true);
  co_await sg::Wait(1.2f);
  SetActive(enemyWarning, false);
  SwitchCamera();
  // Comes on with the camera switch, 0.7 seconds before the gun appears.
  canStart = true;
  CallOn(playerPlane, "StopAndQuietJet");
  co_await sg::Wait(0.7f);
  if (planeAnimator) planeAnimator->SetBool("slow", true);
  CallOn(playerPlane, "HidePlane");
  SetActive(gun, true);
  SetActive(gameplayPanel, true);
  co_await sg::Wait(1);
  CallOn(airWaves, "ReleaseStartPlanes");
  // Set well after the switch above, so that the new blend time is for later camera changes and
  // not for this one.
  SetBlend(kStartBlend);
  SetActive(tutorial, true);
  co_await sg::Wait(3);
  SetActive(tutorial, false);
}

// There is no warning here, so canStart comes on at once. The gun appears at 0.7 seconds, and the
// tutorial shows from 1.7 to 3.7.
sg::Sequence LevelSession::BaseStart() {
  SwitchCamera();
  canStart = true;
  CallOn(playerPlane, "StopAndQuietJet");
  co_await sg::Wait(0.7f);
  if (planeAnimator) planeAnimator->SetBool("slow", true);
  CallOn(baseLevel, "StartScrolling");
  CallOn(playerPlane, "HidePlane");
  SetActive(gun, true);
  SetActive(gameplayPanel, true);
  co_await sg::Wait(1);
  SetBlend(kStartBlend);
  SetActive(tutorial, true);
  co_await sg::Wait(2);
  SetActive(tutorial, false);
}

// Differs from the plane start in that the camera is not switched and the gun comes on together
// with canStart at 1.2 seconds. The defend level object follows at 1.9, and the tutorial stays
// until 5.9.
sg::Sequence LevelSession::DefendStart() {
  SetActive(enemyWarning, true);
  co_await sg::Wait(1.2f);
  SetActive(enemyWarning, false);
  canStart = true;
  SetActive(gun, true);
  co_await sg::Wait(0.7f);
  SetActive(defendLevel, true);
  SetActive(gameplayPanel, true);
  SetActive(tutorial, true);
  co_await sg::Wait(1);
  SetBlend(kStartBlend);
  co_await sg::Wait(3);
  SetActive(tutorial, false);
}

// Win and fail ----------------------------------------------------------------------------------

void LevelSession::CheckWin(float delay, bool skipSlowMotion) {
  // The first check decides; later calls are ignored whatever the stars have become.
  if (checkedWin) return;
  LevelInterface* ui = LinkedInterface();
  // No star means a fail, so UpdateStars must have run before this. Without an interface the win
  // path is taken, and it plays its slow motion with no card to show.
  if (ui && ui->stars <= 0) ui->Fail(kFailDelay);
  else RocketRunWin(delay, skipSlowMotion);
  checkedWin = true;
}

void LevelSession::RocketRunWin(float delay, bool skipSlowMotion) {
  // Done before the early return, so that a slow motion still running does not go on under a card
  // that is already up.
  world().time().timeScale = 1;
  // An outcome is on screen already (the air strike's): the later win is ignored there, and
  // its slow motion must not play under the card.
  if (LevelInterface* ui = LinkedInterface(); ui && ui->isEnd()) return;
  if (skipSlowMotion) {
    if (LevelInterface* ui = LinkedInterface()) ui->Win(delay);
    return;
  }
  StartCoroutine(WinSlowMotion(delay));
}

// One real second at a fifth of the speed, half a second at 0.6, then the win.
sg::Sequence LevelSession::WinSlowMotion(float delay) {
  // The scale is back at 1 before Win is called, so the delay of the card is not stretched by the
  // slow motion.
  sg::Time& t = world().time();
  t.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  t.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  t.timeScale = 1;
  if (LevelInterface* ui = LinkedInterface()) ui->Win(delay);
}

void LevelSession::AirStrikeWin() {
  LevelInterface* ui = LinkedInterface();
  // Without an interface there are neither stars to judge nor a card to show, so nothing is
  // touched.
  if (!ui) return;
  if (ui->airStrikePanel) ui->airStrikePanel->SetActive(false);
  if (ui->airStrikeAnimator) ui->airStrikeAnimator->SetTrigger("repeat");
  // Judged by the same rule as CheckWin but without slow motion. If the run has already ended, the
  // interface ignores this second outcome.
  if (ui->stars <= 0) ui->Fail(1);
  else ui->Win(1);
}

void LevelSession::BaseWin(float delay) {
  SetActive(chest, false);
  SetActive(bossCamera, false);
  // Removed after the same delay as the win card takes, so the unlock panel stays up until the
  // card is due.
  if (epicSkinUnlockPanel) world().Destroy(epicSkinUnlockPanel.get(), delay);
  SetActive(gun, false);
  // Win only schedules the card, so the light below turns at once and not when the card shows.
  if (LevelInterface* ui = LinkedInterface()) ui->Win(delay);
  SetLight();
}

// Like BaseWin, but the gun, the boss camera and the light are left as they are.
void LevelSession::RocketSkinWin(float delay) {
  SetActive(chest, false);
  if (epicSkinUnlockPanel) world().Destroy(epicSkinUnlockPanel.get(), delay);
  if (LevelInterface* ui = LinkedInterface()) ui->Win(delay);
}

// The unlock panel is hidden at once and not destroyed after a delay, and the card always follows
// after 1 second.
void LevelSession::DefendWin() {
  SetActive(chest, false);
  SetActive(epicSkinUnlockPanel, false);
  if (LevelInterface* ui = LinkedInterface()) ui->Win(1);
}

// Effects ----------------------------------------------------------------------------------------

void LevelSession::StartSlowMotion() {
  if (isSlowMotion) return;
  StartCoroutine(SlowMotion());
}

// Goes without the test of isSlowMotion that StartSlowMotion makes, so a blast slows the game even
// when the flag is on.
void LevelSession::BlastSlowMotion() { StartCoroutine(SlowMotion()); }

sg::Sequence LevelSession::SlowMotion() {
  isSlowMotion = true;
  world().time().timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  world().time().timeScale = 1;
}

void LevelSession::Shake(sg::Vector3 pos) {
  if (shakeSource) shakeSource->GenerateImpulse(pos, sg::Vector3::up());
}
// Uses the same source as Shake, with the impulse pointing down instead of up.
void LevelSession::DefendShake(sg::Vector3 pos) {
  if (shakeSource) shakeSource->GenerateImpulse(pos, sg::Vector3::down());
}
void LevelSession::BulletShake(sg::Vector3 pos) {
  if (bulletShakeSource) bulletShakeSource->GenerateImpulse(pos, sg::Vector3::up());
}

void LevelSession::SwitchCamera() {
  // Moves forward one camera and never wraps; a scene with too few cameras keeps its last.
  int n = static_cast<int>(cameras.size());
  // With three cameras and cameraCount at 0, two calls move on to 1 and 2, and a third only warns.
  // An empty list ends here too, before it is indexed. The size is held as an int so that the
  // comparison is a signed one.
  if (cameraCount + 1 >= n) {
    sg::log::Warn("{}: LevelSession.cameras has no camera after {}", gameObject().path(), cameraCount);
    return;
  }
  SetActive(cameras[cameraCount], false);
  ++cameraCount;
  SetActive(cameras[cameraCount], true);
}

void LevelSession::SetSky(int background) {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  // The number must fit both lists, so that sky and fog change together or not at all. With 3
  // skies and 2 fog colours, background 2 is refused and the old look stays, although Start may
  // pick it, as it draws from the number of skies.
  if (background < 0 || background >= static_cast<int>(skies.size()) || background >= static_cast<int>(fogColors.size())) {
    sg::log::Warn("{}: LevelSession has no sky {} ({} skies, {} fog colours)", gameObject().path(), background, skies.size(),
                  fogColors.size());
    return;
  }
  rs->skybox = skies[background];
  rs->fogColor = fogColors[background];
}

void LevelSession::SetEndSky() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  // The distances are set before the colour is looked up, so they apply even when the background
  // has no end colour and only a warning follows.
  rs->fogStartDistance = kEndFogStart;
  rs->fogEndDistance = kEndFogEnd;
  // The background number of the course being played.
  int b = courseBuilder ? courseBuilder->course.background : 0;
  if (b >= 0 && b < static_cast<int>(endFogColors.size())) rs->fogColor = endFogColors[b];
  else sg::log::Warn("{}: LevelSession has no end fog colour {}", gameObject().path(), b);
}

void LevelSession::SetLight() {
  // Takes over the rotation of the marker object in one step; with either link empty the light
  // stays as it is.
  if (sunLight && endLightRotation) sunLight->transform().SetRotation(endLightRotation->rotation());
}

void LevelSession::GrantDoubleGun() {
  isDoubleGun = true;
  SetActive(gun, false);
  // The link itself is replaced, so code that later hides gun, such as BaseWin or the interface's
  // win card, hides the double gun. The old gun has to be switched off first, while the link still
  // points at it.
  gun = doubleGun;
  SetActive(gun, true);
  CallOn(turret, "SetUpGuns", sg::MethodArg::Bool(false));
}

void LevelSession::SavePrefs(const std::string& name, int val) { world().prefs().SetInt(name, val); }

SG_REGISTER_COMPONENT(LevelSession)

}  // namespace game
