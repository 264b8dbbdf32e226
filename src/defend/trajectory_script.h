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

class gamemanager;

class TrajectoryScript : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<TrajectoryScript>& r);
  static inline sg::Ref<TrajectoryScript> Instance;

  // The axis along which the arc bulges.
  enum class direction { y, x };

  static constexpr int kArcSegments = 20;  // 21 points
  static constexpr float kShootDelay = 0.5f;
  static constexpr float kSteerRotationSpeed = 150;
  static constexpr float kTurnRate = 15;
  static constexpr float kPathReach = 0.01f;

  sg::Ref<sg::Transform> objectToMove;
  sg::Vector3 startPosition;
  sg::Vector3 targetPosition;
  std::vector<sg::Vector3> points;
  sg::Ref<sg::Transform> endPoint;    // the aim marker
  sg::Ref<sg::Transform> startPoint;  // the muzzle
  sg::Ref<sg::LineRenderer> lineRenderer;
  // Dots spaced evenly along the arc, shown with it: seen from behind the launcher a line
  // flattens into a beam, dots keep reading as an arc.
  std::vector<sg::Ref<sg::Transform>> arcDots;
  direction axis = direction::y;
  int count = 0;
  float trajectoryMaxHeight = 5;
  float rotationSpeed = 60;
  float MoveSpeed = 60;
  float speedofSwipe = 1;
  float motionValueX = 0;
  float motionValueY = 0;
  bool startshooting = false;
  float minXclamp = -10, maxXClamp = 10;
  float minYclamp = 0, maxYClamp = 50;
  sg::Vector3 targetRotation;
  float xValue = 0, yValue = 0;
  sg::Vector2 xClamp{-10, 10};  // view pitch (min, max), degrees
  sg::Vector2 yClamp{-30, 30};  // view yaw (min, max), degrees
  sg::Ref<sg::Transform> GunObj;
  std::vector<sg::Ref<bomb>> bombList;
  int bombcount = 0;
  float fireRate = 0.5f;
  sg::Ref<sg::ParticleSystem> muzzle;
  sg::Ref<sg::Animator> gunAnim;
  sg::Ref<sg::Animator> BasegunAnim;
  std::vector<int> radius;  // marker size by rocket model
  float rocketSpeed = 5;
  sg::Ref<sg::AudioSource> shootAudio;
  sg::Ref<gamemanager> gM;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  void CamMovement();
  void TouchMovement();
  static float ClampAngle(float angle, float min, float max);
  void Trajectory();
  void OnDrawLine();
  // start + (end - start) × t, lifted by sin(π t) × height along axis.
  sg::Vector3 SampleParabola(sg::Vector3 start, sg::Vector3 end, float height, float t) const;
  sg::Sequence ShootMissile();
  void MoveTowards();

  // Marker units per pixel of swipe.
  float swipeToMarker() const { return speedofSwipe * 100 / 18 * kSwipeRadians; }
  bool isPressed() const { return isPressed_; }
  float shoottimer() const { return shoottimer_; }
  bool gotPoints() const { return gotPoints_; }
  // The arc, its dots and the aim marker, shown or hidden together.
  void ShowAim(bool on);

 private:
  static constexpr float kSwipeRadians = 0.017453292f;
  gamemanager* Session();

  float height_ = 0;
  bool gotPoints_ = false;
  bool done_ = false;
  float shoottimer_ = 0;
  bool isPressed_ = false;
};

}  // namespace game

SG_ENUM_NAMES(game::TrajectoryScript::direction, {"y", game::TrajectoryScript::direction::y},
              {"x", game::TrajectoryScript::direction::x})
