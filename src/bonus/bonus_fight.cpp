/*
 * Turns the drag into tilt and sideways travel, advances the plane, then casts the ray for the
 * cross-hair, in that order on each playing frame. Steering leaves its results in yValue, zValue
 * and planeXPos, which Move reads or clears afterwards. Once the manager reports gameOver,
 * steering and cross-hair updates stop while the forward flight continues.
 */
#include "bonus/bonus_fight.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_enemytrigger.h"
#include "bonus/bonusmanager.h"
#include "plane/shooter_cntrl.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace game {

void BonusFIght::Reflect(sg::TypeBuilder<BonusFIght>& r) {
  r.Field("moveSpeed", &BonusFIght::moveSpeed).Min(0);
  r.Field("planeZpos", &BonusFIght::planeZpos);
  r.Field("planeXPos", &BonusFIght::planeXPos);
  r.Field("moveXSpeed", &BonusFIght::moveXSpeed);
  r.Field("planeminXClamp", &BonusFIght::planeminXClamp);
  r.Field("planemaxXClamp", &BonusFIght::planemaxXClamp);
  r.Field("rotObj", &BonusFIght::rotObj).Required();
  r.Field("rotationSpeed", &BonusFIght::rotationSpeed);
  r.Field("planeRotSpeed", &BonusFIght::planeRotSpeed);
  r.Field("yClamp", &BonusFIght::yClamp);
  r.Field("zClamp", &BonusFIght::zClamp);
  r.Field("yValue", &BonusFIght::yValue);
  r.Field("zValue", &BonusFIght::zValue);
  r.Field("xAxis", &BonusFIght::xAxis);
  r.Field("TurnSpeed", &BonusFIght::TurnSpeed);
  r.Field("moveZ", &BonusFIght::moveZ);
  r.Field("movement", &BonusFIght::movement);
  r.Field("rayPoint", &BonusFIght::rayPoint).Required();
  r.Field("cursorPos", &BonusFIght::cursorPos);
  r.Field("cursor", &BonusFIght::cursor);
  r.Field("isDevice", &BonusFIght::isDevice);
  r.Field("stopMovement", &BonusFIght::stopMovement);
  r.Field("bM", &BonusFIght::bM);
  r.Method("EnableMovement", &BonusFIght::EnableMovement);
  // Move hands both limits to std::clamp, whose result is undefined when the lower one exceeds the
  // upper.
  r.Validate([](BonusFIght& f, sg::Validator& v) {
    if (f.planeminXClamp > f.planemaxXClamp) v.Error("planeminXClamp", "is above planemaxXClamp");
  });
}

void BonusFIght::Start() {
  if (rotObj) targetRotation_ = rotObj->localEulerAngles();
}

void BonusFIght::EnableMovement() { canplay_ = true; }

void BonusFIght::Update() {
  const float dt = world().time().deltaTime;
  // On the start menu the plane waits at its place; it flies once the level has begun.
  if (bM && !bM->gameObject().activeInHierarchy() && !bM->gamewin) return;
  const bool over = bM && bM->gameOver;
  if (over) {
    // stopMovement doubles as a latch, so the levelling tween starts once per game over. The
    // playing path clears it again, which lets a level resumed with extra time level out at its
    // next end.
    if (!stopMovement) {
      stopMovement = true;
      if (rotObj) sg::Tweens::Of(world()).LocalRotate(*rotObj, sg::Vector3::zero(), kLevelOutSeconds);
    }
    // The end sequence still flies the plane on, at the speeds it sets.
    Move(dt, false, false);
    return;
  }
  sg::Input* input = world().TryGet<sg::Input>();
  bool held = false, released = false;
  if (input) {
    // The mouse path needs isDevice off and EnableMovement already called; in other cases the
    // touches are read.
    if (!isDevice && canplay_) {
      held = input->GetMouseButton(0);
      released = input->GetMouseButtonUp(0);
      MouseSteer(dt);
    } else {
      // With several fingers down, one lifting sets released as well as held, and Move lets
      // released win.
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

void BonusFIght::MouseSteer(float dt) {
  // Dereferenced without a test because Update calls the steering methods after it has found the
  // input.
  sg::Input& input = *world().TryGet<sg::Input>();
  if (input.GetMouseButton(0)) {
    // A touch standing in for the mouse lands wherever the finger goes down; that jump of the
    // pointer is not a drag.
    xAxis = input.GetMouseButtonDown(0) ? 0 : input.GetAxis("Mouse X");
    // With an axis of 0.5, rotationSpeed 100 and dt 0.02, yValue becomes 1 degree and zValue 1.5;
    // at moveXSpeed 20 planeXPos shifts by 0.2.
    yValue = std::clamp(xAxis * rotationSpeed * dt, yClamp.x, yClamp.y);
    zValue = std::clamp(xAxis * rotationSpeed * 1.5f * dt, zClamp.x, zClamp.y);
    planeXPos += xAxis * moveXSpeed * dt;
  }
  // This part also runs with the button up: Move has zeroed both values on release, so the slerp
  // eases the plane back to level. The absolute value pitches it the same way for a left or right
  // drag.
  if (!rotObj) return;
  sg::Quaternion target = sg::Quaternion::Euler(-std::fabs(yValue), 0, -zValue);
  rotObj->SetLocalRotation(sg::Quaternion::Slerp(rotObj->localRotation(), target, planeRotSpeed * dt));
  sg::Vector3 e = rotObj->localEulerAngles();
  rotObj->SetLocalEulerAngles({ShooterCntrl::ClampAngle(e.x, yClamp.x, yClamp.y), 0,
                               ShooterCntrl::ClampAngle(e.z, zClamp.x, zClamp.y)});
}

// The first touch in the Moved phase steers and ends the loop, so a second finger cannot add to
// the turn.
void BonusFIght::TouchSteer(float dt) {
  sg::Input& input = *world().TryGet<sg::Input>();
  for (const sg::Touch& t : input.touches()) {
    if (t.phase != sg::TouchPhase::Moved) continue;
    // The drag is already a per-frame distance, so dt is left out. At rotationSpeed 100 a pixel is
    // worth about 0.097, and a 10 pixel drag turns the target by roughly 0.97 degrees.
    const float perPixel = rotationSpeed / kTouchDivisor * sg::Mathf::Deg2Rad;
    const float a = t.deltaPosition.x * perPixel;
    const float b = t.deltaPosition.y * perPixel;
    yValue = a;
    zValue = b;
    targetRotation_.y += a;
    targetRotation_.z -= b;
    if (rotObj) {
      sg::Quaternion target = sg::Quaternion::Euler(targetRotation_);
      rotObj->SetLocalRotation(sg::Quaternion::Slerp(rotObj->localRotation(), target, kTouchFollow * dt));
      sg::Vector3 e = rotObj->localEulerAngles();
      rotObj->SetLocalEulerAngles({0, ShooterCntrl::ClampAngle(e.y, zClamp.x, zClamp.y),
                                   ShooterCntrl::ClampAngle(e.z, zClamp.x, zClamp.y)});
    }
    return;
  }
}

void BonusFIght::Move(float dt, bool held, bool released) {
  if (released) {
    yValue = 0;
    zValue = 0;
    moveZ = 0;
  } else if (held) {
    // At TurnSpeed 10, moveZ climbs from 0 to its limit of 4 in 0.4 seconds while zValue keeps one
    // sign; the opposite sign winds it back gradually.
    if (zValue > 0) moveZ = std::min(moveZ + TurnSpeed * dt, kMaxTurn);
    else if (zValue < 0) moveZ = std::max(moveZ - TurnSpeed * dt, -kMaxTurn);
    movement = {0, transform().eulerAngles().y + moveZ, 0};
  }
  planeZpos += moveSpeed * dt;
  // The clamped value is stored back, so a drag past the edge builds up no overshoot that a drag
  // back would first have to undo.
  planeXPos = std::clamp(planeXPos, planeminXClamp, planemaxXClamp);
  transform().SetPosition({planeXPos, 0, planeZpos});
}

void BonusFIght::UpdateCrosshair() {
  if (!rayPoint || !cursorPos) return;
  const sg::Vector3 from = rayPoint->position();
  sg::RaycastHit hit;
  // The aim trigger, the rockets and the plane's own volume sit on a layer the ray leaves out.
  const int mask = ~(1 << BonusEnemytrigger::kAimLayer);
  // With kAimLayer at 2 the mask has every bit set except the one worth 4.
  if (sg::Physics::Of(world()).Raycast(from, sg::Vector3::down(), kRayLength, hit, mask)) {
    // The hit supplies x and z, while the height stays fixed, so the cross-hair does not climb
    // onto a tall vehicle.
    cursorPos->SetPosition({hit.point.x, kCursorHeight, hit.point.z});
    if (cursor)
      cursor->color = hit.collider->gameObject().CompareTag("enemy") ? sg::Color(1, 0, 0, 1) : sg::Color::white();
  } else {
    cursorPos->SetPosition({from.x, kCursorHeight, from.z});
  }
}

SG_REGISTER_COMPONENT(BonusFIght)

}  // namespace game
