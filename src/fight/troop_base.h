// One base of the troop fight. The enemy base sends its troops in timed batches; the player's
// base sends one troop each time a deploy button is pressed. Troops of the other side that
// reach a base attack it; a base falls on the first hit after its health is gone. The enemy
// base then calls in a plane whose final bomb breaks it and wins the level; the player's base
// falling fails it.
#pragma once

#include <vector>

#include "fight/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/rigidbody.h"
#include "platform/sequence.h"
#include "platform/vecmath.h"

namespace game {

class LevelSession;

class TroopBase : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<TroopBase>& r);

  static constexpr float kBatchGap = 0.2f;   // between the troops of one batch
  static constexpr float kRushScale = 1.5f;  // time scale once one side has no troops left
  static constexpr float kRocketDelay = 1.3f;
  static constexpr float kPieceForce = 500, kPieceRadius = 200;
  // The end sequences: slow, easing, then normal time and the outcome after kOutcomeDelay.
  static constexpr float kSlowScale = 0.1f, kSlowWait = 0.2f;
  static constexpr float kEaseScale = 0.6f, kEaseWait = 0.3f;
  static constexpr float kOutcomeDelay = 1;

  bool isEnemy = false;
  float health = 100;
  sg::Ref<TroopFightManager> troopFight;
  float minBatchDelay = 0.5f;
  float maxBatchDelay = 2;
  int minBatchSize = 1;
  int maxBatchSize = 3;
  sg::Ref<sg::Transform> spawnPoint;
  int troopCount = 20;
  sg::Ref<TroopBase> enemyBase;
  int totalSpawned = 0;
  int killed = 0;
  std::vector<sg::Ref<Troop>> attackers;
  sg::Ref<sg::Transform> baseParent;
  sg::Ref<sg::Transform> pieceParent;
  std::vector<sg::Ref<sg::Rigidbody>> pieces;
  sg::Ref<sg::Transform> winCamera;
  sg::Ref<sg::GameObject> warning;
  sg::Ref<sg::GameObject> plane;
  std::vector<sg::Ref<sg::GameObject>> hiddenButtons;
  sg::Ref<LevelSession> session;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void StartSending();
  void SendPlayerTroop(int variant);
  Troop* FirstAttacker();
  void CheckOutcome();
  void TakeDamage(float damage);
  void StartWin();
  void CallPlane();
  void BreakPieces();
  // A troop of the other side has reached this base and attacks it.
  void TroopArrived(Troop& t);

  float FullHealth() const { return fullHealth_; }
  int SpawnedCount() const { return spawned_; }
  bool AllSpawned() const { return allSpawned_; }

 private:
  sg::Sequence BatchSequence();
  sg::Sequence WinSequence();
  sg::Sequence FailSequence();
  sg::Sequence EndSlowMotion();
  LevelSession* Session() const;

  float fullHealth_ = 0;
  float batchDelay_ = 0;
  float batchTimer_ = 0;
  int spawned_ = 0;
  bool allSpawned_ = false;
};

}  // namespace game
