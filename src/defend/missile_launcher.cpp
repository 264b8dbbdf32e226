/*
 * Turns a held touch into an aimed arc and a steady stream of missiles along it. While the pointer
 * is down, Update moves the marker, turns the view, starts FireMissiles and recomputes the arc
 * into points, which is both the drawn line and the path given to each missile. The missiles are a
 * fixed pool used in rotation, paced by shotTimer_. Setting isShooting shuts aiming out and lets
 * FollowArc carry the follower along the last arc instead.
 */
#include "defend/missile_launcher.h"

#include <cmath>

#include "bombrun/projectile.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

namespace {
// Degrees from a to b the shorter way, in (-180, 180].
float DeltaAngle(float a, float b) {
  // From 350 to 10 the remainder is -340, which becomes 20; from 10 to 350 it is 340, which
  // becomes -20.
  float d = std::fmod(b - a, 360.0f);
  if (d < 0) d += 360;
  return d > 180 ? d - 360 : d;
}

// The normalised straight blend of two rotations (the shorter way round).
sg::Quaternion Nlerp(sg::Quaternion a, sg::Quaternion b, float t) {
  t = sg::Mathf::Clamp01(t);
  // A quaternion and its negative describe the same rotation. Flipping one when the dot product is
  // negative keeps the blend from going the long way round.
  if (sg::Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  sg::Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return q.normalized();
}
}  // namespace

void MissileLauncher::Reflect(sg::TypeBuilder<MissileLauncher>& r) {
  r.Field("follower", &MissileLauncher::follower);
  r.Field("startPosition", &MissileLauncher::startPosition);
  r.Field("targetPosition", &MissileLauncher::targetPosition);
  r.Field("points", &MissileLauncher::points);
  r.Field("aimMarker", &MissileLauncher::aimMarker).Required();
  r.Field("muzzlePoint", &MissileLauncher::muzzlePoint);
  r.Field("arcLine", &MissileLauncher::arcLine);
  r.Field("arcDots", &MissileLauncher::arcDots);
  r.Field("axis", &MissileLauncher::axis);
  r.Field("nextPoint", &MissileLauncher::nextPoint).Min(0);
  r.Field("arcHeight", &MissileLauncher::arcHeight);
  r.Field("viewTurnSpeed", &MissileLauncher::viewTurnSpeed);
  r.Field("followSpeed", &MissileLauncher::followSpeed).Min(0);
  r.Field("swipeSpeed", &MissileLauncher::swipeSpeed).Min(0);
  r.Field("markerX", &MissileLauncher::markerX);
  r.Field("markerY", &MissileLauncher::markerY);
  r.Field("isShooting", &MissileLauncher::isShooting);
  r.Field("minMarkerX", &MissileLauncher::minMarkerX);
  r.Field("maxMarkerX", &MissileLauncher::maxMarkerX);
  r.Field("minMarkerY", &MissileLauncher::minMarkerY);
  r.Field("maxMarkerY", &MissileLauncher::maxMarkerY);
  r.Field("targetRotation", &MissileLauncher::targetRotation);
  r.Field("viewPitch", &MissileLauncher::viewPitch);
  r.Field("viewYaw", &MissileLauncher::viewYaw);
  r.Field("pitchLimits", &MissileLauncher::pitchLimits);
  r.Field("yawLimits", &MissileLauncher::yawLimits);
  r.Field("gun", &MissileLauncher::gun);
  r.Field("missiles", &MissileLauncher::missiles);
  r.Field("nextMissile", &MissileLauncher::nextMissile).Min(0);
  r.Field("fireRate", &MissileLauncher::fireRate).Min(0);
  r.Field("muzzleFlash", &MissileLauncher::muzzleFlash);
  r.Field("gunAnimator", &MissileLauncher::gunAnimator);
  r.Field("gunBaseAnimator", &MissileLauncher::gunBaseAnimator);
  r.Field("markerSizes", &MissileLauncher::markerSizes).Min(0);
  r.Field("missileSpeed", &MissileLauncher::missileSpeed).Min(0);
  r.Field("shotSound", &MissileLauncher::shotSound);
  r.Field("session", &MissileLauncher::session);
  r.Method("TurnView", &MissileLauncher::TurnView);
  r.Method("MoveMarker", &MissileLauncher::MoveMarker);
  r.Method("ComputeArc", &MissileLauncher::ComputeArc);
  r.Method("DrawArc", &MissileLauncher::DrawArc);
  r.Method("FollowArc", &MissileLauncher::FollowArc);
  r.Validate([](MissileLauncher& t, sg::Validator& v) {
    if (t.maxMarkerX < t.minMarkerX) v.Error("maxMarkerX", "is below minMarkerX");
    if (t.maxMarkerY < t.minMarkerY) v.Error("maxMarkerY", "is below minMarkerY");
    if (t.missiles.empty()) v.Error("missiles", "the launcher needs at least one missile");
  });
}

void MissileLauncher::Awake() {
  // The first launcher to wake keeps the role, and OnDestroy clears it only if it is still this
  // one.
  if (!Instance) Instance = this;
}

void MissileLauncher::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

LevelSession* MissileLauncher::Session() {
  // Looked up on demand and kept, so a session that appears after this component is still found by
  // a later call.
  if (!session) session = LevelSession::Instance;
  return session.get();
}

void MissileLauncher::Start() {
  LevelSession* session = Session();
  if (aimMarker && !markerSizes.empty()) {
    int model = session ? session->rocketModel : 0;
    if (model < 0 || model >= static_cast<int>(markerSizes.size())) {
      sg::log::Warn("{}: MissileLauncher.markerSizes has no entry for rocket model {}", gameObject().path(), model);
      // A model without its own entry takes the nearest one: with three sizes, model 5 uses index
      // 2.
      model = std::clamp(model, 0, static_cast<int>(markerSizes.size()) - 1);
    }
    aimMarker->SetLocalScale(sg::Vector3::one() * static_cast<float>(markerSizes[static_cast<std::size_t>(model)]));
  }
  // The first touch launches at once.
  shotTimer_ = fireRate;
}

// Per frame -----------------------------------------------------------------------------------

void MissileLauncher::Update() {
  LevelSession* session = Session();
  if (!session || !session->canStart) return;
  sg::Input& input = sg::Input::Of(world());
  if (input.primaryPointerHeld() && !isShooting) {
    MoveMarker();
    TurnView();
    // Started on every held frame. Most of these runs only advance the launch clock, and the
    // branch for a released pointer advances it otherwise, so it moves once per frame either way.
    StartCoroutine(FireMissiles());
    // MoveMarker adds up swipes without a limit, so the range is enforced here before the marker
    // is placed.
    markerX = sg::Mathf::Clamp(markerX, minMarkerX, maxMarkerX);
    markerY = sg::Mathf::Clamp(markerY, minMarkerY, maxMarkerY);
    if (aimMarker) {
      targetPosition = aimMarker->position();
      sg::Vector3 lp = aimMarker->localPosition();
      // markerY moves the marker along its local z axis; its local height stays as it was.
      aimMarker->SetLocalPosition({markerX, lp.y, markerY});
    }
    ComputeArc();
    if (!isPressed_) {
      isPressed_ = true;
      ShowAim(true);
    }
  } else if (shotTimer_ < fireRate) {
    // The launch clock keeps running between touches, so a touch after a pause fires at once.
    shotTimer_ += world().time().deltaTime;
  }
  if (input.primaryPointerUp()) {
    isPressed_ = false;
    ShowAim(false);
  }
  if (isShooting) FollowArc();
}

void MissileLauncher::ShowAim(bool on) {
  if (aimMarker) aimMarker->gameObject().SetActive(on);
  if (arcLine) arcLine->SetEnabled(on);
  for (auto& d : arcDots)
    if (d) d->gameObject().SetActive(on);
}

void MissileLauncher::MoveMarker() {
  sg::Input& input = sg::Input::Of(world());
  if (input.touchCount() == 0) return;
  sg::Touch t = input.GetTouch(0);
  // A resting finger leaves the marker where it is, while the caller goes on firing at it.
  if (t.phase != sg::TouchPhase::Moved) return;
  markerX += t.deltaPosition.x * SwipeToMarker();
  markerY += t.deltaPosition.y * SwipeToMarker();
}

void MissileLauncher::TurnView() {
  sg::Input& input = sg::Input::Of(world());
  auto aimGunAtMarker = [this] {
    if (gun && aimMarker) gun->LookAt(aimMarker->position());
  };
  if (input.touchCount() == 0 || input.GetTouch(0).phase != sg::TouchPhase::Moved) return aimGunAtMarker();
  sg::Vector2 d = input.GetTouch(0).deltaPosition;
  viewTurnSpeed = kSteerRotationSpeed;
  // The horizontal swipe ends up in viewPitch and turns about y, the vertical one in viewYaw and
  // turns about x. The names are crossed compared with the axes they drive.
  viewPitch = d.x * kSteerRotationSpeed / 18 * kSwipeRadians;
  viewYaw = d.y * kSteerRotationSpeed / 18 * kSwipeRadians;
  targetRotation.y += viewPitch;
  targetRotation.x -= viewYaw;
  sg::Transform& t = transform();
  t.SetLocalRotation(Nlerp(t.localRotation(), sg::Quaternion::Euler(targetRotation), kTurnRate * world().time().deltaTime));
  // The limits are applied to the blended rotation as read back in Euler angles, and roll is set
  // to zero so that repeated blending cannot tilt the view.
  sg::Vector3 e = t.localEulerAngles();
  float x = ClampAngle(e.x, pitchLimits.x, pitchLimits.y);
  float y = ClampAngle(e.y, yawLimits.x, yawLimits.y);
  t.SetLocalEulerAngles({x, y, 0});
  // Unlike the gun turret's, the steered rotation never runs past the limits.
  targetRotation = {x, y, 0};
  aimGunAtMarker();
}

// Euler angles may be read as 0 to 360 while the limits lie around zero, so an angle outside them
// is tried again one full turn away. With limits -30 and 40, 350 becomes -10 and is kept; 200
// becomes -160, which is 130 from -30 and 160 from 40, so -30 is returned.
float MissileLauncher::ClampAngle(float angle, float min, float max) {
  auto outside = [&] { return angle < min || angle > max; };
  auto nearer = [&] { return std::fabs(DeltaAngle(angle, min)) < std::fabs(DeltaAngle(angle, max)) ? min : max; };
  if (min < 0 && max > 0 && outside()) {
    angle -= 360;
    if (outside()) return nearer();
  } else if (min > 0 && outside()) {
    // The opposite case: with limits 300 and 400, an angle of 20 is the same direction as 380 and
    // is accepted.
    angle += 360;
    if (outside()) return nearer();
  }
  return sg::Mathf::Clamp(angle, min, max);
}

// The arc ------------------------------------------------------------------------------------

void MissileLauncher::ComputeArc() {
  DrawArc();
  if (muzzlePoint) {
    startPosition = muzzlePoint->position();
    currentArcHeight_ = arcHeight;
  }
  // Allows FollowArc to run; it clears this flag when the follower reaches the end.
  hasArc_ = true;
}

void MissileLauncher::DrawArc() {
  // Refilled in place every frame.
  points.clear();
  sg::Vector3 from = muzzlePoint ? muzzlePoint->position() : startPosition;
  // Both ends of the arc are points, hence one more than the number of segments.
  if (arcLine && arcLine->positionCount() != kArcSegments + 1) arcLine->SetPositionCount(kArcSegments + 1);
  for (int k = 0; k <= kArcSegments; ++k) {
    sg::Vector3 p = PointOnArc(from, targetPosition, currentArcHeight_, static_cast<float>(k) / kArcSegments);
    points.push_back(p);
    if (arcLine) arcLine->SetPosition(k, p);
  }
  // The dots divide the arc evenly and leave both ends free: three dots sit at 1/4, 1/2 and 3/4.
  const float n = static_cast<float>(arcDots.size());
  for (std::size_t i = 0; i < arcDots.size(); ++i)
    if (arcDots[i])
      arcDots[i]->SetPosition(PointOnArc(from, targetPosition, currentArcHeight_, (static_cast<float>(i) + 1) / (n + 1)));
}

sg::Vector3 MissileLauncher::PointOnArc(sg::Vector3 start, sg::Vector3 end, float height, float t) const {
  sg::Vector3 p = start + (end - start) * t;
  // Half a sine wave is added to the straight line, so the ends stay exactly on start and end.
  // With height 10 the lift is about 7.1 at a quarter of the way and 10 in the middle.
  float lift = std::sin(sg::Mathf::PI * t) * height;
  if (axis == ArcAxis::y) p.y += lift;
  else p.x += lift;
  return p;
}

// Launching ------------------------------------------------------------------------------------

sg::Sequence MissileLauncher::FireMissiles() {
  // Until the interval has passed, a run only adds its frame time and ends.
  if (shotTimer_ < fireRate) {
    shotTimer_ += world().time().deltaTime;
    co_return;
  }
  if (gunAnimator) gunAnimator->SetTrigger("shoot");
  // Reset before the wait, so that runs started on the following frames find the clock low and do
  // not launch a second missile for the same shot.
  shotTimer_ = 0;
  co_await sg::Wait(kShootDelay);
  if (gunBaseAnimator) gunBaseAnimator->SetTrigger("shoot");
  // Also protects the remainder below from a division by zero.
  if (missiles.empty()) co_return;
  if (nextMissile < 0 || nextMissile >= static_cast<int>(missiles.size())) nextMissile = 0;
  // With every missile in flight, the oldest one starts again on the new arc.
  if (Projectile* b = missiles[static_cast<std::size_t>(nextMissile)].get()) {
    // The arc is taken after the delay, so aiming during the wait still changes this shot.
    // Activation comes last, when path and speed are already set.
    b->path = points;
    b->LaunchDefendMissile();
    b->moveSpeed = missileSpeed;
    b->gameObject().SetActive(true);
  }
  nextMissile = (nextMissile + 1) % static_cast<int>(missiles.size());
  if (muzzleFlash) muzzleFlash->Play();
  if (shotSound) shotSound->Play();
}

void MissileLauncher::FollowArc() {
  if (!hasArc_ || !follower || points.empty()) return;
  if (nextPoint < 0 || nextPoint >= static_cast<int>(points.size())) nextPoint = 0;
  sg::Vector3 target = points[static_cast<std::size_t>(nextPoint)];
  // At most one point is passed per frame, because the step never goes beyond the current target.
  follower->SetPosition(sg::Vector3::MoveTowards(follower->position(), target, followSpeed * world().time().deltaTime));
  if (sg::Vector3::Distance(follower->position(), target) < kPathReach) {
    ++nextPoint;
    if (nextPoint >= static_cast<int>(points.size())) {
      done_ = false;
      // Point 0 is the start of the arc, so the next run heads straight for point 1. Clearing
      // hasArc_ holds the follower until ComputeArc runs again.
      nextPoint = 1;
      hasArc_ = false;
    }
  }
}

SG_REGISTER_COMPONENT(MissileLauncher)

}  // namespace game
