// The player's plane in the bonus level: it flies forward on its own while the player drags to
// aim. With the mouse the drag also slides the plane sideways and tilts it; on a device it only
// turns the aim. A ray straight down from the aim point places the cross-hair on the surface
// and turns it red over a vehicle.
#pragma once

#include "bonus/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"

namespace game {

class BonusPlane : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusPlane>& r);

  // The cross-hair lies on the surface at this height.
  static constexpr float kCursorHeight = -4.279031f;
  static constexpr float kRayLength = 10000;
  static constexpr float kMaxTurn = 4;
  static constexpr float kTouchDivisor = 18;
  static constexpr float kTouchFollow = 10;
  static constexpr float kLevelOutSeconds = 0.5f;

  // Flight.
  float moveSpeed = 20;
  float planeZ = 0;
  float planeX = 0;
  float sideSpeed = 20;
  float minPlaneX = -4;
  float maxPlaneX = 4;

  // Aim.
  sg::Ref<sg::Transform> aimPivot;
  float aimSpeed = 100;
  float tiltSpeed = 10;
  sg::Vector2 yawLimits = sg::Vector2(-20, 20);
  sg::Vector2 rollLimits = sg::Vector2(-30, 30);
  float yaw = 0;
  float roll = 0;
  float dragX = 0;

  // Turning.
  float turnSpeed = 10;
  float turn = 0;
  sg::Vector3 movement;

  // Cross-hair.
  sg::Ref<sg::Transform> rayPoint;
  sg::Ref<sg::Transform> crosshairPoint;
  sg::Ref<sg::Image> crosshair;

  // Mode.
  bool isTouchDevice = false;
  bool stopMovement = false;

  sg::Ref<BonusLevelManager> bonusLevel;

  void Start() override;
  void Update() override;

  // Lets the mouse steer (the scene calls it when play begins).
  void EnableMovement();

  bool CanPlay() const { return canPlay_; }
  sg::Vector3 TargetRotation() const { return targetRotation_; }

 private:
  void MouseSteer(float dt);
  void TouchSteer(float dt);
  void Move(float dt, bool held, bool released);
  void UpdateCrosshair();

  bool canPlay_ = false;
  sg::Vector3 targetRotation_;
};

}  // namespace game
