// The end sequence of a rocket run: when the swarm flies into the end zone it takes the swarm
// over and turns its power into missiles. One rocket leaves the swarm per frame and flies a
// bowed path to a random piece of the current target, carrying power ÷ rockets; a finished
// target is dropped from the front of the row and the swarm flies on to the next. It brakes
// the swarm after its last rocket, changes cameras as buildings fall, records the farthest
// building ever destroyed and shows a board on it in later runs, keeps the jackpot boss's
// counters and hands out emoji decorations to the little figures of the end zone.
#pragma once

#include <string>
#include <vector>

#include "economy/fwd.h"
#include "finale/fwd.h"
#include "platform/camera_rig.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"
#include "session/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class EndSequence : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EndSequence>& r);

  // Points of a missile path.
  static constexpr int kPathPoints = 20;
  // The reveal: a pause, then one building after another.
  static constexpr float kRevealDelay = 0.5f;
  static constexpr float kRevealStep = 0.1f;
  static constexpr float kEndBlend = 1.5f;
  // The swarm's forward speed falls by this much per second after its last rocket.
  static constexpr float kBrakePerSecond = 40;
  // Camera stages by the number of broken buildings.
  static constexpr int kWideStage = 9, kZoomStage = 11, kBossStage = 13;
  static constexpr float kWideSwarmSpeed = 32, kWideMissileSpeed = 80, kWideMissileScale = 2;
  static constexpr float kWideRocketScale = 3, kWideRocketScaleSeconds = 1;
  static constexpr float kZoomBlastScale = 1.3f;
  static constexpr float kBossSwarmSpeed = 35, kBossMissileSpeed = 70, kBossMissileScale = 4;
  static constexpr float kBossBlastScale = 3, kBossCamDelay = 0.5f;
  // The outcome check when the row runs out while the swarm still has rockets (as for a broken
  // building that is not the boss).
  static constexpr float kRowExhaustedDelay = 2;

  // Links.
  sg::Ref<SwarmController> swarm;
  sg::Ref<LevelSession> session;
  sg::Ref<EconomyManager> economy;  // upgrade economy; optional
  sg::Ref<sg::CameraBrain> cameraBrain;

  // Targets.
  std::vector<sg::Ref<TargetBuilding>> targets;
  sg::Ref<TargetBuilding> currentTarget;
  sg::Ref<sg::Transform> targetRow;
  std::vector<sg::Color> buildingColors;  // one per building of the row
  int nextColor = 0;
  sg::Ref<sg::ParticleSystem> smokeParticle;
  sg::Ref<sg::GameObject> highScoreBoard;

  // Missiles.
  std::vector<sg::Ref<FinaleMissile>> missiles;
  sg::Ref<FinaleMissile> missileTemplate;  // copied when every pooled missile is in flight
  std::vector<sg::Ref<sg::GameObject>> trails;  // one per rocket model
  std::vector<sg::Vector3> pathPoints = std::vector<sg::Vector3>(kPathPoints);
  sg::Vector2 bowHeight = sg::Vector2(1, 3);
  sg::Vector2 bowWidth = sg::Vector2(-3, 3);
  int missilePower = 0;

  // Cameras.
  sg::Ref<sg::GameObject> wideCamera;
  sg::Ref<sg::GameObject> bossCamera;

  // Emojis handed out to the end zone's figures.
  std::vector<sg::Ref<sg::GameObject>> winEmojis;
  std::vector<sg::Ref<sg::GameObject>> failEmojis;

  // The jackpot boss and the high score, read from saved progress on creation.
  std::vector<std::string> bossNames;
  std::string currentBossName;
  int bossModel = 0;
  int bossKills = 0;
  int highScoreBuilding = -1;

  bool canShoot = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void TakeOverSwarm();
  sg::Sequence RevealRow();
  void StartFiring();
  sg::Color NextBuildingColor();
  void PlaySmoke(sg::Vector3 pos);
  void AdvanceStage();
  void SaveHighScore(int no);
  void CountBossKill();
  void GiveEmoji(sg::Transform& at, bool isWin);
  void ComputeMissilePower();
  void TakeNextTarget(bool isStart);
  void FireNextMissile();
  void ShowHighScoreBoard();
  void SwitchToBossCamera();

  // The bowed path from S to E: points i = 0..count-1 at t = i / count.
  static void BowedPath(sg::Vector3 S, sg::Vector3 E, float width, float height, std::vector<sg::Vector3>& out);
  // The boss name index for a kill count: the count itself, wrapped past the last name.
  static int BossNameIndex(int killCount, int names);

  bool gameOver() const { return gameOver_; }
  bool Braking() const { return braking_; }
  float rocketSpeed() const { return swarmSpeed_; }
  float width() const { return bowWidth_; }
  float height() const { return bowHeight_; }
  bool LastBowRight() const { return lastBowRight_; }
  int MissileCursor() const { return missileCursor_; }
  bool entered() const { return entered_; }
  // The missile fired last, or null.
  FinaleMissile* lastMissile() const { return lastFired_.get(); }

 private:
  void ShootMissile(FinaleMissile& m, sg::GameObject& rocket, sg::Transform& model);
  void DrawPath(sg::Vector3 S, sg::Vector3 E);
  FinaleMissile* NextMissile();
  void ClearSwarmLevel();
  void RowExhausted();
  void Brake();
  void TuneMissiles(float speed, float scale);
  void ScaleBlastPool(float scale);
  int RocketModel() const;
  int RocketModels() const;
  LevelInterface* Interface() const;

  int missileCursor_ = 0;
  float bowHeight_ = 0, bowWidth_ = 0;
  bool lastBowRight_ = false;
  bool gameOver_ = false;
  bool braking_ = false;
  float swarmSpeed_ = 0;
  bool entered_ = false;
  bool warnedColors_ = false;
  sg::Ref<FinaleMissile> lastFired_;
};

}  // namespace game
