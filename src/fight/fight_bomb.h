// A bomb on an arc of 22 points: the one a variant-2 troop throws at a foe or at the base it
// attacks, and the final bomb the plane drops on a fallen enemy base. A thrown bomb hurts the
// first foe it touches on its way, still bursts where it lands (hurting a foe there), and goes
// back into its thrower's hand; the final bomb breaks the enemy base and wins the level.
#pragma once

#include <string>
#include <vector>

#include "fight/fwd.h"
#include "finale/fwd.h"
#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace game {

// The axis an arc bulges along.
enum class direction { y, x };

class FightBomb : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<FightBomb>& r);

  static constexpr int kArcSteps = 21;  // 22 points from start to end
  static constexpr float kReached = 0.01f;
  static constexpr float kBurstRadius = 2;
  static constexpr float kBaseDamage = 5;

  sg::Vector3 startPosition;
  sg::Vector3 targetPosition;
  std::vector<sg::Vector3> points;
  bool gotPoints = false;
  bool done = false;
  sg::Ref<sg::Transform> startPoint;
  float trajectoryMaxHeight = 3;
  direction axis = direction::y;
  float MoveSpeed = 10;
  sg::Ref<troops> holder;
  std::string enemyName;
  bool isFinalBomb = false;
  sg::Ref<sg::Transform> startBombPos;
  sg::Ref<sg::Transform> EndBasePos;
  sg::Ref<explosionParent> eP;
  sg::Ref<sg::Transform> bombParent;
  sg::Ref<fightspawner> enemySpawn;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void SetTarget(sg::Vector3 endPoint);
  void Trajectory();
  void OnDrawLine();
  static sg::Vector3 SampleParabola(sg::Vector3 start, sg::Vector3 end, float height, float t, direction axis);
  sg::Vector3 SampleParabola(sg::Vector3 start, sg::Vector3 end, float height, float t) const {
    return SampleParabola(start, end, height, t, axis);
  }
  void MoveTowards();
  void ShootFinalBomb();
  // Back to rest: no arc, no hit on the way (the thrower puts it back in its hand).
  void Land();

  int nextPoint() const { return count; }
  bool hitOnTheWay() const { return isDone; }

 private:
  void Burst();
  fightmanager* Manager() const;

  int count = 0;
  bool isDone = false;
};

}  // namespace game

SG_ENUM_NAMES(game::direction, {"y", game::direction::y}, {"x", game::direction::x})
