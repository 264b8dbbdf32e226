/*
 * Turns touch drags into turret rotation and a held pointer into shots from recycled bullets.
 * SetGuns copies the selected gun's animators, muzzle and firing point out of the per-gun lists
 * into the active fields, and the firing code uses only those, with separate fields for single and
 * double guns. Each frame Update runs Aim and then Fire, which casts a ray from the camera and
 * chooses between zooming in, zooming out and holding fire. ShootBullet spaces the shots with one
 * shared timer. Hurt sets isDead_ when health runs out, which stops both aiming and firing.
 */
#include "plane/shooter_cntrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plane/ai_manager.h"
#include "plane/bullet.h"
#include "plane/shop_values.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {
namespace {

// The drag sensitivity carries a degrees-to-radians factor, as the game was tuned with it.
constexpr float kDragScale = 1.0f / 18.0f * 0.017453292f;

// Normalised linear interpolation along the shorter way.
sg::Quaternion Nlerp(sg::Quaternion a, sg::Quaternion b, float t) {
  // The caller passes smoothing times frame time, which can exceed 1 on a long frame; the clamp
  // keeps the result from overshooting b.
  t = sg::Mathf::Clamp01(t);
  // A quaternion and its negative are the same rotation, so a negative dot product means b is
  // written on the far side. Flipping it makes the blend take the shorter arc.
  if (sg::Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  sg::Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  // Blending shortens the quaternion: halfway between (0,0,0,1) and (0,1,0,0) is (0,0.5,0,0.5),
  // with length about 0.71. Normalising makes it a valid rotation again, here a 90 degree turn.
  return q.normalized();
}

// Accepts an empty reference, because SetGuns leaves one in the active field when the selected gun
// has no entry in a list.
void Enable(const sg::Ref<sg::Animator>& a, bool on) {
  if (a) a->SetEnabled(on);
}
// Sets a parameter on an animator that keeps running, unlike Enable, which switches the animator
// itself.
void Heat(const sg::Ref<sg::Animator>& a, bool on) {
  if (a) a->SetBool("Heat", on);
}

}  // namespace

// StartZoom, StopZoom and OffGun are also passed by name to Invoke, so those strings must match
// the ones used further down.
void ShooterCntrl::Reflect(sg::TypeBuilder<ShooterCntrl>& r) {
  r.Field("rotationSpeed", &ShooterCntrl::rotationSpeed);
  r.Field("xClamp", &ShooterCntrl::xClamp);
  r.Field("yClamp", &ShooterCntrl::yClamp);
  r.Field("targetRotation", &ShooterCntrl::targetRotation);
  r.Field("StartMoving", &ShooterCntrl::StartMoving);
  r.Field("cursor", &ShooterCntrl::cursor);
  r.Field("cursorAnim", &ShooterCntrl::cursorAnim);
  r.Field("cursorOutline", &ShooterCntrl::cursorOutline);
  r.Field("mainCam", &ShooterCntrl::mainCam);
  r.Field("zoomCam", &ShooterCntrl::zoomCam);
  r.Field("bullet", &ShooterCntrl::bullet);
  r.Field("bullet1", &ShooterCntrl::bullet1);
  r.Field("shootPos", &ShooterCntrl::shootPos);
  r.Field("rateOfFire", &ShooterCntrl::rateOfFire).Min(0);
  r.Field("gunAnim", &ShooterCntrl::gunAnim);
  r.Field("barrelAnim", &ShooterCntrl::barrelAnim);
  r.Field("muzzle", &ShooterCntrl::muzzle);
  r.Field("bulletPart", &ShooterCntrl::bulletPart);
  r.Field("failAnim", &ShooterCntrl::failAnim);
  r.Field("planeHealth", &ShooterCntrl::planeHealth);
  r.Field("canshoot", &ShooterCntrl::canshoot);
  r.Field("dShootPos1", &ShooterCntrl::dShootPos1);
  r.Field("dShootPos2", &ShooterCntrl::dShootPos2);
  r.Field("dmuzzle", &ShooterCntrl::dmuzzle);
  r.Field("dmuzzle1", &ShooterCntrl::dmuzzle1);
  r.Field("dBarrelAnim", &ShooterCntrl::dBarrelAnim);
  r.Field("dBarrelAnim1", &ShooterCntrl::dBarrelAnim1);
  r.Field("dGunAnim", &ShooterCntrl::dGunAnim);
  r.Field("dGunAnim1", &ShooterCntrl::dGunAnim1);
  r.Field("gM", &ShooterCntrl::gM);
  r.Field("setGun", &ShooterCntrl::setGun);
  r.Field("guns", &ShooterCntrl::guns);
  r.Field("Dguns", &ShooterCntrl::Dguns);
  r.Field("Dguns1", &ShooterCntrl::Dguns1);
  r.Field("Anim", &ShooterCntrl::Anim);
  r.Field("barrelgAnim", &ShooterCntrl::barrelgAnim);
  r.Field("g1Anim", &ShooterCntrl::g1Anim);
  r.Field("g2Anim", &ShooterCntrl::g2Anim);
  r.Field("dbarrelg1Anim", &ShooterCntrl::dbarrelg1Anim);
  r.Field("dbarrelg2Anim", &ShooterCntrl::dbarrelg2Anim);
  r.Field("gmuzzle", &ShooterCntrl::gmuzzle);
  r.Field("dgmuzzle1", &ShooterCntrl::dgmuzzle1);
  r.Field("dgmuzzle2", &ShooterCntrl::dgmuzzle2);
  r.Field("BulletPos", &ShooterCntrl::BulletPos);
  r.Field("dgBulletPos", &ShooterCntrl::dgBulletPos);
  r.Field("dgBulletPos1", &ShooterCntrl::dgBulletPos1);
  r.Field("smokePart", &ShooterCntrl::smokePart);
  r.Field("gsM", &ShooterCntrl::gsM);
  r.Field("gunShopNoPref", &ShooterCntrl::gunShopNoPref);
  r.Field("bossFight", &ShooterCntrl::bossFight);
  r.Field("Bosscursor", &ShooterCntrl::Bosscursor);
  r.Field("BosscursorAnim", &ShooterCntrl::BosscursorAnim);
  r.Field("BosscursorOutline", &ShooterCntrl::BosscursorOutline);
  r.Field("bossPlaneHealth", &ShooterCntrl::bossPlaneHealth);
  r.Method("SetGuns", &ShooterCntrl::SetGuns);
  r.Method("SetBullets", &ShooterCntrl::SetBullets);
  r.Method("StopSHooting", &ShooterCntrl::StopSHooting);
  r.Method("Hurt", &ShooterCntrl::Hurt);
  r.Method("OffGun", &ShooterCntrl::OffGun);
  r.Method("StartZoom", &ShooterCntrl::StartZoom);
  r.Method("StopZoom", &ShooterCntrl::StopZoom);
  r.Method("GetInstance", &ShooterCntrl::GetInstance);
  // ClampAngle ends in std::clamp, which requires that the minimum is not above the maximum. Equal
  // limits pass and lock that axis.
  r.Validate([](ShooterCntrl& s, sg::Validator& v) {
    if (s.xClamp.x > s.xClamp.y) v.Error("xClamp", "min above max");
    if (s.yClamp.x > s.yClamp.y) v.Error("yClamp", "min above max");
  });
}

// Read afresh on every call, and false without a game manager. After isDoubleGun changes, SetGuns
// must run again, since it fills only the fields of the mode in force.
bool ShooterCntrl::doubleGun() const { return gM && gM->isDoubleGun; }

void ShooterCntrl::Start() {
  GetInstance();
  // With setGun off, the gun parts and gun number assigned in the scene stay in use.
  if (setGun) {
    gunShopNoPref = SelectedGun(gsM.get(), world());
    SetGuns(true);
  }
}

void ShooterCntrl::GetInstance() { audioM_ = AudioManager::instance; }

// Guns ---------------------------------------------------------------------------------------

void ShooterCntrl::SetGuns(bool isStart) {
  int g = SelectedGun(gsM.get(), world());
  gunShopNoPref = g;
  // Bullets of the previous gun are hidden before the switch; SetBullets gives them the new gun's
  // number at the end.
  for (auto* pool : {&bullet, &bullet1})
    for (auto& b : *pool)
      if (b)
        if (auto* c = b->gameObject().GetComponent<game::bullet>()) c->HideBullet();
  // Returns a reference, so an index outside the list needs something lasting to refer to: a
  // static empty Ref. The callers then see an unset part instead of reading past the end.
  auto at = [g](const auto& list) -> decltype(list[0]) {
    static const std::remove_cvref_t<decltype(list[0])> none;
    return g >= 0 && g < static_cast<int>(list.size()) ? list[g] : none;
  };
  if (doubleGun()) {
    const sg::Ref<sg::GameObject>& a = at(Dguns);
    const sg::Ref<sg::GameObject>& b = at(Dguns1);
    for (const auto* m : {&a, &b})
      if (*m) (*m)->SetActive(false);
    // At the start of a level the guns simply appear; a later change makes them pop up from
    // nothing with smoke.
    if (isStart) {
      if (a) a->SetActive(true);
      if (b) b->SetActive(true);
    } else {
      sg::Tweens& tw = sg::Tweens::Of(world());
      for (const auto* m : {&a, &b}) {
        if (!*m) continue;
        sg::Transform& t = (*m)->transform();
        // The scale must be read before it is zeroed, because it is the size the tween grows back
        // to.
        sg::Vector3 scale = t.localScale();
        t.SetLocalScale(sg::Vector3::zero());
        (*m)->SetActive(true);
        tw.Scale(t, scale, kPopSeconds).SetEase(sg::Ease::InOutBounce).SetDelay(kPopDelay);
      }
      if (smokePart) smokePart->Play();
    }
    // From here on the firing code sees only these active fields, so all of them must come from
    // the same gun index.
    dGunAnim = at(g1Anim);
    dGunAnim1 = at(g2Anim);
    dBarrelAnim = at(dbarrelg1Anim);
    dBarrelAnim1 = at(dbarrelg2Anim);
    dmuzzle = at(dgmuzzle1);
    dmuzzle1 = at(dgmuzzle2);
    dShootPos1 = at(dgBulletPos);
    dShootPos2 = at(dgBulletPos1);
  } else {
    for (auto& m : guns)
      if (m) m->SetActive(false);
    if (const auto& m = at(guns)) m->SetActive(true);
    gunAnim = at(Anim);
    barrelAnim = at(barrelgAnim);
    muzzle = at(gmuzzle);
    shootPos = at(BulletPos);
  }
  AIManager* waves = nullptr;
  // The wave manager linked from the game manager is preferred, and the global instance is the
  // fallback.
  if (gM && gM->aM) waves = gM->aM->GetComponent<AIManager>();
  if (!waves) waves = AIManager::Instance.get();
  if (waves) waves->SetExplosion();
  SetBullets();
}

void ShooterCntrl::SetBullets() {
  gunShopNoPref = SelectedGun(gsM.get(), world());
  for (auto* pool : {&bullet, &bullet1})
    for (auto& b : *pool)
      if (b)
        if (auto* c = b->gameObject().GetComponent<game::bullet>()) {
          // The number is set first so that SetBullet runs with the new gun's value.
          c->bulletNo = gunShopNoPref;
          c->SetBullet();
        }
}

// Aiming and firing ----------------------------------------------------------------------------

float ShooterCntrl::ClampAngle(float angle, float min, float max) {
  // Euler angles may come back as 0 to 360 while the limits are signed. With limits -30 to 30, an
  // angle of 350 becomes -10 and is kept, while 100 becomes -260, still outside, and snaps to 30,
  // which is 70 degrees away against 130. With limits 300 to 400, an angle of 20 becomes 380.
  // Other ranges, such as one starting at 0, go straight to the plain clamp.
  auto outside = [&](float a) { return a < min || a > max; };
  auto nearer = [&](float a) {
    return std::fabs(sg::Mathf::DeltaAngle(a, min)) < std::fabs(sg::Mathf::DeltaAngle(a, max)) ? min : max;
  };
  if (min < 0 && max > 0 && outside(angle)) {
    angle -= 360;
    if (outside(angle)) return nearer(angle);
  } else if (min > 0 && outside(angle)) {
    angle += 360;
    if (outside(angle)) return nearer(angle);
  }
  return std::clamp(angle, min, max);
}

void ShooterCntrl::Update() {
  if (!StartMoving || isDead_ || !canshoot) return;
  // Drags on the start menu are the menu's: the gun is live once the level has started.
  if (gM && !gM->canStart) return;
  Aim();
  Fire();
}

void ShooterCntrl::Aim() {
  sg::Input& in = sg::Input::Of(world());
  if (in.touchCount() == 0) return;
  sg::Touch t = in.GetTouch(0);
  // The turret turns only in frames where the finger moves, so a resting finger also halts the
  // smoothing towards targetRotation.
  if (t.phase != sg::TouchPhase::Moved) return;
  xValue_ = t.deltaPosition.x * rotationSpeed * kDragScale;
  yValue_ = t.deltaPosition.y * rotationSpeed * kDragScale;
  // Dragging up lowers the x angle, hence the minus sign, while dragging right raises y.
  targetRotation.x -= yValue_;
  targetRotation.y += xValue_;
  sg::Transform& tr = transform();
  tr.SetLocalRotation(
      Nlerp(tr.localRotation(), sg::Quaternion::Euler(targetRotation), kSmoothing * world().time().deltaTime));
  sg::Vector3 e = tr.localEulerAngles();
  // Roll is forced to 0 because blending two rotations can introduce some.
  tr.SetLocalEulerAngles(
      sg::Vector3(ClampAngle(e.x, xClamp.x, xClamp.y), ClampAngle(e.y, yClamp.x, yClamp.y), 0));
}

bool ShooterCntrl::IsTarget(const std::string& tag) {
  static constexpr const char* kTargets[] = {"zoom", "enemy", "Rocket", "Buildings", "pieces", "Ground", "obs", "drop"};
  for (const char* t : kTargets)
    if (tag == t) return true;
  return false;
}

void ShooterCntrl::Fire() {
  sg::Input& in = sg::Input::Of(world());
  if (in.primaryPointerHeld() && mainCam) {
    sg::RaycastHit hit;
    // The mask leaves out the bullet layer, so bullets in flight cannot block the aiming ray.
    bool any = sg::Physics::Of(world()).Raycast(mainCam->position(), mainCam->forward(),
                                                std::numeric_limits<float>::infinity(), hit,
                                                ~(1 << kBulletLayer));
    if (!any) {
      // During a boss fight, losing the target leaves the shot sound running; it is paused on
      // release instead.
      if (isZoomed_) ZoomOut(!bossFight);
    } else if (IsTarget(hit.collider->gameObject().tag())) {
      // Zooming in only on the change keeps the delayed StartZoom from being restarted every
      // frame.
      if (!isZoomed_) ZoomIn();
      ShootBullet();
    } else {
      // Refilling the timer first makes ShootBullet count down and return, so nothing is fired at
      // a non-target while rateOfFire is above 0. With a rate of 0.1 and frames of 0.02 it stands
      // at 0.08 after each frame, which is the wait left when a target comes into view.
      bulletTimer_ = rateOfFire;
      ShootBullet();
    }
  }
  // Release zooms out even when not zoomed in, which also resets the crosshair and the firing
  // visuals.
  if (in.primaryPointerUp()) ZoomOut(true);
}

void ShooterCntrl::Crosshair(bool onTarget) {
  const sg::Ref<sg::Image>& c = bossFight ? Bosscursor : cursor;
  const sg::Ref<sg::Animator>& a = bossFight ? BosscursorAnim : cursorAnim;
  const sg::Ref<sg::Outline>& o = bossFight ? BosscursorOutline : cursorOutline;
  if (c) c->color = onTarget ? sg::Color(1, 0, 0, 1) : sg::Color(1, 1, 1, 1);
  if (a) a->SetEnabled(onTarget);
  if (o) o->SetEnabled(onTarget);
}

void ShooterCntrl::ZoomIn() {
  isZoomed_ = true;
  // The flag changes at once but the camera follows after a delay. Cancelling the opposite request
  // means that a quick in and out ends in the state asked for last.
  CancelInvoke("StopZoom");
  Invoke("StartZoom", kZoomDelay);
  Crosshair(true);
  StartFiringVisuals();
}

void ShooterCntrl::ZoomOut(bool pauseShotSound) {
  isZoomed_ = false;
  CancelInvoke("StartZoom");
  Invoke("StopZoom", kZoomDelay);
  Crosshair(false);
  // Gun 1 is the only one whose shot sound is paused here.
  if (pauseShotSound && gunShopNoPref == 1 && audioM_) audioM_->Pause("bulletshoot");
  StopFiringVisuals();
}

void ShooterCntrl::StartZoom() {
  if (zoomCam) zoomCam->SetActive(true);
}
void ShooterCntrl::StopZoom() {
  if (zoomCam) zoomCam->SetActive(false);
}

void ShooterCntrl::StartFiringVisuals() {
  if (doubleGun()) {
    Enable(dGunAnim, true);
    Enable(dGunAnim1, true);
    Heat(dBarrelAnim, true);
    Heat(dBarrelAnim1, true);
  } else {
    Enable(gunAnim, true);
    Heat(barrelAnim, true);
    if (bulletPart) bulletPart->Play();
  }
}

void ShooterCntrl::StopFiringVisuals() {
  if (doubleGun()) {
    Enable(dGunAnim, false);
    Enable(dGunAnim1, false);
    Heat(dBarrelAnim, false);
    Heat(dBarrelAnim1, false);
  } else {
    Enable(gunAnim, false);
    Heat(barrelAnim, false);
    if (bulletPart) bulletPart->Stop();
  }
}

namespace {
// Takes the oldest bullet of a pool, sends it from the muzzle and puts it at the back.
void Recycle(std::vector<sg::Ref<sg::Transform>>& pool, const sg::Ref<sg::Transform>& from) {
  // Destroyed bullets are dropped first, so the front entry taken below is a live one.
  std::erase_if(pool, [](const sg::Ref<sg::Transform>& b) { return !b; });
  if (pool.empty() || !from) return;
  // Held as a copy, because erasing the front would leave a reference to it invalid.
  sg::Ref<sg::Transform> b = pool.front();
  // The bullet may still be active from an earlier shot, so it is switched off, moved and switched
  // on to begin anew. With three bullets in the pool, the fourth shot reuses the first.
  b->gameObject().SetActive(false);
  b->SetPositionAndRotation(from->position(), from->rotation());
  b->gameObject().SetActive(true);
  pool.erase(pool.begin());
  pool.push_back(b);
}
}  // namespace

void ShooterCntrl::ShootBullet() {
  // Time counts only in frames that call this method, and the frame that uses up the timer does
  // not fire. With a rate of 0.1 and frames of 0.04 the timer goes 0.06, 0.02, -0.02, and the
  // fourth call after a shot fires the next.
  if (bulletTimer_ > 0) {
    bulletTimer_ -= world().time().deltaTime;
    return;
  }
  if (!doubleGun()) {
    Recycle(bullet, shootPos);
    if (muzzle) muzzle->Play();
    bulletTimer_ = rateOfFire;
  } else {
    Recycle(bullet, dShootPos1);
    // Each barrel has its own pool, but the shared timer makes both fire in the same frame.
    Recycle(bullet1, dShootPos2);
    if (dmuzzle) dmuzzle->Play();
    bulletTimer_ = rateOfFire;
    if (dmuzzle1) dmuzzle1->Play();
  }
  if (audioM_) audioM_->PlayBullet("bulletshoot", gunShopNoPref, false);
}

void ShooterCntrl::StopSHooting() {
  if (doubleGun()) {
    Enable(dGunAnim, false);
    Enable(dGunAnim1, false);
    // Barrel animators are switched off entirely here, and StartFiringVisuals does not switch them
    // on again, as it only sets their heat.
    Enable(dBarrelAnim, false);
    Enable(dBarrelAnim1, false);
  } else {
    Enable(gunAnim, false);
    Enable(barrelAnim, false);
    if (bulletPart) bulletPart->Stop();
  }
}

// Health ---------------------------------------------------------------------------------------

void ShooterCntrl::Hurt(int val) {
  planeHealth -= static_cast<float>(val);
  // Health may keep falling below zero, but isDead_ lets the failure sequence run once. From 10
  // health with hits of 4 it goes 6, 2, -2, and the third hit ends the run.
  if (planeHealth > 0 || isDead_) return;
  isDead_ = true;
  if (failAnim) failAnim->SetEnabled(true);
  // The delay leaves the gun object in place for a while after the fail animation is switched on.
  Invoke("OffGun", kOffGunDelay);
  Enable(gunAnim, false);
  if (bulletPart) bulletPart->Pause();
  if (gM && gM->doubleGunObj) {
    if (dmuzzle) dmuzzle->Stop();
    if (dmuzzle1) dmuzzle1->Stop();
  } else if (muzzle) {
    muzzle->Stop();
  }
  if (gM && gM->gameplayPanel) gM->gameplayPanel->SetActive(false);
  if (IngameUI* ui = IngameUI::Instance.get()) ui->Fail(kFailDelay);
  if (VibrationManager* h = VibrationManager::instance.get()) h->VibrateFail();
}

// Answers true on every call once the health is used up, not just on the hit that does it, so a
// caller must expect repeats.
bool ShooterCntrl::ReduceBossPlane() {
  bossPlaneHealth -= kBossHit;
  return bossPlaneHealth <= 0;
}

void ShooterCntrl::OffGun() {
  if (gM && gM->gunObj) gM->gunObj->SetActive(false);
}

SG_REGISTER_COMPONENT(ShooterCntrl)

}  // namespace game
