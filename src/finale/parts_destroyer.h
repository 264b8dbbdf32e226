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

class partsDestroyer : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<partsDestroyer>& r);

  // The outcome check's call to the session manager for each case.
  struct OutcomeCall {
    float delay;
    bool isSlowMOOff;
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
  int totalHealth = 0;  // designer-set base health; the booked health once started
  float startHealth = 0;
  float UIHealth = 0;
  std::vector<float> multiplier;  // by the jackpot kill count; its last entry serves beyond it

  // Model and pieces.
  sg::Ref<sg::GameObject> mainBuilding;
  sg::Ref<sg::Transform> PartParent;
  std::vector<sg::Ref<sg::Rigidbody>> rbs;
  float Power = 40;
  float Radius = 50;
  float Height = 25;
  std::vector<sg::Ref<sg::MeshRenderer>> Base;
  // Debris: this long after the break a piece still moving is frozen where it is (0: never);
  // a piece this far below the building's base has left the ground and is switched off (0: never).
  float pieceFreezeSeconds = 0;
  float pieceDropDepth = 0;
  sg::Color currentColor = sg::Color::white();

  // Health bar and effects.
  sg::Ref<sg::GameObject> healthBarUI;
  sg::Ref<sg::Image> HealthFiller;
  sg::Ref<sg::Text> healthText;
  sg::Ref<sg::TextMesh> CountText;
  sg::Ref<sg::ParticleSystem> ringPart;
  sg::Ref<sg::Collider> boxColls;

  // The target points of the missiles fired at the building, oldest first.
  std::deque<sg::Vector3> randomPosList;

  sg::Ref<endPart> eP;
  sg::Ref<VibrationManager> vM;
  sg::Ref<sg::Transform> HighScoreBoardPos;

  // The jackpot boss.
  bool isBoss = false;
  sg::Ref<sg::Transform> bossParent;
  std::vector<sg::Ref<sg::Animator>> Anims;
  std::vector<sg::Ref<sg::AudioSource>> BossAudio;
  sg::Ref<sg::Animator> bossAnim;

  bool isHit = false;
  bool isBossDead = false;
  bool grantedBossReward = false;
  bool eventsCalled = false;

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sg::Collider& other) override;

  // A random piece's position, remembered as the target of the missile about to be fired.
  sg::Vector3 RandomPos();
  // Books a missile of power Val; returns how far the booked health went below 0.
  int ReduceHealth(int Val);
  // A missile has arrived at Pos.
  void DestroyParts(sg::Vector3 Pos, bool isLast, bool idestroy);

  void SetHealthBar();
  void PlayBossAudio(bool isDead);
  void Blast(sg::Rigidbody& r, sg::Vector3 p);
  void ChangeColor();
  void CheckWin(bool isLast);
  void MoveUp();

  bool isStarted() const { return isStarted_; }
  bool isDead() const { return isDead_; }
  bool isDone() const { return isDone_; }
  // Start-up has run (health multiplied, colour taken).
  bool startedUp() const { return startedUp_; }
  // The swarm has flown into the building's trigger.
  bool swarmEntered() const { return swarmEntered_; }
  int redhealth() const { return redhealth_; }
  // The last outcome check that reached the session manager.
  TargetOutcome lastOutcome() const { return lastOutcome_; }

 private:
  using BossEvent = void (pluginScript::*)(int, float, int, const std::string&);

  void StartUp();
  void ReportBoss(BossEvent event, float health);
  gamemanager* Gm() const;
  IngameUI* Ui() const;
  void RemoveTrigger();
  int KillCount() const;
  int BossModel() const;

  bool isStarted_ = false;
  bool isDead_ = false;
  bool isDone_ = false;
  bool shakeOnce = false;
  bool startedUp_ = false;
  bool swarmEntered_ = false;
  int redhealth_ = 0;
  // Seconds since the break, and whether every piece is frozen or off.
  float brokenSeconds_ = 0;
  float baseY_ = 0;
  bool debrisSettled_ = false;
  TargetOutcome lastOutcome_ = TargetOutcome::None;
};

}  // namespace game
