// The level session manager: one per level scene. It knows the scene's level kind, runs that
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

class IngameUI;

class gamemanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<gamemanager>& r);
  static inline sg::Ref<gamemanager> Instance;

  // Level kind (the scene sets the flag of its kind).
  bool isRocketGame = false;
  bool isplaneLevel = false;
  bool isBaseLevel = false;
  bool isDefendgame = false;

  // The scene's other managers; only those of its level kind need to be there.
  sg::Ref<newrocketContrlr> rC;
  sg::Ref<ringmanager> rM;
  sg::Ref<sg::GameObject> pC;  // player plane
  sg::Ref<IngameUI> UI;
  sg::Ref<sg::GameObject> aM;  // enemy air waves
  sg::Ref<sg::GameObject> bM;  // base manager
  sg::Ref<sg::GameObject> dF;  // defend level manager
  sg::Ref<sg::GameObject> sC;  // gun turret

  // Cameras, sky and light.
  std::vector<sg::Ref<sg::GameObject>> cameras;  // virtual camera objects, one live at a time
  int cameraCount = 0;
  sg::Ref<sg::CameraBrain> cB;
  sg::Ref<sg::ImpulseSource> cI;
  sg::Ref<sg::ImpulseSource> bulletcI;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColor;     // one per sky
  std::vector<sg::Color> fogEndColor;  // by the course's background number
  sg::Ref<sg::Light> DirectionLight;
  sg::Ref<sg::Transform> finalLightRot;

  // Objects switched by the start sequences and wins.
  sg::Ref<sg::GameObject> EnemyWarningObj;
  sg::Ref<sg::GameObject> gameplayPanel;
  sg::Ref<sg::Animator> planeAnim;
  sg::Ref<sg::GameObject> tutorialObj;
  sg::Ref<sg::GameObject> gunObj;
  sg::Ref<sg::GameObject> doubleGunObj;
  sg::Ref<sg::GameObject> ChestObj;
  sg::Ref<sg::ParticleSystem> smokePart;
  sg::Ref<sg::GameObject> EpicSkinUnlockPanel;
  sg::Ref<sg::GameObject> bossCam;

  // Session values read and written by other parts of the game.
  bool canStart = false;
  bool checkedWin = false;
  bool isSlowMO = false;
  bool isDoubleGun = false;
  bool pauseBombSound = false;
  int rocketNoPref = 0;
  float WinPowerNo = 0;
  float passPowerNo = 0;
  float currentRocketCount = 0;
  int baseLevelNo = 0;

  // Timings of the sequences (seconds of scaled time).
  static constexpr float kFailDelay = 2;
  static constexpr float kSlowScale = 0.2f, kSlowWait = 0.2f;
  static constexpr float kEaseScale = 0.6f, kEaseWait = 0.3f;
  static constexpr float kStartBlend = 0.3f;
  static constexpr float kEndFogStart = 500, kEndFogEnd = 650;

  void Awake() override;
  void Start() override;

  void GameStart();
  void StartRocketGame();
  void StartBaseGame();
  void StartPlaneGame();
  void StartDefendGame();

  void CheckWin(float delay, bool isSlowMOOff);
  void RocketWin(float delay, bool isSlowMOOff);
  void AirstrikeWin();
  void BaseWin(float delay);
  void RocketSKinWin(float delay);
  void DefendWin();

  void StartSlowMO();
  void BlastSlowMo();
  void Shake(sg::Vector3 pos);
  void DefendShake(sg::Vector3 pos);
  void BulletShake(sg::Vector3 pos);

  void ChangeCam();
  void SetSky(int bgno);
  void SetEndSky();
  void SetLight();
  void RvDoubleGun();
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
  IngameUI* Ui() const;
  void SetActive(const sg::Ref<sg::GameObject>& go, bool on);

  bool isDone_ = false;
};

}  // namespace game
