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

class endPart : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<endPart>& r);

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
  sg::Ref<newrocketContrlr> rC;
  sg::Ref<gamemanager> gM;
  sg::Ref<EconomyManager> eM;  // upgrade economy; optional
  sg::Ref<sg::CameraBrain> cB;

  // Targets.
  std::vector<sg::Ref<partsDestroyer>> endBuildings;
  sg::Ref<partsDestroyer> currentBuilding;
  sg::Ref<sg::Transform> PartsParent;
  std::vector<sg::Color> randomColor;  // one per building of the row
  int colorNo = 0;
  sg::Ref<sg::ParticleSystem> smokeParticle;
  sg::Ref<sg::GameObject> highScoreObj;

  // Missiles.
  std::vector<sg::Ref<partrocket>> pRocket;
  sg::Ref<partrocket> missileTemplate;  // copied when every pooled missile is in flight
  std::vector<sg::Ref<sg::GameObject>> RocketTrails;  // one per rocket model
  std::vector<sg::Vector3> points = std::vector<sg::Vector3>(kPathPoints);
  sg::Vector2 trajectoryHeight = sg::Vector2(1, 3);
  sg::Vector2 trajectoryWidth = sg::Vector2(-3, 3);
  int rocketPower = 0;

  // Cameras.
  sg::Ref<sg::GameObject> endBigCam;
  sg::Ref<sg::GameObject> bossCam;

  // Emojis handed out to the end zone's figures.
  std::vector<sg::Ref<sg::GameObject>> Winemojies;
  std::vector<sg::Ref<sg::GameObject>> Failemojies;

  // The jackpot boss and the high score, read from saved progress on creation.
  std::vector<std::string> bossNames;
  std::string currentBossName;
  int jackpotBossNopref = 0;
  int jackpotbossHealthMultiPref = 0;
  int HighscoreBoardNoPref = -1;

  bool canShoot = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void StartEndDestroy();
  sg::Sequence EnableEndParts();
  void StartShoot();
  sg::Color SetRandomColor();
  void PlaySmokePart(sg::Vector3 Pos);
  void ChangeEndCam();
  void SaveHighSCore(int no);
  void SaveBoss();
  void SetEmojies(sg::Transform& Pos, bool isWin);
  void CalculateRocketPower();
  void SetBuildings(bool isStart);
  void SpawnRockets();
  void SetHighScore();
  void SwitchBossCam();

  // The bowed path from S to E: points i = 0..count-1 at t = i / count.
  static void BowedPath(sg::Vector3 S, sg::Vector3 E, float width, float height, std::vector<sg::Vector3>& out);
  // The boss name index for a kill count: the count itself, wrapped past the last name.
  static int BossNameIndex(int killCount, int names);

  bool gameOver() const { return gameOver_; }
  bool stopRockets() const { return stopRockets_; }
  float rocketSpeed() const { return rocketSpeed_; }
  float width() const { return width_; }
  float height() const { return height_; }
  bool isRight() const { return isRight_; }
  int pRocketCount() const { return pRocketCount_; }
  bool entered() const { return entered_; }
  // The missile fired last, or null.
  partrocket* lastMissile() const { return lastFired_.get(); }

 private:
  void ShootMissile(partrocket& m, sg::GameObject& rocket, sg::Transform& model);
  void Trajectory(sg::Vector3 S, sg::Vector3 E);
  partrocket* NextMissile();
  void EndSwarmOnRow();
  void RowExhausted();
  void Brake();
  void SetMissiles(float speed, float scale);
  void ScaleBlastPool(float scale);
  int RocketModel() const;
  int RocketModels() const;
  IngameUI* Ui() const;

  int pRocketCount_ = 0;
  float height_ = 0, width_ = 0;
  bool isRight_ = false;
  bool gameOver_ = false;
  bool stopRockets_ = false;
  float rocketSpeed_ = 0;
  bool entered_ = false;
  bool warnedColors_ = false;
  sg::Ref<partrocket> lastFired_;
};

}  // namespace game
