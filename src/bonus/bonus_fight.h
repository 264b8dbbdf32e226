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

class BonusFIght : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusFIght>& r);

  // The cross-hair lies on the surface at this height.
  static constexpr float kCursorHeight = -4.279031f;
  static constexpr float kRayLength = 10000;
  static constexpr float kMaxTurn = 4;
  static constexpr float kTouchDivisor = 18;
  static constexpr float kTouchFollow = 10;
  static constexpr float kLevelOutSeconds = 0.5f;

  // Flight.
  float moveSpeed = 20;
  float planeZpos = 0;
  float planeXPos = 0;
  float moveXSpeed = 20;
  float planeminXClamp = -4;
  float planemaxXClamp = 4;

  // Aim.
  sg::Ref<sg::Transform> rotObj;
  float rotationSpeed = 100;
  float planeRotSpeed = 10;
  sg::Vector2 yClamp = sg::Vector2(-20, 20);
  sg::Vector2 zClamp = sg::Vector2(-30, 30);
  float yValue = 0;
  float zValue = 0;
  float xAxis = 0;

  // Turning.
  float TurnSpeed = 10;
  float moveZ = 0;
  sg::Vector3 movement;

  // Cross-hair.
  sg::Ref<sg::Transform> rayPoint;
  sg::Ref<sg::Transform> cursorPos;
  sg::Ref<sg::Image> cursor;

  // Mode.
  bool isDevice = false;
  bool stopMovement = false;

  sg::Ref<bonusmanager> bM;

  void Start() override;
  void Update() override;

  // Lets the mouse steer (the scene calls it when play begins).
  void EnableMovement();

  bool canplay() const { return canplay_; }
  sg::Vector3 targetRotation() const { return targetRotation_; }

 private:
  void MouseSteer(float dt);
  void TouchSteer(float dt);
  void Move(float dt, bool held, bool released);
  void UpdateCrosshair();

  bool canplay_ = false;
  sg::Vector3 targetRotation_;
};

}  // namespace game
