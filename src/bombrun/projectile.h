// One projectile class for three level kinds, chosen by two flags: a bomb of the bomb run
// (neither flag), a defend missile (isDefendMissile) that flies the arc the missile launcher gave
// it and blasts the ground enemies around its end, and a bonus rocket (isBonusRocket) that the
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

class LevelSession;
class BonusLevelManager;
class BombCarrier;

class Projectile : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Projectile>& r);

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
  bool isDefendMissile = false;
  bool isBonusRocket = false;

  // Model: the children of rocketParent are the rocket models, one per model number.
  sg::Ref<sg::Transform> rocketModels;
  int model = 0;
  bool usesPlayerModel = false;

  // Strength (the defend missile takes blastRadius from blastRadiusByModel).
  float blastPower = 0;
  float blastRange = 0;
  float blastRadius = 0;

  // Defend missile: the path the launcher fills, the flight speed and, by model number, the
  // blast radius, upward force, blast force and force radius.
  std::vector<sg::Vector3> path;
  float moveSpeed = 5;
  bool flying = false;
  std::vector<float> blastRadiusByModel;
  std::vector<float> liftByModel;
  std::vector<float> forceByModel;
  std::vector<float> forceRadiusByModel;

  // Links. carrier: the carrier of a bomb-run bomb; bonusLevel: the bonus level manager of a bonus rocket.
  sg::Ref<BombCarrier> carrier;
  sg::Ref<BonusLevelManager> bonusLevel;
  sg::Ref<BlastPool> blastPool;
  sg::Ref<LevelSession> session;
  sg::Ref<VibrationManager> haptics;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void LaunchDefendMissile();
  void ExplodeDefendMissile();
  void ExplodeBomb();
  void UpgradeModel();
  void PlayDeathBlast(bool noParticles);

  // Bonus rocket: from the shooter's muzzle to pos; it damages the vehicle it meets.
  static constexpr float kBonusFlightSeconds = 0.6f;
  void FireBonusRocket(sg::Vector3 pos);
  void ExplodeBonusRocket();
  void ExplodeOnBonusKill();

  bool isExploded() const { return isExploded_; }
  int WaypointIndex() const { return waypointIndex_; }

 private:
  LevelSession* Session();
  // Bonus rocket: a boat or truck.
  void BonusContact(sg::Collider& other);
  // Bomb run: a building part, the ground.
  void BombRunContact(sg::Collider& other);
  void ShowModel(int no, bool on);
  // Entry no of a table by model number, the last entry past its end, 0 for an empty table.
  static float ByModel(const std::vector<float>& table, int no);

  sg::Vector3 waypoint_;
  int waypointIndex_ = 0;
  bool isExploded_ = false;
  bool grounded_ = false;
};

}  // namespace game
