// A target building of the end row, possibly the jackpot boss. It keeps two healths: the
// booked health drops as soon as a missile is fired at it (so the end sequence knows how many
// missiles to spend), the shown health drops as missiles arrive and drives the health bar,
// the break-up into pieces, the boss's reactions and the call that ends the level.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "finale/fwd.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "services/fwd.h"
#include "session/fwd.h"

namespace game {

// What the arrival of a missile decided about the level.
enum class TargetOutcome {
  None,        // neither the last missile nor a dead boss: the level goes on
  Stands,      // the last missile hit a building that still stands
  BossStands,  // the last missile hit a boss that survived it
  Broken,      // the last missile hit a broken building
  BossBroken,  // the boss is dead
};

class TargetBuilding : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<TargetBuilding>& r);

  // The outcome check's call to the session for each case.
  struct OutcomeCall {
    float delay;
    bool skipSlowMotion;
  };
  static OutcomeCall CallFor(TargetOutcome o);

  // Tuning of the building's own show.
  static constexpr float kRiseSeconds = 0.6f;
  static constexpr float kColorSeconds = 0.5f;
  static constexpr float kFlashBackSeconds = 0.25f;
  static constexpr float kPunch = 0.1f;
  static constexpr float kPunchSeconds = 0.5f;
  static constexpr int kPunchVibrato = 6;
  static constexpr float kPunchElasticity = 0.5f;
  static constexpr float kBarSeconds = 0.25f;
  static constexpr float kBossImpulse = 200;
  static constexpr float kDeathPitch = 2;

  // Health.
  int health = 0;  // designer-set base health; the booked health once started
  float startHealth = 0;
  float shownHealth = 0;
  std::vector<float> healthMultipliers;  // by the jackpot kill count; its last entry serves beyond it

  // Model and pieces.
  sg::Ref<sg::GameObject> intact;
  sg::Ref<sg::Transform> pieces;
  std::vector<sg::Ref<sg::Rigidbody>> pieceBodies;
  float blastForce = 40;
  float blastRadius = 50;
  float blastLift = 25;
  std::vector<sg::Ref<sg::MeshRenderer>> tintedRenderers;
  // Debris: this long after the break a piece still moving is frozen where it is (0: never);
  // a piece this far below the building's base has left the ground and is switched off (0: never).
  float pieceFreezeSeconds = 0;
  float pieceDropDepth = 0;
  sg::Color currentColor = sg::Color::white();

  // Health bar and effects.
  sg::Ref<sg::GameObject> healthBar;
  sg::Ref<sg::Image> healthFill;
  sg::Ref<sg::Text> healthText;
  sg::Ref<sg::TextMesh> numberText;
  sg::Ref<sg::ParticleSystem> ringEffect;
  sg::Ref<sg::Collider> trigger;

  // The target points of the missiles fired at the building, oldest first.
  std::deque<sg::Vector3> missileTargets;

  sg::Ref<EndSequence> endSequence;
  sg::Ref<VibrationManager> haptics;
  sg::Ref<sg::Transform> highScoreBoardPoint;

  // The jackpot boss.
  bool isBoss = false;
  sg::Ref<sg::Transform> bossModels;
  std::vector<sg::Ref<sg::Animator>> bossAnimators;
  std::vector<sg::Ref<sg::AudioSource>> bossSounds;
  sg::Ref<sg::Animator> bossAnimator;

  bool targeted = false;
  bool isBossDead = false;
  bool grantedBossReward = false;
  bool bossOutcomeReported = false;

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sg::Collider& other) override;

  // A random piece's position, remembered as the target of the missile about to be fired.
  sg::Vector3 PickTargetPoint();
  // Books a missile of the given power; returns how far the booked health went below 0.
  int BookMissile(int power);
  // A missile has arrived at pos.
  void MissileArrived(sg::Vector3 pos, bool decidesOutcome, bool breaksTarget);

  void UpdateHealthBar();
  void PlayBossSound(bool isDead);
  void Blast(sg::Rigidbody& r, sg::Vector3 p);
  void PlayBreakFlash();
  void CheckOutcome(bool decidesOutcome);
  void Rise();

  bool Struck() const { return struck_; }
  bool isDead() const { return isDead_; }
  bool isDone() const { return isDone_; }
  // Start-up has run (health multiplied, colour taken).
  bool startedUp() const { return startedUp_; }
  // The swarm has flown into the building's trigger.
  bool swarmEntered() const { return swarmEntered_; }
  int LastMissilePower() const { return lastMissilePower_; }
  // The last outcome check that reached the session.
  TargetOutcome lastOutcome() const { return lastOutcome_; }

 private:
  using BossEvent = void (AnalyticsReporter::*)(int, float, int, const std::string&);

  void StartUp();
  void ReportBoss(BossEvent event, float health);
  LevelSession* Session() const;
  LevelInterface* Interface() const;
  void RemoveTrigger();
  int KillCount() const;
  int BossModel() const;

  bool struck_ = false;
  bool isDead_ = false;
  bool isDone_ = false;
  bool shook_ = false;
  bool startedUp_ = false;
  bool swarmEntered_ = false;
  int lastMissilePower_ = 0;
  // Seconds since the break, and whether every piece is frozen or off.
  float brokenSeconds_ = 0;
  float baseY_ = 0;
  bool debrisSettled_ = false;
  TargetOutcome lastOutcome_ = TargetOutcome::None;
};

}  // namespace game
