// The defend level's missile launcher. While the finger is down, swiping moves the aim marker
// across the field (within its clamps) and turns the view with it; a 21-point arc is drawn
// from the muzzle to the marker every frame, the gun points at the marker, and missiles leave
// along the drawn arc at the fire rate, each 0.5 s after the gun's shot animation. Lifting the
// finger hides the marker and the arc. The marker's size shows the blast radius of the
// session's rocket model.
#pragma once

#include <vector>

#include "bombrun/fwd.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/line_renderer.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/vecmath.h"

namespace game {

class LevelSession;

class MissileLauncher : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<MissileLauncher>& r);
  static inline sg::Ref<MissileLauncher> Instance;

  // The axis along which the arc bulges.
  enum class ArcAxis { y, x };

  static constexpr int kArcSegments = 20;  // 21 points
  static constexpr float kShootDelay = 0.5f;
  static constexpr float kSteerRotationSpeed = 150;
  static constexpr float kTurnRate = 15;
  static constexpr float kPathReach = 0.01f;

  sg::Ref<sg::Transform> follower;
  sg::Vector3 startPosition;
  sg::Vector3 targetPosition;
  std::vector<sg::Vector3> points;
  sg::Ref<sg::Transform> aimMarker;    // the aim marker
  sg::Ref<sg::Transform> muzzlePoint;  // the muzzle
  sg::Ref<sg::LineRenderer> arcLine;
  // Dots spaced evenly along the arc, shown with it: seen from behind the launcher a line
  // flattens into a beam, dots keep reading as an arc.
  std::vector<sg::Ref<sg::Transform>> arcDots;
  ArcAxis axis = ArcAxis::y;
  int nextPoint = 0;
  float arcHeight = 5;
  float viewTurnSpeed = 60;
  float followSpeed = 60;
  float swipeSpeed = 1;
  float markerX = 0;
  float markerY = 0;
  bool isShooting = false;
  float minMarkerX = -10, maxMarkerX = 10;
  float minMarkerY = 0, maxMarkerY = 50;
  sg::Vector3 targetRotation;
  float viewPitch = 0, viewYaw = 0;
  sg::Vector2 pitchLimits{-10, 10};  // view pitch (min, max), degrees
  sg::Vector2 yawLimits{-30, 30};  // view yaw (min, max), degrees
  sg::Ref<sg::Transform> gun;
  std::vector<sg::Ref<Projectile>> missiles;
  int nextMissile = 0;
  float fireRate = 0.5f;
  sg::Ref<sg::ParticleSystem> muzzleFlash;
  sg::Ref<sg::Animator> gunAnimator;
  sg::Ref<sg::Animator> gunBaseAnimator;
  std::vector<int> markerSizes;  // marker size by rocket model
  float missileSpeed = 5;
  sg::Ref<sg::AudioSource> shotSound;
  sg::Ref<LevelSession> session;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  void TurnView();
  void MoveMarker();
  static float ClampAngle(float angle, float min, float max);
  void ComputeArc();
  void DrawArc();
  // start + (end - start) × t, lifted by sin(π t) × height along axis.
  sg::Vector3 PointOnArc(sg::Vector3 start, sg::Vector3 end, float height, float t) const;
  sg::Sequence FireMissiles();
  void FollowArc();

  // Marker units per pixel of swipe.
  float SwipeToMarker() const { return swipeSpeed * 100 / 18 * kSwipeRadians; }
  bool IsPressed() const { return isPressed_; }
  float ShotTimer() const { return shotTimer_; }
  bool HasArc() const { return hasArc_; }
  // The arc, its dots and the aim marker, shown or hidden together.
  void ShowAim(bool on);

 private:
  static constexpr float kSwipeRadians = 0.017453292f;
  LevelSession* Session();

  float currentArcHeight_ = 0;
  bool hasArc_ = false;
  bool done_ = false;
  float shotTimer_ = 0;
  bool isPressed_ = false;
};

}  // namespace game

SG_ENUM_NAMES(game::MissileLauncher::ArcAxis, {"y", game::MissileLauncher::ArcAxis::y},
              {"x", game::MissileLauncher::ArcAxis::x})
