// The bomb carrier of the bomb run: it holds a cluster of bombs in the swarm's ring formation,
// descends at a steady speed once the session has started and is dragged sideways within its
// bounds. Incoming rockets, obstacles and barrels each cost it one bomb (never the last); the
// first bomb that reaches a building part starts the break of the whole city, and the first one
// on the ground slows it almost to a halt. It keeps no count or power of its own and decides no
// outcome: the scene's end rule (bombRunEnd) reads it.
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

class buildingbreak;

class bombController : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<bombController>& r);

  static constexpr float kLerpSeconds = 2;       // formation moves of the final dive
  static constexpr float kShrinkSeconds = 0.5f;  // bombs and obstacles shrinking away
  static constexpr float kGrowWait = 0.01f;      // after a bomb is added to the pool
  static constexpr float kBreakStep = 0.3f;      // between two buildings of the city
  static constexpr float kDiveScale = 6, kDiveCentreSeconds = 0.2f, kDiveSpeed = 40;
  static constexpr float kGroundSpeed = 1;

  // Motion.
  float yVal = 0;  // the carrier's height, lowered every frame
  float moveSpeed = 5;
  float xMin = -5;
  float xMax = 5;

  // Steering.
  float swipeSpeed = 1;
  float mobSwipeSpeed = 150;
  bool isMobile = false;

  // Formation: ring j holds MultiplyBombCount × j bombs.
  int MultiplyBombCount = 4;
  float radiusX = 0.5f;
  float radiusZ = 0.5f;
  float radiusClamp = 0;
  float _radiusValue = 1;

  // Bombs: the cluster in formation order, the bombs in play, and the pool (its first
  // spawnCount entries are the cluster). New bombs are copies of bombPrefab.
  std::vector<sg::Ref<sg::Transform>> activeBombsList;
  std::vector<sg::Ref<sg::GameObject>> TotalBombsList;
  std::vector<sg::Ref<sg::GameObject>> AllBombsList;
  int spawnCount = 0;
  sg::Ref<sg::GameObject> bombPrefab;

  // Bomb strength by rocket model, read by each bomb when it is activated.
  std::vector<int> rocketPower;
  std::vector<int> rocketRange;
  std::vector<int> rocketRadius;

  // The city.
  std::vector<sg::Ref<buildingbreak>> bBs;
  // The view of the city's break, switched on with it (the run camera would follow the carrier
  // down into the streets).
  sg::Ref<sg::GameObject> cityCam;
  bool BuildBreak = false;
  bool isAirstrike = false;

  // Effects.
  sg::Ref<sg::ParticleSystem> rocketBlastPart;  // with an AudioSource on the same object
  sg::Ref<sg::ParticleSystem> obsBlastEffect;
  std::vector<sg::Ref<sg::ParticleSystem>> EvolveSmokeFx;
  sg::Ref<sg::ImpulseSource> cI;
  sg::Ref<explosionParent> eP;

  // Links.
  sg::Ref<gamemanager> gM;
  sg::Ref<IngameUI> UI;

  // Called after every change of the cluster, once the interface has been told (the scene's
  // end rule restates the stars there). Not designer-set.
  std::function<void()> onBombsChanged;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void DetachBomb(int count, sg::Vector3 pos, bool isRocket);
  void BlackHoleBomb(int count);
  sg::Sequence BuildingBreak();
  void BreakBuild();
  void AddBomb(int count, bool isFirst, sg::Vector3 pos);
  void EndBomb();
  void BombUpgrade(sg::Vector3 pos);
  void PlayEvolveSmoke(sg::Vector3 Pos);
  void ChangeSpeed();
  void CheckRocketCount();
  void PlayObsHit(sg::Vector3 pos);
  void BombPositionUpdater(bool isLerp);
  // A bomb touched the ground (the first one slows the carrier).
  void BombGrounded();
  // Puts the carrier at p for an air strike that flies it along its own path: from then on it
  // neither descends nor steers by itself.
  void FlyTo(sg::Vector3 p);

  // The interface's star value (0 without an interface).
  int starValue() const;
  int clusterSize() const { return static_cast<int>(activeBombsList.size()); }
  float dummySpeed() const { return dummySpeed_; }
  float mouseX() const { return MouseX; }
  bool steeringOff() const { return stopMovement; }
  // The break sequence has gone through every building of bBs.
  bool cityReacted() const { return cityReacted_; }
  bool groundReached() const { return groundReached_; }
  bool flown() const { return flown_; }

 private:
  gamemanager* Session();
  void Move();
  float TouchStep() const;
  void RemoveOne(bool shrink);
  void BombsChanged();
  void DownImpulse();
  void Sound(const char* name);
  sg::Sequence AddBombs(int count, bool isFirst);
  sg::Sequence SpeedBurst();

  float dummySpeed_ = 0;
  float MouseX = 0;
  bool stopMovement = false;
  int evolveSmokeNo = 0;
  bool cityReacted_ = false;
  bool groundReached_ = false;
  bool flown_ = false;
  bool falling_ = false;  // the carrier has begun its run (the falling whistle has played)
  sg::Ref<VibrationManager> vM;
  sg::Ref<AudioManager> aM;
};

}  // namespace game
