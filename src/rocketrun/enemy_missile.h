// An enemy missile. In a rocket run it waits at its row's launch point, rises towards the
// swarm (or, in the course's second direction, flies straight at it) and costs one rocket on
// contact. In plane levels the same component is a rocket fired by an enemy plane that homes
// on the camera and can be shot down.
#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/offscreen_indicator.h"
#include "plane/fwd.h"
#include "rocketrun/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class EnemyMissile : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EnemyMissile>& r);

  // The course's start missile flies this long.
  static constexpr float kStartMissileTime = 5;
  // A rising missile climbs this far; one flying ahead travels this far along -z.
  static constexpr float kRiseHeight = 70;
  static constexpr float kFrontDistance = 100;

  sg::Ref<sg::Transform> body;
  sg::Ref<sg::Transform> launchPoint;
  float flightTime = 3;
  float launchDelay = 2;
  bool fliesAhead = false;
  bool inFlight = false;
  bool hasHit = false;
  sg::Ref<CourseRow> row;

  // Plane levels.
  bool firedByPlane = false;
  float moveSpeed = 3;
  sg::Ref<sg::GameObject> flame;
  sg::Ref<sg::OffscreenIndicator> offscreenIndicator;
  sg::Ref<EnemyPlane> enemyPlane;  // the enemy plane that fired it

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void Launch();
  void DestroyMissile();

 private:
  void Arm();
  void EndFlight();
  // A plane's rocket counts against the wave until it is gone; the plane that fired it may be
  // destroyed first, so the rocket keeps its own links to the wave and the gun.
  void HitPlayerWithoutPlane();
  void ShotDownWithoutPlane(bool isDead);

  float health_ = 1;
  sg::Ref<sg::Transform> mainCamera_;
  bool planeStarted_ = false;
  sg::Ref<AirWaveManager> airWaves_;
  sg::Ref<GunTurret> turret_;
  int damage_ = 1;
};

}  // namespace game
