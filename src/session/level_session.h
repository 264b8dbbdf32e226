// The level session: one per level scene. It knows the scene's level kind, runs that
// kind's start sequence when the player starts, turns a rocket run's stars into a win or a
// fail (handed to the interface, which shows it), owns the global slow motion and the camera
// shakes, switches the scene's cameras, sets sky and fog, and swaps in the double gun.
//
// Managers of level kinds built elsewhere (plane, air waves, base, defend, turret) are linked as
// objects and called by the operation names they register; see scene_calls.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/camera_rig.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/sequence.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"

namespace game {

class LevelInterface;

class LevelSession : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<LevelSession>& r);
  static inline sg::Ref<LevelSession> Instance;

  // Level kind (the scene sets the flag of its kind).
  bool isRocketRun = false;
  bool isPlaneLevel = false;
  bool isBaseLevel = false;
  bool isDefendLevel = false;

  // The scene's other managers; only those of its level kind need to be there.
  sg::Ref<SwarmController> swarm;
  sg::Ref<CourseBuilder> courseBuilder;
  sg::Ref<sg::GameObject> playerPlane;  // player plane
  sg::Ref<LevelInterface> interface;
  sg::Ref<sg::GameObject> airWaves;  // enemy air waves
  sg::Ref<sg::GameObject> baseLevel;  // base level manager
  sg::Ref<sg::GameObject> defendLevel;  // defend level manager
  sg::Ref<sg::GameObject> turret;  // gun turret

  // Cameras, sky and light.
  std::vector<sg::Ref<sg::GameObject>> cameras;  // virtual camera objects, one live at a time
  int cameraCount = 0;
  sg::Ref<sg::CameraBrain> cameraBrain;
  sg::Ref<sg::ImpulseSource> shakeSource;
  sg::Ref<sg::ImpulseSource> bulletShakeSource;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColors;     // one per sky
  std::vector<sg::Color> endFogColors;  // by the course's background number
  sg::Ref<sg::Light> sunLight;
  sg::Ref<sg::Transform> endLightRotation;

  // Objects switched by the start sequences and wins.
  sg::Ref<sg::GameObject> enemyWarning;
  sg::Ref<sg::GameObject> gameplayPanel;
  sg::Ref<sg::Animator> planeAnimator;
  sg::Ref<sg::GameObject> tutorial;
  sg::Ref<sg::GameObject> gun;
  sg::Ref<sg::GameObject> doubleGun;
  sg::Ref<sg::GameObject> chest;
  sg::Ref<sg::ParticleSystem> smoke;
  sg::Ref<sg::GameObject> epicSkinUnlockPanel;
  sg::Ref<sg::GameObject> bossCamera;

  // Session values read and written by other parts of the game.
  bool canStart = false;
  bool checkedWin = false;
  bool isSlowMotion = false;
  bool isDoubleGun = false;
  bool pauseBombSound = false;
  int rocketModel = 0;
  float winPower = 0;
  float passPower = 0;
  float currentRocketCount = 0;
  int baseLevelNumber = 0;

  // Timings of the sequences (seconds of scaled time).
  static constexpr float kFailDelay = 2;
  static constexpr float kSlowScale = 0.2f, kSlowWait = 0.2f;
  static constexpr float kEaseScale = 0.6f, kEaseWait = 0.3f;
  static constexpr float kStartBlend = 0.3f;
  static constexpr float kEndFogStart = 500, kEndFogEnd = 650;

  void Awake() override;
  void Start() override;

  void StartLevel();
  void StartRocketRun();
  void StartBaseLevel();
  void StartPlaneLevel();
  void StartDefendLevel();

  void CheckWin(float delay, bool skipSlowMotion);
  void RocketRunWin(float delay, bool skipSlowMotion);
  void AirStrikeWin();
  void BaseWin(float delay);
  void RocketSkinWin(float delay);
  void DefendWin();

  void StartSlowMotion();
  void BlastSlowMotion();
  void Shake(sg::Vector3 pos);
  void DefendShake(sg::Vector3 pos);
  void BulletShake(sg::Vector3 pos);

  void SwitchCamera();
  void SetSky(int background);
  void SetEndSky();
  void SetLight();
  void GrantDoubleGun();
  void SavePrefs(const std::string& name, int val);

  bool isDone() const { return isDone_; }

 private:
  sg::Sequence PlaneStart();
  sg::Sequence BaseStart();
  sg::Sequence DefendStart();
  sg::Sequence WinSlowMotion(float delay);
  sg::Sequence SlowMotion();
  void SetBlend(float seconds);
  // The linked interface, else the scene's.
  LevelInterface* LinkedInterface() const;
  void SetActive(const sg::Ref<sg::GameObject>& go, bool on);

  bool isDone_ = false;
};

}  // namespace game
