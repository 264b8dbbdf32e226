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

class gamemanager;

class fightspawner : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<fightspawner>& r);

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
  sg::Ref<fightmanager> fM;
  float minspawnTimer = 0.5f;
  float maxspawnTimer = 2;
  int minCount = 1;
  int maxCount = 3;
  sg::Ref<sg::Transform> spawnPos;
  int spawnNo = 20;
  sg::Ref<fightspawner> enemyBase;
  int totalSpawned = 0;
  int Killed = 0;
  std::vector<sg::Ref<troops>> eTroopList;
  sg::Ref<sg::Transform> baseParent;
  sg::Ref<sg::Transform> pieceParent;
  std::vector<sg::Ref<sg::Rigidbody>> pieces;
  sg::Ref<sg::Transform> WinCam;
  sg::Ref<sg::GameObject> WarningObj;
  sg::Ref<sg::GameObject> planeParent;
  std::vector<sg::Ref<sg::GameObject>> DisabledButton;
  sg::Ref<gamemanager> gM;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void SpawnTroops();
  void SpawnPlayerTroops(int var);
  troops* SetEnemyTarget();
  void CheckWin();
  void ReducebaseHealth(float val);
  void SetWin();
  void ActiveRocket();
  void BreakPieces();
  // A troop of the other side has reached this base and attacks it.
  void TroopArrived(troops& t);

  float totalHealthValue() const { return totalHealth; }
  int spawnedCount() const { return spawned; }
  bool allSpawnedDone() const { return allSpawned; }

 private:
  sg::Sequence Troops();
  sg::Sequence Win();
  sg::Sequence Fail();
  sg::Sequence EndTime();
  gamemanager* Session() const;

  float totalHealth = 0;
  float spawnTimer = 0;
  float timer = 0;
  int spawned = 0;
  bool allSpawned = false;
};

}  // namespace game
