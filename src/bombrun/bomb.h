// One projectile class for three level kinds, chosen by two flags: a bomb of the bomb run
// (neither flag), a defend missile (isDefendLevel) that flies the arc the missile launcher gave
// it and blasts the ground enemies around its end, and a bonus rocket (isBonusLevel) that the
// bonus shooter fires at a point and that damages the boats and trucks it meets.
#pragma once

#include <vector>

#include "finale/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "services/fwd.h"

namespace game {

class gamemanager;
class bonusmanager;
class bombController;

class bomb : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<bomb>& r);

  // A defend missile nearer than this to its waypoint takes the next one.
  static constexpr float kWaypointReach = 1;
  static constexpr float kLaunchScale = 0.1f, kFlightScale = 0.5f, kGrowSeconds = 0.3f;
  static constexpr float kSpinSeconds = 1;
  // Models below this spin once after launch; the others turn towards their waypoints.
  static constexpr int kFirstSteeredModel = 5;
  static constexpr float kSteerRate = 20;
  // The blast pool grows this much for the blasts on a city.
  static constexpr float kCityBlastScale = 5;

  // Mode flags.
  bool isDefendLevel = false;
  bool isBonusLevel = false;

  // Model: the children of rocketParent are the rocket models, one per model number.
  sg::Ref<sg::Transform> rocketParent;
  int rocketNo = 0;
  bool isFirst = false;

  // Strength (the defend missile takes rocketRadius from BombRadius).
  float rocketPower = 0;
  float rocketRange = 0;
  float rocketRadius = 0;

  // Defend missile: the path the launcher fills, the flight speed and, by model number, the
  // blast radius, upward force, blast force and force radius.
  std::vector<sg::Vector3> movePoints;
  float moveSpeed = 5;
  bool canMove = false;
  std::vector<float> BombRadius;
  std::vector<float> BombUpPower;
  std::vector<float> BombPower;
  std::vector<float> BombHitRadius;

  // Links. bC: the carrier of a bomb-run bomb; bM: the bonus manager of a bonus rocket.
  sg::Ref<bombController> bC;
  sg::Ref<bonusmanager> bM;
  sg::Ref<explosionParent> eP;
  sg::Ref<gamemanager> gM;
  sg::Ref<VibrationManager> vM;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void StartdefendRocket();
  void DefendExplode();
  void Explode();
  void UpgradeRocket();
  void Dead(bool noparticle);

  // Bonus rocket: from the shooter's muzzle to pos; it damages the vehicle it meets.
  static constexpr float kBonusFlightSeconds = 0.6f;
  void SpawnBonusRocket(sg::Vector3 pos);
  void BonusExplode();
  void DeadBonusExplode();

  bool isExploded() const { return isExploded_; }
  int moveCount() const { return moveCount_; }

 private:
  gamemanager* Session();
  // Bonus rocket: a boat or truck.
  void BonusContact(sg::Collider& other);
  // Bomb run: a building part, the ground.
  void BombRunContact(sg::Collider& other);
  void ShowModel(int no, bool on);
  // Entry no of a table by model number, the last entry past its end, 0 for an empty table.
  static float ByModel(const std::vector<float>& table, int no);

  sg::Vector3 currentPos_;
  int moveCount_ = 0;
  bool isExploded_ = false;
  bool isDone_ = false;
};

}  // namespace game
