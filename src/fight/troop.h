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
// The animations must call Punch, ThrowBomb, PickPunchPose, ResetRateOfFire and StartRateOfFire and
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

class Troop : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Troop>& r);

  // Class-wide values of the fight (kept by the world, see session/class_wide.h).
  struct ClassWideFlags {
    bool isDecided = false;  // the fight is decided
  };
  static ClassWideFlags& Flags(sg::World& world);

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

  sg::Ref<sg::Transform> target;
  sg::Ref<sg::NavMeshAgent> agent;
  float speed = 2;
  float damage = 2;
  sg::Ref<sg::Animator> animator;
  std::string foeTag = "enemy";
  int health = 1;
  sg::Ref<sg::MeshRenderer> skin;
  sg::Ref<TroopFightManager> troopFight;
  float hitDistance = 0;
  bool isDead = false;
  sg::Ref<Troop> foe;
  sg::Ref<sg::Transform> body;
  sg::Ref<sg::Transform> foeTransform;
  sg::Ref<sg::Transform> hitEffectPoint;
  bool isAttackingBase = false;
  sg::Ref<TroopBase> targetBase;
  sg::Ref<TroopBase> homeBase;
  float foeDistance = 0;
  // Per variant (index = variant).
  std::vector<sg::Ref<sg::MeshRenderer>> variantSkins;
  std::vector<std::shared_ptr<sg::AnimatorController>> variantControllers;
  std::vector<std::string> variantAvatars;
  std::vector<int> variantHealths;
  std::vector<sg::Ref<sg::Transform>> variantBodies;
  std::vector<float> variantAvoidance;
  std::vector<float> variantReach;
  int variant = 0;
  bool stopPunch = false;
  sg::Ref<ArcBomb> bomb;
  sg::Ref<sg::Transform> bombHand;
  float rateOfFire = 2;
  float delayTimer = 0;
  std::vector<sg::Ref<sg::Rigidbody>> ragdollBodies;
  bool isKilled = false;
  bool isEnemy = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  // Sending out (the fight manager's SendTroop).
  void SendOut(sg::Vector3 position, bool enemy, TroopBase* foeBase, std::shared_ptr<sg::Material> material,
               TroopBase* sender);
  void SendOutForPlayer(sg::Vector3 position, bool enemy, TroopBase* foeBase, std::shared_ptr<sg::Material> material,
                        int newVariant);
  void ResetTroop();
  void ApplyVariant(int newVariant);
  void SetKinematic(bool yes, sg::Vector3 pos, bool isUp);

  void Move();
  bool FindFoe();
  float DistanceTo(sg::Vector3 point) const;

  // Animation events.
  void Punch();
  void ThrowBomb();
  void PickPunchPose();
  void ResetRateOfFire();
  void StartRateOfFire();

  void AttackBase();
  void HitBase(sg::Collider& others);
  bool TakeHit(bool byTroop);
  void TakeFatalHit(bool thrown, Troop* from);
  void Die(bool isUp);
  void ResetPos();

  // A living troop of the side this troop fights.
  bool IsFoe(const Troop* t) const;
  // Fallen and taken off the field: free to be sent out again.
  bool IsRemoved() const { return removed_; }
  bool AnimStopped() const { return animStopped_; }
  // Fires an animation trigger; the last one asked for wins over any still pending.
  void Trigger(const char* name);

 private:
  struct PiecePose {
    sg::Ref<sg::Transform> piece;
    sg::Vector3 position;
    sg::Quaternion rotation;
  };

  void TakeSide(bool enemy, TroopBase* foeBase, std::shared_ptr<sg::Material> material);
  void Place(sg::Vector3 position);
  void CollectBodies();
  void ThrowClock();
  void Remove();
  void Fall();
  sg::Vector3 BlastPoint() const;
  // The nearest living foe within radius (by collider tag), or null.
  Troop* NearestFoe(float radius) const;

  bool animStopped_ = false;
  bool removed_ = false;
  std::vector<PiecePose> restPose_;
};

}  // namespace game
