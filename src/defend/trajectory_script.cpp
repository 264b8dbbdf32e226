/*
 * Drives the launcher once the session can start. While the pointer is held, Update applies the
 * swipe, turns the view, starts a ShootMissile sequence, places the marker and has Trajectory
 * sample the arc. The sampled points are the shared state: the line shows them, ShootMissile hands
 * them to a missile after its delay, and MoveTowards walks objectToMove along them when
 * startshooting is set. That flag also halts steering, so the points then stay as last sampled.
 * shoottimer_ spaces the launches; ShootMissile advances it during a touch, Update otherwise.
 */
#include "defend/trajectory_script.h"

#include <cmath>

#include "bombrun/bomb.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

namespace {
// Degrees from a to b the shorter way, in (-180, 180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of its first operand, so a negative remainder is lifted by a turn first.
  // From 350 to 10 gives -340, then 20; from 10 to 350 gives 340, then -20.
  float d = std::fmod(b - a, 360.0f);
  if (d < 0) d += 360;
  return d > 180 ? d - 360 : d;
}

// The normalised straight blend of two rotations (the shorter way round).
sg::Quaternion Nlerp(sg::Quaternion a, sg::Quaternion b, float t) {
  t = sg::Mathf::Clamp01(t);
  // A quaternion and its negation are the same rotation; flipping b on a negative dot product
  // keeps the blend on the shorter arc.
  if (sg::Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  sg::Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return q.normalized();
}
}  // namespace

void TrajectoryScript::Reflect(sg::TypeBuilder<TrajectoryScript>& r) {
  r.Field("objectToMove", &TrajectoryScript::objectToMove);
  r.Field("startPosition", &TrajectoryScript::startPosition);
  r.Field("targetPosition", &TrajectoryScript::targetPosition);
  r.Field("points", &TrajectoryScript::points);
  r.Field("endPoint", &TrajectoryScript::endPoint).Required();
  r.Field("startPoint", &TrajectoryScript::startPoint);
  r.Field("lineRenderer", &TrajectoryScript::lineRenderer);
  r.Field("arcDots", &TrajectoryScript::arcDots);
  r.Field("axis", &TrajectoryScript::axis);
  r.Field("count", &TrajectoryScript::count).Min(0);
  r.Field("trajectoryMaxHeight", &TrajectoryScript::trajectoryMaxHeight);
  r.Field("rotationSpeed", &TrajectoryScript::rotationSpeed);
  r.Field("MoveSpeed", &TrajectoryScript::MoveSpeed).Min(0);
  r.Field("speedofSwipe", &TrajectoryScript::speedofSwipe).Min(0);
  r.Field("motionValueX", &TrajectoryScript::motionValueX);
  r.Field("motionValueY", &TrajectoryScript::motionValueY);
  r.Field("startshooting", &TrajectoryScript::startshooting);
  r.Field("minXclamp", &TrajectoryScript::minXclamp);
  r.Field("maxXClamp", &TrajectoryScript::maxXClamp);
  r.Field("minYclamp", &TrajectoryScript::minYclamp);
  r.Field("maxYClamp", &TrajectoryScript::maxYClamp);
  r.Field("targetRotation", &TrajectoryScript::targetRotation);
  r.Field("xValue", &TrajectoryScript::xValue);
  r.Field("yValue", &TrajectoryScript::yValue);
  r.Field("xClamp", &TrajectoryScript::xClamp);
  r.Field("yClamp", &TrajectoryScript::yClamp);
  r.Field("GunObj", &TrajectoryScript::GunObj);
  r.Field("bombList", &TrajectoryScript::bombList);
  r.Field("bombcount", &TrajectoryScript::bombcount).Min(0);
  r.Field("fireRate", &TrajectoryScript::fireRate).Min(0);
  r.Field("muzzle", &TrajectoryScript::muzzle);
  r.Field("gunAnim", &TrajectoryScript::gunAnim);
  r.Field("BasegunAnim", &TrajectoryScript::BasegunAnim);
  r.Field("radius", &TrajectoryScript::radius).Min(0);
  r.Field("rocketSpeed", &TrajectoryScript::rocketSpeed).Min(0);
  r.Field("shootAudio", &TrajectoryScript::shootAudio);
  r.Field("gM", &TrajectoryScript::gM);
  r.Method("CamMovement", &TrajectoryScript::CamMovement);
  r.Method("TouchMovement", &TrajectoryScript::TouchMovement);
  r.Method("Trajectory", &TrajectoryScript::Trajectory);
  r.Method("OnDrawLine", &TrajectoryScript::OnDrawLine);
  r.Method("MoveTowards", &TrajectoryScript::MoveTowards);
  r.Validate([](TrajectoryScript& t, sg::Validator& v) {
    if (t.maxXClamp < t.minXclamp) v.Error("maxXClamp", "is below minXclamp");
    if (t.maxYClamp < t.minYclamp) v.Error("maxYClamp", "is below minYclamp");
    if (t.bombList.empty()) v.Error("bombList", "the launcher needs at least one missile");
  });
}

void TrajectoryScript::Awake() {
  // The first instance to wake keeps the slot; a later one leaves it alone, and OnDestroy clears
  // it only for its holder.
  if (!Instance) Instance = this;
}

void TrajectoryScript::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

gamemanager* TrajectoryScript::Session() {
  // Looked up on first need and kept in gM; the result can still be null, so callers check it.
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

void TrajectoryScript::Start() {
  gamemanager* session = Session();
  if (endPoint && !radius.empty()) {
    int model = session ? session->rocketNoPref : 0;
    if (model < 0 || model >= static_cast<int>(radius.size())) {
      sg::log::Warn("{}: TrajectoryScript.radius has no entry for rocket model {}", gameObject().path(), model);
      model = std::clamp(model, 0, static_cast<int>(radius.size()) - 1);
    }
    endPoint->SetLocalScale(sg::Vector3::one() * static_cast<float>(radius[static_cast<std::size_t>(model)]));
  }
  // The first touch launches at once.
  shoottimer_ = fireRate;
}

// Per frame -----------------------------------------------------------------------------------

void TrajectoryScript::Update() {
  gamemanager* session = Session();
  if (!session || !session->canStart) return;
  sg::Input& input = sg::Input::Of(world());
  if (input.primaryPointerHeld() && !startshooting) {
    TouchMovement();
    CamMovement();
    // Started on every held frame: a sequence either adds the frame's time to the clock and ends,
    // or launches. Update cancels none of them, so lifting the finger does not stop a missile
    // already triggered.
    StartCoroutine(ShootMissile());
    // Clamping the stored values, and not just the marker, keeps overshoot from piling up, so a
    // swipe back from the edge moves the marker at once.
    motionValueX = sg::Mathf::Clamp(motionValueX, minXclamp, maxXClamp);
    motionValueY = sg::Mathf::Clamp(motionValueY, minYclamp, maxYClamp);
    if (endPoint) {
      targetPosition = endPoint->position();
      sg::Vector3 lp = endPoint->localPosition();
      // motionValueY goes to the marker's local z, so the Y clamps bound z; local y stays as it
      // was.
      endPoint->SetLocalPosition({motionValueX, lp.y, motionValueY});
    }
    Trajectory();
    if (!isPressed_) {
      isPressed_ = true;
      ShowAim(true);
    }
  } else if (shoottimer_ < fireRate) {
    // The launch clock keeps running between touches, so a touch after a pause fires at once.
    shoottimer_ += world().time().deltaTime;
  }
  if (input.primaryPointerUp()) {
    isPressed_ = false;
    ShowAim(false);
  }
  if (startshooting) MoveTowards();
}

void TrajectoryScript::ShowAim(bool on) {
  if (endPoint) endPoint->gameObject().SetActive(on);
  if (lineRenderer) lineRenderer->SetEnabled(on);
  for (auto& d : arcDots)
    if (d) d->gameObject().SetActive(on);
}

void TrajectoryScript::TouchMovement() {
  sg::Input& input = sg::Input::Of(world());
  if (input.touchCount() == 0) return;
  sg::Touch t = input.GetTouch(0);
  // A resting finger adds nothing. At speedofSwipe 1 a pixel is worth about 0.097 units, so a
  // 100-pixel swipe moves the marker about 9.7.
  if (t.phase != sg::TouchPhase::Moved) return;
  motionValueX += t.deltaPosition.x * swipeToMarker();
  motionValueY += t.deltaPosition.y * swipeToMarker();
}

void TrajectoryScript::CamMovement() {
  sg::Input& input = sg::Input::Of(world());
  auto aimGun = [this] {
    if (GunObj && endPoint) GunObj->LookAt(endPoint->position());
  };
  if (input.touchCount() == 0 || input.GetTouch(0).phase != sg::TouchPhase::Moved) return aimGun();
  sg::Vector2 d = input.GetTouch(0).deltaPosition;
  rotationSpeed = kSteerRotationSpeed;
  // Degrees for this frame's swipe, about 0.145 per pixel: a d.x of 10 adds about 1.45 to the yaw,
  // and a d.y of 10 takes as much off the pitch.
  xValue = d.x * kSteerRotationSpeed / 18 * kSwipeRadians;
  yValue = d.y * kSteerRotationSpeed / 18 * kSwipeRadians;
  targetRotation.y += xValue;
  targetRotation.x -= yValue;
  sg::Transform& t = transform();
  // Nlerp clamps its factor, so a long frame cannot pass the target: 0.02 s blends 0.3 of the way,
  // while 0.1 s gives 1.5 and counts as 1.
  t.SetLocalRotation(Nlerp(t.localRotation(), sg::Quaternion::Euler(targetRotation), kTurnRate * world().time().deltaTime));
  sg::Vector3 e = t.localEulerAngles();
  float x = ClampAngle(e.x, xClamp.x, xClamp.y);
  float y = ClampAngle(e.y, yClamp.x, yClamp.y);
  t.SetLocalEulerAngles({x, y, 0});
  // Unlike the gun turret's, the steered rotation never runs past the limits.
  targetRotation = {x, y, 0};
  aimGun();
}

float TrajectoryScript::ClampAngle(float angle, float min, float max) {
  auto outside = [&] { return angle < min || angle > max; };
  auto nearer = [&] { return std::fabs(DeltaAngle(angle, min)) < std::fabs(DeltaAngle(angle, max)) ? min : max; };
  // For limits around zero, an outside angle is tried one turn lower: with -10 to 10, 355 becomes
  // -5 and fits. If it is still outside, the limit nearer round the circle wins: 20 becomes -340,
  // which is 30 from -10 but 10 from 10, so 10 is returned.
  if (min < 0 && max > 0 && outside()) {
    angle -= 360;
    if (outside()) return nearer();
  } else if (min > 0 && outside()) {
    angle += 360;
    if (outside()) return nearer();
  }
  return sg::Mathf::Clamp(angle, min, max);
}

// The arc ------------------------------------------------------------------------------------

void TrajectoryScript::Trajectory() {
  OnDrawLine();
  if (startPoint) {
    startPosition = startPoint->position();
    height_ = trajectoryMaxHeight;
  }
  gotPoints_ = true;
}

void TrajectoryScript::OnDrawLine() {
  // Refilled in place every frame.
  points.clear();
  sg::Vector3 from = startPoint ? startPoint->position() : startPosition;
  if (lineRenderer && lineRenderer->positionCount() != kArcSegments + 1) lineRenderer->SetPositionCount(kArcSegments + 1);
  for (int k = 0; k <= kArcSegments; ++k) {
    // t runs from 0 at the start to 1 at the marker in steps of 0.05; without the cast, integer
    // division would give 0 for all but the last point.
    sg::Vector3 p = SampleParabola(from, targetPosition, height_, static_cast<float>(k) / kArcSegments);
    points.push_back(p);
    if (lineRenderer) lineRenderer->SetPosition(k, p);
  }
  const float n = static_cast<float>(arcDots.size());
  // Dots take inner fractions and leave the ends free: four sit at 0.2, 0.4, 0.6 and 0.8. An empty
  // slot keeps its place in the spacing.
  for (std::size_t i = 0; i < arcDots.size(); ++i)
    if (arcDots[i])
      arcDots[i]->SetPosition(SampleParabola(from, targetPosition, height_, (static_cast<float>(i) + 1) / (n + 1)));
}

sg::Vector3 TrajectoryScript::SampleParabola(sg::Vector3 start, sg::Vector3 end, float height, float t) const {
  sg::Vector3 p = start + (end - start) * t;
  float lift = std::sin(sg::Mathf::PI * t) * height;
  if (axis == direction::y) p.y += lift;
  else p.x += lift;
  return p;
}

// Launching ------------------------------------------------------------------------------------

sg::Sequence TrajectoryScript::ShootMissile() {
  // With fireRate 0.5 and frames of 0.125 s, four held frames fill the clock from zero and the
  // fifth launches.
  if (shoottimer_ < fireRate) {
    shoottimer_ += world().time().deltaTime;
    co_return;
  }
  if (gunAnim) gunAnim->SetTrigger("shoot");
  // Reset before the wait, so the sequences started on the next frames count toward the next
  // launch instead of firing too.
  shoottimer_ = 0;
  co_await sg::Wait(kShootDelay);
  if (BasegunAnim) BasegunAnim->SetTrigger("shoot");
  if (bombList.empty()) co_return;
  if (bombcount < 0 || bombcount >= static_cast<int>(bombList.size())) bombcount = 0;
  // With every missile in flight, the oldest one starts again on the new arc.
  if (bomb* b = bombList[static_cast<std::size_t>(bombcount)].get()) {
    // These are the points as they stand after the delay, so swiping during it still changes this
    // missile's path.
    b->movePoints = points;
    b->StartdefendRocket();
    b->moveSpeed = rocketSpeed;
    b->gameObject().SetActive(true);
  }
  bombcount = (bombcount + 1) % static_cast<int>(bombList.size());
  if (muzzle) muzzle->Play();
  if (shootAudio) shootAudio->Play();
}

void TrajectoryScript::MoveTowards() {
  if (!gotPoints_ || !objectToMove || points.empty()) return;
  if (count < 0 || count >= static_cast<int>(points.size())) count = 0;
  sg::Vector3 target = points[static_cast<std::size_t>(count)];
  objectToMove->SetPosition(sg::Vector3::MoveTowards(objectToMove->position(), target, MoveSpeed * world().time().deltaTime));
  // At most one point is passed per call, so each corner is reached before the next leg begins.
  if (sg::Vector3::Distance(objectToMove->position(), target) < kPathReach) {
    ++count;
    if (count >= static_cast<int>(points.size())) {
      done_ = false;
      // The next run heads for the second point, and gotPoints_ holds it back until Trajectory has
      // sampled an arc again.
      count = 1;
      gotPoints_ = false;
    }
  }
}

SG_REGISTER_COMPONENT(TrajectoryScript)

}  // namespace game
