// One fighter of the troop fight. It walks on the navigation mesh towards the opposing base,
// turns on the nearest opposing troop it meets and fights it (variants 0 and 1 punch at the
// hit moment of their swing, variant 2 throws a bomb on an arc), attacks the base when it gets
// there, and falls apart as a rag doll when its health is gone. After the fight is decided the
// player's troops celebrate and walk home.
//
// A fallen troop lies for kRemoveDelay seconds and is then taken off the field: hidden, its
// rag doll put back together, and offered to the fight manager to be sent out again. A troop
// sent out again takes its new side (tag, the troops it fights, dress) and its new variant's
// body; the bodies of other variants are put away.
//
// Tags: player troops "Player", enemy troops "enemy", melee sensors "troopColls", bases "base".
// The animations must call Punch, ThrowBomb, SetAnim, ResetRateOfFire and StartRateOFFire and
// accept the triggers "walk", "punch", "win" and the integer "animno".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fight/fwd.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/vecmath.h"

namespace game {

class troops : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<troops>& r);

  // Class-wide values of the fight (kept by the world, see session/class_wide.h).
  struct ClassWideFlags {
    bool isgameOver = false;  // the fight is decided
  };
  static ClassWideFlags& flags(sg::World& world);

  static constexpr float kPunchDamage = 3.5f;    // base health a punch at the base takes
  static constexpr float kPunchReach = 3.5f;     // a punch lands on the nearest foe this close
  static constexpr float kMeleeDistance = 1.1f;  // a puncher closes in to this distance
  static constexpr float kThrowerSight = 7.5f, kPuncherSight = 4.5f;
  static constexpr float kTurnRate = 2;          // share of the turn to a foe per second
  static constexpr float kRemoveDelay = 2;       // a fallen troop lies this long
  static constexpr float kFallForce = 200, kFallRadius = 60, kFallLift = 3;
  static constexpr float kGreySeconds = 0.5f;
  static constexpr float kWinSpeed = 5;
  static constexpr float kSpawnSpread = 7;       // troops appear up to this far either side
  static constexpr float kArrivePunch = 0.7f, kArrivePunchSeconds = 0.3f, kArrivePunchElasticity = 0.15f;
  static constexpr int kArrivePunchVibrato = 2;
  static constexpr int kPunchPoses = 6;

  sg::Ref<sg::Transform> basePos;
  sg::Ref<sg::NavMeshAgent> AI;
  float speed = 2;
  float damage = 2;
  sg::Ref<sg::Animator> anim;
  std::string enemyName = "enemy";
  int health = 1;
  sg::Ref<sg::MeshRenderer> skin;
  sg::Ref<fightmanager> fM;
  float hitDistance = 0;
  bool isDead = false;
  sg::Ref<troops> currentEnemy;
  sg::Ref<sg::Transform> currVarObj;
  sg::Ref<sg::Transform> currPlayer;
  sg::Ref<sg::Transform> hitParticlepos;
  bool isBaseAttack = false;
  sg::Ref<fightspawner> fS;
  sg::Ref<fightspawner> CurrentfS;
  float enemyDis = 0;
  // Per variant (index = variant).
  std::vector<sg::Ref<sg::MeshRenderer>> Enemyskin;
  std::vector<std::shared_ptr<sg::AnimatorController>> animCntrl;
  std::vector<std::string> animAvatar;
  std::vector<int> enemyhealth;
  std::vector<sg::Ref<sg::Transform>> enemyBodies;
  std::vector<float> obstacleRadius;
  std::vector<float> EnemyHitDistance;
  int variant = 0;
  bool stopPunch = false;
  sg::Ref<FightBomb> fBomb;
  sg::Ref<sg::Transform> bombPos;
  float rateOfFire = 2;
  float delayTimer = 0;
  std::vector<sg::Ref<sg::Rigidbody>> rb;
  bool isKilled = false;
  bool isEnemy = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  // Sending out (the fight manager's SpawnTroops).
  void Spawn(sg::Vector3 Pos, bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat, fightspawner* cFs);
  void PlayerSpawn(sg::Vector3 Pos, bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat, int var);
  void ResetTroops();
  void SetVariants(int VarNo);
  void IsKinematic(bool yes, sg::Vector3 pos, bool isUp);

  void Move();
  bool CheckEnemies();
  float CheckDistance(sg::Vector3 Pos) const;

  // Animation events.
  void Punch();
  void ThrowBomb();
  void SetAnim();
  void ResetRateOfFire();
  void StartRateOFFire();

  void AttackBase();
  void BaseHit(sg::Collider& others);
  bool ReduceHealth(bool troops);
  void DieReduceHealth(bool isThrow, troops* tp);
  void Dead(bool isUp);
  void ResetPos();

  // A living troop of the side this troop fights.
  bool IsFoe(const troops* t) const;
  // Fallen and taken off the field: free to be sent out again.
  bool isRemoved() const { return removed_; }
  bool stopAnim() const { return Stopanim; }
  // Fires an animation trigger; the last one asked for wins over any still pending.
  void Trigger(const char* name);

 private:
  struct PiecePose {
    sg::Ref<sg::Transform> t;
    sg::Vector3 position;
    sg::Quaternion rotation;
  };

  void TakeSide(bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat);
  void Place(sg::Vector3 Pos);
  void CollectBodies();
  void ThrowClock();
  void Remove();
  void Fall();
  sg::Vector3 BlastPoint() const;
  // The nearest living foe within radius (by collider tag), or null.
  troops* NearestFoe(float radius) const;

  bool Stopanim = false;
  bool removed_ = false;
  std::vector<PiecePose> restPose_;
};

}  // namespace game
