/*
 * Flies the plane forward on its own, steers it by mouse or touch and drops a ray to place the
 * cross-hair. Each frame Update runs one steering method, which sets yaw and roll and, with the
 * mouse, planeX; Move then turns speed and planeX into a position, and UpdateCrosshair comes last
 * so that it sees this frame's aim. Before the level begins nothing moves, and once it is over
 * only Move runs, at the speeds the level manager sets.
 */
#include "bonus/bonus_plane.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_aim_trigger.h"
#include "bonus/bonus_level_manager.h"
#include "plane/gun_turret.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace game {

void BonusPlane::Reflect(sg::TypeBuilder<BonusPlane>& r) {
  r.Field("moveSpeed", &BonusPlane::moveSpeed).Min(0);
  r.Field("planeZ", &BonusPlane::planeZ);
  r.Field("planeX", &BonusPlane::planeX);
  r.Field("sideSpeed", &BonusPlane::sideSpeed);
  r.Field("minPlaneX", &BonusPlane::minPlaneX);
  r.Field("maxPlaneX", &BonusPlane::maxPlaneX);
  r.Field("aimPivot", &BonusPlane::aimPivot).Required();
  r.Field("aimSpeed", &BonusPlane::aimSpeed);
  r.Field("tiltSpeed", &BonusPlane::tiltSpeed);
  r.Field("yawLimits", &BonusPlane::yawLimits);
  r.Field("rollLimits", &BonusPlane::rollLimits);
  r.Field("yaw", &BonusPlane::yaw);
  r.Field("roll", &BonusPlane::roll);
  r.Field("dragX", &BonusPlane::dragX);
  r.Field("turnSpeed", &BonusPlane::turnSpeed);
  r.Field("turn", &BonusPlane::turn);
  r.Field("movement", &BonusPlane::movement);
  r.Field("rayPoint", &BonusPlane::rayPoint).Required();
  r.Field("crosshairPoint", &BonusPlane::crosshairPoint);
  r.Field("crosshair", &BonusPlane::crosshair);
  r.Field("isTouchDevice", &BonusPlane::isTouchDevice);
  r.Field("stopMovement", &BonusPlane::stopMovement);
  r.Field("bonusLevel", &BonusPlane::bonusLevel);
  r.Method("EnableMovement", &BonusPlane::EnableMovement);
  // std::clamp in Move requires the lower limit not to exceed the upper one; crossed limits would
  // be undefined behaviour.
  r.Validate([](BonusPlane& f, sg::Validator& v) {
    if (f.minPlaneX > f.maxPlaneX) v.Error("minPlaneX", "is above maxPlaneX");
  });
}

// Takes over the pivot's angles from the scene, so the first touch turns on from there instead of
// swinging the pivot towards zero.
void BonusPlane::Start() {
  if (aimPivot) targetRotation_ = aimPivot->localEulerAngles();
}

void BonusPlane::EnableMovement() { canPlay_ = true; }

void BonusPlane::Update() {
  const float dt = world().time().deltaTime;
  // On the start menu the plane waits at its place; it flies once the level has begun.
  if (bonusLevel && !bonusLevel->gameObject().activeInHierarchy() && !bonusLevel->isWon) return;
  const bool over = bonusLevel && bonusLevel->isOver;
  if (over) {
    // The flag makes the levelling tween start once per end. It is cleared at the bottom of Update
    // when extra time resumes play, so the next end levels the plane again.
    if (!stopMovement) {
      stopMovement = true;
      if (aimPivot) sg::Tweens::Of(world()).LocalRotate(*aimPivot, sg::Vector3::zero(), kLevelOutSeconds);
    }
    // The end sequence still flies the plane on, at the speeds it sets.
    Move(dt, false, false);
    return;
  }
  sg::Input* input = world().TryGet<sg::Input>();
  bool held = false, released = false;
  if (input) {
    // The mouse steers only after EnableMovement; until then, and on a touch device, touches do.
    if (!isTouchDevice && canPlay_) {
      held = input->GetMouseButton(0);
      released = input->GetMouseButtonUp(0);
      MouseSteer(dt);
    } else {
      // With two fingers down and one lifting, both flags come out true, and Move then lets the
      // release win.
      for (const sg::Touch& t : input->touches()) {
        if (t.phase == sg::TouchPhase::Ended || t.phase == sg::TouchPhase::Canceled) released = true;
        else held = true;
      }
      TouchSteer(dt);
    }
  }
  Move(dt, held, released);
  UpdateCrosshair();
  stopMovement = false;
}

void BonusPlane::MouseSteer(float dt) {
  sg::Input& input = *world().TryGet<sg::Input>();
  if (input.GetMouseButton(0)) {
    // A touch standing in for the mouse lands wherever the finger goes down; that jump of the
    // pointer is not a drag.
    dragX = input.GetMouseButtonDown(0) ? 0 : input.GetAxis("Mouse X");
    // Yaw and roll are computed afresh from this frame's drag, so holding still brings the plane
    // back to level, while planeX adds up. A drag of 0.5 at speed 100 over 0.02 seconds gives a
    // yaw of 1 and a roll of 1.5.
    yaw = std::clamp(dragX * aimSpeed * dt, yawLimits.x, yawLimits.y);
    roll = std::clamp(dragX * aimSpeed * 1.5f * dt, rollLimits.x, rollLimits.y);
    planeX += dragX * sideSpeed * dt;
  }
  if (!aimPivot) return;
  // The absolute value tips the pivot the same way for a drag to either side; only the roll
  // follows the direction.
  sg::Quaternion target = sg::Quaternion::Euler(-std::fabs(yaw), 0, -roll);
  aimPivot->SetLocalRotation(sg::Quaternion::Slerp(aimPivot->localRotation(), target, tiltSpeed * dt));
  sg::Vector3 e = aimPivot->localEulerAngles();
  aimPivot->SetLocalEulerAngles({GunTurret::ClampAngle(e.x, yawLimits.x, yawLimits.y), 0,
                               GunTurret::ClampAngle(e.z, rollLimits.x, rollLimits.y)});
}

void BonusPlane::TouchSteer(float dt) {
  sg::Input& input = *world().TryGet<sg::Input>();
  for (const sg::Touch& t : input.touches()) {
    // Only the first moving touch counts, as the loop returns after it; a second finger does not
    // add to the turn.
    if (t.phase != sg::TouchPhase::Moved) continue;
    // At aimSpeed 100 this is 100 / 18 * 0.01745, about 0.097 per pixel, so a 10 pixel drag adds
    // roughly 1 degree to the target.
    const float perPixel = aimSpeed / kTouchDivisor * sg::Mathf::Deg2Rad;
    const float a = t.deltaPosition.x * perPixel;
    const float b = t.deltaPosition.y * perPixel;
    yaw = a;
    roll = b;
    targetRotation_.y += a;
    targetRotation_.z -= b;
    if (aimPivot) {
      sg::Quaternion target = sg::Quaternion::Euler(targetRotation_);
      aimPivot->SetLocalRotation(sg::Quaternion::Slerp(aimPivot->localRotation(), target, kTouchFollow * dt));
      sg::Vector3 e = aimPivot->localEulerAngles();
      aimPivot->SetLocalEulerAngles({0, GunTurret::ClampAngle(e.y, rollLimits.x, rollLimits.y),
                                   GunTurret::ClampAngle(e.z, rollLimits.x, rollLimits.y)});
    }
    return;
  }
}

void BonusPlane::Move(float dt, bool held, bool released) {
  if (released) {
    yaw = 0;
    roll = 0;
    turn = 0;
  } else if (held) {
    // Turn builds up while the roll keeps its side, up to 4 either way; at turnSpeed 10 that takes
    // 0.4 seconds from zero.
    if (roll > 0) turn = std::min(turn + turnSpeed * dt, kMaxTurn);
    else if (roll < 0) turn = std::max(turn - turnSpeed * dt, -kMaxTurn);
    movement = {0, transform().eulerAngles().y + turn, 0};
  }
  planeZ += moveSpeed * dt;
  // Cuts the stored value itself, so dragging past the edge is not saved up and a drag back
  // responds at once.
  planeX = std::clamp(planeX, minPlaneX, maxPlaneX);
  transform().SetPosition({planeX, 0, planeZ});
}

void BonusPlane::UpdateCrosshair() {
  if (!rayPoint || !crosshairPoint) return;
  const sg::Vector3 from = rayPoint->position();
  sg::RaycastHit hit;
  // The aim trigger, the rockets and the plane's own volume sit on a layer the ray leaves out.
  const int mask = ~(1 << BonusAimTrigger::kAimLayer);
  if (sg::Physics::Of(world()).Raycast(from, sg::Vector3::down(), kRayLength, hit, mask)) {
    // Takes only x and z from the hit, so the cross-hair stays at surface height instead of
    // climbing onto a vehicle.
    crosshairPoint->SetPosition({hit.point.x, kCursorHeight, hit.point.z});
    if (crosshair)
      crosshair->color = hit.collider->gameObject().CompareTag("enemy") ? sg::Color(1, 0, 0, 1) : sg::Color::white();
  } else {
    crosshairPoint->SetPosition({from.x, kCursorHeight, from.z});
  }
}

SG_REGISTER_COMPONENT(BonusPlane)

}  // namespace game
