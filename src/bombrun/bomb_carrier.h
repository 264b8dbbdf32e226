// The bomb carrier of the bomb run: it holds a cluster of bombs in the swarm's ring formation,
// descends at a steady speed once the session has started and is dragged sideways within its
// bounds. Incoming rockets, obstacles and barrels each cost it one bomb (never the last); the
// first bomb that reaches a building part starts the break of the whole city, and the first one
// on the ground slows it almost to a halt. It keeps no count or power of its own and decides no
// outcome: the scene's end rule (BombRunEnd) reads it.
#pragma once

#include <functional>
#include <vector>

#include "finale/fwd.h"
#include "platform/camera_rig.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/vecmath.h"
#include "services/fwd.h"
#include "session/fwd.h"

namespace game {

class BreakableBuilding;

class BombCarrier : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BombCarrier>& r);

  static constexpr float kLerpSeconds = 2;       // formation moves of the final dive
  static constexpr float kShrinkSeconds = 0.5f;  // bombs and obstacles shrinking away
  static constexpr float kGrowWait = 0.01f;      // after a bomb is added to the pool
  static constexpr float kBreakStep = 0.3f;      // between two buildings of the city
  static constexpr float kDiveScale = 6, kDiveCentreSeconds = 0.2f, kDiveSpeed = 40;
  static constexpr float kGroundSpeed = 1;

  // Motion.
  float height = 0;  // the carrier's height, lowered every frame
  float moveSpeed = 5;
  float xMin = -5;
  float xMax = 5;

  // Steering.
  float swipeSpeed = 1;
  float touchSwipeSpeed = 150;
  bool isMobile = false;

  // Formation: ring j holds bombsPerRing × j bombs.
  int bombsPerRing = 4;
  float radiusX = 0.5f;
  float radiusZ = 0.5f;
  float squeezeFrom = 0;
  float squeeze = 1;

  // Bombs: the cluster in formation order, the bombs in play, and the pool (its first
  // bombCount entries are the cluster). New bombs are copies of bombPrefab.
  std::vector<sg::Ref<sg::Transform>> cluster;
  std::vector<sg::Ref<sg::GameObject>> bombsInPlay;
  std::vector<sg::Ref<sg::GameObject>> pool;
  int bombCount = 0;
  sg::Ref<sg::GameObject> bombPrefab;

  // Bomb strength by rocket model, read by each bomb when it is activated.
  std::vector<int> blastPowerByModel;
  std::vector<int> blastRangeByModel;
  std::vector<int> blastRadiusByModel;

  // The city.
  std::vector<sg::Ref<BreakableBuilding>> cityBuildings;
  // The view of the city's break, switched on with it (the run camera would follow the carrier
  // down into the streets).
  sg::Ref<sg::GameObject> cityCamera;
  bool cityBreaking = false;
  bool airStrikeMode = false;

  // Effects.
  sg::Ref<sg::ParticleSystem> rocketHitEffect;  // with an AudioSource on the same object
  sg::Ref<sg::ParticleSystem> obstacleHitEffect;
  std::vector<sg::Ref<sg::ParticleSystem>> upgradeSmokes;
  sg::Ref<sg::ImpulseSource> shakeSource;
  sg::Ref<BlastPool> blastPool;

  // Links.
  sg::Ref<LevelSession> session;
  sg::Ref<LevelInterface> interface;

  // Called after every change of the cluster, once the interface has been told (the scene's
  // end rule restates the stars there). Not designer-set.
  std::function<void()> onBombsChanged;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void LoseBombs(int count, sg::Vector3 pos, bool isRocket);
  void ShrinkAwayBombs(int count);
  sg::Sequence BreakCity();
  void StartCityBreak();
  void GainBombs(int count, bool isFirst, sg::Vector3 pos);
  void StartFinalDive();
  void UpgradeBombs(sg::Vector3 pos);
  void PlayUpgradeSmoke(sg::Vector3 pos);
  void StartSpeedBurst();
  void ClearRocketCount();
  void PlayObstacleHit(sg::Vector3 pos);
  void UpdateFormation(bool animated);
  // A bomb touched the ground (the first one slows the carrier).
  void BombGrounded();
  // Puts the carrier at p for an air strike that flies it along its own path: from then on it
  // neither descends nor steers by itself.
  void FlyTo(sg::Vector3 p);

  // The interface's star value (0 without an interface).
  int Stars() const;
  int clusterSize() const { return static_cast<int>(cluster.size()); }
  float BaseSpeed() const { return baseSpeed_; }
  float LastSteer() const { return lastSteer_; }
  bool steeringOff() const { return steeringLocked_; }
  // The break sequence has gone through every building of cityBuildings.
  bool cityReacted() const { return cityReacted_; }
  bool groundReached() const { return groundReached_; }
  bool flown() const { return flown_; }

 private:
  LevelSession* Session();
  void Move();
  float TouchStep() const;
  void RemoveBomb(bool shrink);
  void BombsChanged();
  void ShakeDown();
  void PlaySound(const char* name);
  sg::Sequence GrowCluster(int count, bool isFirst);
  sg::Sequence SpeedBurst();

  float baseSpeed_ = 0;
  float lastSteer_ = 0;
  bool steeringLocked_ = false;
  int nextSmoke_ = 0;
  bool cityReacted_ = false;
  bool groundReached_ = false;
  bool flown_ = false;
  bool falling_ = false;  // the carrier has begun its run (the falling whistle has played)
  sg::Ref<VibrationManager> haptics_;
  sg::Ref<AudioManager> audio_;
};

}  // namespace game
