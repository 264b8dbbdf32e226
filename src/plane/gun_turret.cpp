/*
 * Turns touch drags into a clamped gun rotation, casts a ray along the camera to decide whether to
 * shoot, and sends pooled bullets from the muzzle. Update aims before it fires, so the ray is cast
 * after that frame's turn. SetUpGuns copies the chosen gun's parts from the per-gun lists into the
 * single fields that firing reads. shotTimer_ paces the shots, while isZoomed_ keeps the zoom and
 * firing visuals from restarting on each frame spent on a target. Once Hurt sets isDead_, aiming
 * and firing end.
 */
#include "plane/gun_turret.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plane/air_wave_manager.h"
#include "plane/gun_bullet.h"
#include "plane/shop_values.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {
namespace {

// The drag sensitivity carries a degrees-to-radians factor, as the game was tuned with it.
constexpr float kDragScale = 1.0f / 18.0f * 0.017453292f;

// Normalised linear interpolation along the shorter way.
sg::Quaternion Nlerp(sg::Quaternion a, sg::Quaternion b, float t) {
  t = sg::Mathf::Clamp01(t);
  // A quaternion and its negative are the same rotation, so flipping b when the dot product is
  // negative avoids turning the long way round. Blending components also shortens the result:
  // halfway between rotations 90 degrees apart the length is about 0.92, which is why it is
  // normalised.
  if (sg::Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  sg::Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return q.normalized();
}

void Enable(const sg::Ref<sg::Animator>& a, bool on) {
  if (a) a->SetEnabled(on);
}
void Heat(const sg::Ref<sg::Animator>& a, bool on) {
  if (a) a->SetBool("Heat", on);
}

}  // namespace

void GunTurret::Reflect(sg::TypeBuilder<GunTurret>& r) {
  r.Field("rotationSpeed", &GunTurret::rotationSpeed);
  r.Field("pitchLimits", &GunTurret::pitchLimits);
  r.Field("yawLimits", &GunTurret::yawLimits);
  r.Field("targetRotation", &GunTurret::targetRotation);
  r.Field("isLive", &GunTurret::isLive);
  r.Field("cursor", &GunTurret::cursor);
  r.Field("cursorAnimator", &GunTurret::cursorAnimator);
  r.Field("cursorOutline", &GunTurret::cursorOutline);
  r.Field("mainCamera", &GunTurret::mainCamera);
  r.Field("zoomCamera", &GunTurret::zoomCamera);
  r.Field("bullets", &GunTurret::bullets);
  r.Field("secondBullets", &GunTurret::secondBullets);
  r.Field("muzzlePoint", &GunTurret::muzzlePoint);
  r.Field("rateOfFire", &GunTurret::rateOfFire).Min(0);
  r.Field("gunAnimator", &GunTurret::gunAnimator);
  r.Field("barrelAnimator", &GunTurret::barrelAnimator);
  r.Field("muzzle", &GunTurret::muzzle);
  r.Field("firingEffect", &GunTurret::firingEffect);
  r.Field("failAnimator", &GunTurret::failAnimator);
  r.Field("health", &GunTurret::health);
  r.Field("canShoot", &GunTurret::canShoot);
  r.Field("firstMuzzlePoint", &GunTurret::firstMuzzlePoint);
  r.Field("secondMuzzlePoint", &GunTurret::secondMuzzlePoint);
  r.Field("firstMuzzle", &GunTurret::firstMuzzle);
  r.Field("secondMuzzle", &GunTurret::secondMuzzle);
  r.Field("firstBarrelAnimator", &GunTurret::firstBarrelAnimator);
  r.Field("secondBarrelAnimator", &GunTurret::secondBarrelAnimator);
  r.Field("firstGunAnimator", &GunTurret::firstGunAnimator);
  r.Field("secondGunAnimator", &GunTurret::secondGunAnimator);
  r.Field("session", &GunTurret::session);
  r.Field("setsGunAtStart", &GunTurret::setsGunAtStart);
  r.Field("guns", &GunTurret::guns);
  r.Field("firstDoubleGuns", &GunTurret::firstDoubleGuns);
  r.Field("secondDoubleGuns", &GunTurret::secondDoubleGuns);
  r.Field("gunAnimators", &GunTurret::gunAnimators);
  r.Field("barrelAnimators", &GunTurret::barrelAnimators);
  r.Field("firstGunAnimators", &GunTurret::firstGunAnimators);
  r.Field("secondGunAnimators", &GunTurret::secondGunAnimators);
  r.Field("firstBarrelAnimators", &GunTurret::firstBarrelAnimators);
  r.Field("secondBarrelAnimators", &GunTurret::secondBarrelAnimators);
  r.Field("muzzles", &GunTurret::muzzles);
  r.Field("firstMuzzles", &GunTurret::firstMuzzles);
  r.Field("secondMuzzles", &GunTurret::secondMuzzles);
  r.Field("muzzlePoints", &GunTurret::muzzlePoints);
  r.Field("firstMuzzlePoints", &GunTurret::firstMuzzlePoints);
  r.Field("secondMuzzlePoints", &GunTurret::secondMuzzlePoints);
  r.Field("smoke", &GunTurret::smoke);
  r.Field("gunShop", &GunTurret::gunShop);
  r.Field("gunNumber", &GunTurret::gunNumber);
  r.Field("inBossFight", &GunTurret::inBossFight);
  r.Field("bossCursor", &GunTurret::bossCursor);
  r.Field("bossCursorAnimator", &GunTurret::bossCursorAnimator);
  r.Field("bossCursorOutline", &GunTurret::bossCursorOutline);
  r.Field("bossFightHealth", &GunTurret::bossFightHealth);
  r.Method("SetUpGuns", &GunTurret::SetUpGuns);
  r.Method("SetUpBullets", &GunTurret::SetUpBullets);
  r.Method("StopShooting", &GunTurret::StopShooting);
  r.Method("Hurt", &GunTurret::Hurt);
  r.Method("HideGun", &GunTurret::HideGun);
  r.Method("StartZoom", &GunTurret::StartZoom);
  r.Method("StopZoom", &GunTurret::StopZoom);
  r.Method("FindAudio", &GunTurret::FindAudio);
  // ClampAngle hands these limits to std::clamp, whose behaviour is undefined when the minimum is
  // above the maximum.
  r.Validate([](GunTurret& s, sg::Validator& v) {
    if (s.pitchLimits.x > s.pitchLimits.y) v.Error("pitchLimits", "min above max");
    if (s.yawLimits.x > s.yawLimits.y) v.Error("yawLimits", "min above max");
  });
}

// Read afresh on each call, so the mode follows the session. Without a session the gun counts as
// single.
bool GunTurret::HasDoubleGun() const { return session && session->isDoubleGun; }

void GunTurret::Start() {
  FindAudio();
  // When this is off, the part fields keep the values they were loaded with until something else
  // calls SetUpGuns.
  if (setsGunAtStart) {
    gunNumber = SelectedGun(gunShop.get(), world());
    SetUpGuns(true);
  }
}

void GunTurret::FindAudio() { audio_ = AudioManager::instance; }

// Guns ---------------------------------------------------------------------------------------

void GunTurret::SetUpGuns(bool isStart) {
  int g = SelectedGun(gunShop.get(), world());
  gunNumber = g;
  // The old look has to be hidden while each bullet still holds its old gunNumber. SetUpBullets
  // overwrites that number below, after which HideLook would address the new look instead.
  for (auto* pool : {&bullets, &secondBullets})
    for (auto& b : *pool)
      if (b)
        if (auto* c = b->gameObject().GetComponent<game::GunBullet>()) c->HideLook();
  // Gives the list's entry for the chosen gun, or an empty reference when the list is too short,
  // so a gun without a given part clears that field instead of reading out of bounds. The empty
  // value is static because the lambda returns a reference.
  auto at = [g](const auto& list) -> decltype(list[0]) {
    static const std::remove_cvref_t<decltype(list[0])> none;
    return g >= 0 && g < static_cast<int>(list.size()) ? list[g] : none;
  };
  if (HasDoubleGun()) {
    const sg::Ref<sg::GameObject>& a = at(firstDoubleGuns);
    const sg::Ref<sg::GameObject>& b = at(secondDoubleGuns);
    for (const auto* m : {&a, &b})
      if (*m) (*m)->SetActive(false);
    // At level start the guns simply appear; a later change lets them grow in with smoke.
    if (isStart) {
      if (a) a->SetActive(true);
      if (b) b->SetActive(true);
    } else {
      sg::Tweens& tw = sg::Tweens::Of(world());
      for (const auto* m : {&a, &b}) {
        if (!*m) continue;
        sg::Transform& t = (*m)->transform();
        // The scale is saved before it is zeroed, as it is the tween's end value. Zeroing comes
        // before activation so the gun never shows at full size ahead of its pop.
        sg::Vector3 scale = t.localScale();
        t.SetLocalScale(sg::Vector3::zero());
        (*m)->SetActive(true);
        tw.Scale(t, scale, kPopSeconds).SetEase(sg::Ease::InOutBounce).SetDelay(kPopDelay);
      }
      if (smoke) smoke->Play();
    }
    firstGunAnimator = at(firstGunAnimators);
    secondGunAnimator = at(secondGunAnimators);
    firstBarrelAnimator = at(firstBarrelAnimators);
    secondBarrelAnimator = at(secondBarrelAnimators);
    firstMuzzle = at(firstMuzzles);
    secondMuzzle = at(secondMuzzles);
    firstMuzzlePoint = at(firstMuzzlePoints);
    secondMuzzlePoint = at(secondMuzzlePoints);
  } else {
    for (auto& m : guns)
      if (m) m->SetActive(false);
    if (const auto& m = at(guns)) m->SetActive(true);
    gunAnimator = at(gunAnimators);
    barrelAnimator = at(barrelAnimators);
    muzzle = at(muzzles);
    muzzlePoint = at(muzzlePoints);
  }
  AirWaveManager* waves = nullptr;
  // The session's own manager wins over the global instance; with neither, the effects are left as
  // they are.
  if (session && session->airWaves) waves = session->airWaves->GetComponent<AirWaveManager>();
  if (!waves) waves = AirWaveManager::Instance.get();
  if (waves) waves->PickGunEffects();
  SetUpBullets();
}

// Reads the selection itself, so it can run without SetUpGuns. It only shows looks, though: after
// a change of gun the old ones must have been hidden first, as SetUpGuns does. The number is set
// before ShowLook because that picks the child by it.
void GunTurret::SetUpBullets() {
  gunNumber = SelectedGun(gunShop.get(), world());
  for (auto* pool : {&bullets, &secondBullets})
    for (auto& b : *pool)
      if (b)
        if (auto* c = b->gameObject().GetComponent<game::GunBullet>()) {
          c->gunNumber = gunNumber;
          c->ShowLook();
        }
}

// Aiming and firing ----------------------------------------------------------------------------

float GunTurret::ClampAngle(float angle, float min, float max) {
  auto outside = [&](float a) { return a < min || a > max; };
  auto nearer = [&](float a) {
    return std::fabs(sg::Mathf::DeltaAngle(a, min)) < std::fabs(sg::Mathf::DeltaAngle(a, max)) ? min : max;
  };
  // Brings an angle given as 0 to 360 into limits that straddle zero. With limits -30 and 20, 350
  // becomes -10 and is kept; 300 becomes -60, still outside, and snaps to -30, which is 30 degrees
  // away against 80 for the other limit.
  if (min < 0 && max > 0 && outside(angle)) {
    angle -= 360;
    if (outside(angle)) return nearer(angle);
  } else if (min > 0 && outside(angle)) {
    // The mirror case, for limits that run past a full turn: with 340 and 380, an angle of 10
    // becomes 370 and is kept.
    angle += 360;
    if (outside(angle)) return nearer(angle);
  }
  return std::clamp(angle, min, max);
}

void GunTurret::Update() {
  if (!isLive || isDead_ || !canShoot) return;
  // Drags on the start menu are the menu's: the gun is live once the level has started.
  if (session && !session->canStart) return;
  Aim();
  Fire();
}

void GunTurret::Aim() {
  sg::Input& in = sg::Input::Of(world());
  if (in.touchCount() == 0) return;
  sg::Touch t = in.GetTouch(0);
  // The gun turns only in frames where the finger moves; a resting finger leaves it where it is,
  // even if the easing hasn't reached targetRotation.
  if (t.phase != sg::TouchPhase::Moved) return;
  // At the default speed of 120, a drag of 100 units adds about 11.6 degrees.
  yawStep_ = t.deltaPosition.x * rotationSpeed * kDragScale;
  pitchStep_ = t.deltaPosition.y * rotationSpeed * kDragScale;
  targetRotation.x -= pitchStep_;
  targetRotation.y += yawStep_;
  sg::Transform& tr = transform();
  // Covers a share of the remaining gap, not a fixed angle: a frame of 1/60 s closes about a sixth
  // of it. Nlerp caps the share at 1, so a long frame can't overshoot.
  tr.SetLocalRotation(
      Nlerp(tr.localRotation(), sg::Quaternion::Euler(targetRotation), kSmoothing * world().time().deltaTime));
  // Limits apply to the eased rotation, and the zero drops any roll that the blend brought in.
  sg::Vector3 e = tr.localEulerAngles();
  tr.SetLocalEulerAngles(
      sg::Vector3(ClampAngle(e.x, pitchLimits.x, pitchLimits.y), ClampAngle(e.y, yawLimits.x, yawLimits.y), 0));
}

bool GunTurret::IsTarget(const std::string& tag) {
  static constexpr const char* kTargets[] = {"zoom", "enemy", "Rocket", "Buildings", "pieces", "Ground", "obs", "drop"};
  for (const char* t : kTargets)
    if (tag == t) return true;
  return false;
}

void GunTurret::Fire() {
  sg::Input& in = sg::Input::Of(world());
  if (in.primaryPointerHeld() && mainCamera) {
    sg::RaycastHit hit;
    // The mask holds every layer except kBulletLayer, and the ray has no length limit.
    bool any = sg::Physics::Of(world()).Raycast(mainCamera->position(), mainCamera->forward(),
                                                std::numeric_limits<float>::infinity(), hit,
                                                ~(1 << kBulletLayer));
    if (!any) {
      // With nothing on the line no shot is tried and the timer stands still. In a boss fight the
      // shot sound isn't paused here, only on release.
      if (isZoomed_) ZoomOut(!inBossFight);
    } else if (IsTarget(hit.collider->gameObject().tag())) {
      if (!isZoomed_) ZoomIn();
      ShootBullet();
    } else {
      // Refilling the timer first makes ShootBullet count down and return, so with a positive
      // rateOfFire no bullet leaves while the line rests on a non-target. Moving on to a target
      // then costs nearly a full interval before the first shot.
      shotTimer_ = rateOfFire;
      ShootBullet();
    }
  }
  // Runs on release whether or not the view is zoomed, so a zoom still waiting to start is
  // cancelled too.
  if (in.primaryPointerUp()) ZoomOut(true);
}

void GunTurret::Crosshair(bool onTarget) {
  const sg::Ref<sg::Image>& c = inBossFight ? bossCursor : cursor;
  const sg::Ref<sg::Animator>& a = inBossFight ? bossCursorAnimator : cursorAnimator;
  const sg::Ref<sg::Outline>& o = inBossFight ? bossCursorOutline : cursorOutline;
  if (c) c->color = onTarget ? sg::Color(1, 0, 0, 1) : sg::Color(1, 1, 1, 1);
  if (a) a->SetEnabled(onTarget);
  if (o) o->SetEnabled(onTarget);
}

void GunTurret::ZoomIn() {
  isZoomed_ = true;
  // Each direction cancels the other's pending call, so the latest request wins. Leaving a target
  // and returning within 0.4 s keeps the zoom camera as it was, without a flicker.
  CancelInvoke("StopZoom");
  Invoke("StartZoom", kZoomDelay);
  Crosshair(true);
  StartFiringVisuals();
}

void GunTurret::ZoomOut(bool pauseShotSound) {
  isZoomed_ = false;
  CancelInvoke("StartZoom");
  Invoke("StopZoom", kZoomDelay);
  Crosshair(false);
  if (pauseShotSound && gunNumber == 1 && audio_) audio_->Pause("bulletshoot");
  StopFiringVisuals();
}

void GunTurret::StartZoom() {
  if (zoomCamera) zoomCamera->SetActive(true);
}
void GunTurret::StopZoom() {
  if (zoomCamera) zoomCamera->SetActive(false);
}

void GunTurret::StartFiringVisuals() {
  if (HasDoubleGun()) {
    Enable(firstGunAnimator, true);
    Enable(secondGunAnimator, true);
    Heat(firstBarrelAnimator, true);
    Heat(secondBarrelAnimator, true);
  } else {
    Enable(gunAnimator, true);
    Heat(barrelAnimator, true);
    if (firingEffect) firingEffect->Play();
  }
}

// Must undo what StartFiringVisuals did for the same gun mode. The barrel animators stay enabled
// and only have their Heat flag cleared.
void GunTurret::StopFiringVisuals() {
  if (HasDoubleGun()) {
    Enable(firstGunAnimator, false);
    Enable(secondGunAnimator, false);
    Heat(firstBarrelAnimator, false);
    Heat(secondBarrelAnimator, false);
  } else {
    Enable(gunAnimator, false);
    Heat(barrelAnimator, false);
    if (firingEffect) firingEffect->Stop();
  }
}

namespace {
// Takes the oldest bullet of a pool, sends it from the muzzle and puts it at the back.
void Recycle(std::vector<sg::Ref<sg::Transform>>& pool, const sg::Ref<sg::Transform>& from) {
  // Destroyed bullets are dropped first, so the front entry is known to be usable.
  std::erase_if(pool, [](const sg::Ref<sg::Transform>& b) { return !b; });
  if (pool.empty() || !from) return;
  sg::Ref<sg::Transform> b = pool.front();
  // A bullet still in flight is switched off before it moves, so its trail and hit flag are reset
  // and it starts clean at the muzzle. While firing goes on, pool size times interval therefore
  // bounds a flight: 20 bullets at 0.2 s give roughly 4 s.
  b->gameObject().SetActive(false);
  b->SetPositionAndRotation(from->position(), from->rotation());
  b->gameObject().SetActive(true);
  // b is a copy, so it outlives the erase. A pool of A, B, C becomes B, C, A.
  pool.erase(pool.begin());
  pool.push_back(b);
}
}  // namespace

void GunTurret::ShootBullet() {
  // Time runs down only in calls made while the pointer is held and the ray hits something. The
  // call that reaches zero doesn't fire; the next one does. With 0.03 s frames and a rate of 0.2,
  // seven calls count down and the eighth shoots.
  if (shotTimer_ > 0) {
    shotTimer_ -= world().time().deltaTime;
    return;
  }
  if (!HasDoubleGun()) {
    Recycle(bullets, muzzlePoint);
    if (muzzle) muzzle->Play();
    shotTimer_ = rateOfFire;
  } else {
    // Both barrels fire together on one timer and share a single shot sound.
    Recycle(bullets, firstMuzzlePoint);
    Recycle(secondBullets, secondMuzzlePoint);
    if (firstMuzzle) firstMuzzle->Play();
    shotTimer_ = rateOfFire;
    if (secondMuzzle) secondMuzzle->Play();
  }
  if (audio_) audio_->PlayGunClip("bulletshoot", gunNumber, false);
}

// Quiets the visuals only; isLive, canShoot and the timer stay unchanged. Unlike StopFiringVisuals
// it disables the barrel animators outright, and nothing in this class enables them again.
void GunTurret::StopShooting() {
  if (HasDoubleGun()) {
    Enable(firstGunAnimator, false);
    Enable(secondGunAnimator, false);
    Enable(firstBarrelAnimator, false);
    Enable(secondBarrelAnimator, false);
  } else {
    Enable(gunAnimator, false);
    Enable(barrelAnimator, false);
    if (firingEffect) firingEffect->Stop();
  }
}

// Health ---------------------------------------------------------------------------------------

void GunTurret::Hurt(int val) {
  health -= static_cast<float>(val);
  // Hits after death still lower health but go no further, so the failure sequence runs once.
  if (health > 0 || isDead_) return;
  isDead_ = true;
  if (failAnimator) failAnimator->SetEnabled(true);
  // The delay leaves the fail animation two seconds on screen before the gun disappears.
  Invoke("HideGun", kOffGunDelay);
  Enable(gunAnimator, false);
  if (firingEffect) firingEffect->Pause();
  if (session && session->doubleGun) {
    if (firstMuzzle) firstMuzzle->Stop();
    if (secondMuzzle) secondMuzzle->Stop();
  } else if (muzzle) {
    muzzle->Stop();
  }
  if (session && session->gameplayPanel) session->gameplayPanel->SetActive(false);
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->Fail(kFailDelay);
  if (VibrationManager* h = VibrationManager::instance.get()) h->VibrateFail();
}

// Uses its own health, apart from the one Hurt lowers, and leaves acting on defeat to the caller.
// From 100 the hits leave 65, 30 and -5, so the third returns true.
bool GunTurret::HurtInBossFight() {
  bossFightHealth -= kBossHit;
  return bossFightHealth <= 0;
}

void GunTurret::HideGun() {
  if (session && session->gun) session->gun->SetActive(false);
}

SG_REGISTER_COMPONENT(GunTurret)

}  // namespace game
