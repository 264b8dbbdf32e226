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
enum class ArcAxis { y, x };

class ArcBomb : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ArcBomb>& r);

  static constexpr int kArcSteps = 21;  // 22 points from start to end
  static constexpr float kReached = 0.01f;
  static constexpr float kBurstRadius = 2;
  static constexpr float kBaseDamage = 5;

  sg::Vector3 startPosition;
  sg::Vector3 targetPosition;
  std::vector<sg::Vector3> points;
  bool hasArc = false;
  bool done = false;
  sg::Ref<sg::Transform> startPoint;
  float arcHeight = 3;
  ArcAxis axis = ArcAxis::y;
  float speed = 10;
  sg::Ref<Troop> thrower;
  std::string foeTag;
  bool isFinalBomb = false;
  sg::Ref<sg::Transform> finalStart;
  sg::Ref<sg::Transform> finalEnd;
  sg::Ref<BlastPool> blastPool;
  sg::Ref<sg::Transform> models;
  sg::Ref<TroopBase> enemyBase;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void ThrowAt(sg::Vector3 target);
  void ComputeArc();
  void DrawArc();
  static sg::Vector3 PointOnArc(sg::Vector3 start, sg::Vector3 end, float height, float t, ArcAxis axis);
  sg::Vector3 PointOnArc(sg::Vector3 start, sg::Vector3 end, float height, float t) const {
    return PointOnArc(start, end, height, t, axis);
  }
  void FollowArc();
  void DropFinalBomb();
  // Back to rest: no arc, no hit on the way (the thrower puts it back in its hand).
  void Land();

  int NextPoint() const { return nextPoint_; }
  bool HitOnTheWay() const { return hitOnTheWay_; }

 private:
  void Burst();
  TroopFightManager* Manager() const;

  int nextPoint_ = 0;
  bool hitOnTheWay_ = false;
};

}  // namespace game

SG_ENUM_NAMES(game::ArcAxis, {"y", game::ArcAxis::y}, {"x", game::ArcAxis::x})
