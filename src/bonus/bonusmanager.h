// The bonus level: a short timed level in which the player's plane fires rockets at a chain of
// boats or trucks. The manager runs the clock (with the extra-time offer when it runs out),
// counts kills into the score meter, shows the combo label, keeps the vehicle chain going,
// picks the background, and ends in the chest sequence with the meter's rewards.
//
// It is created active, reads its saved counter, sets up the background and switches itself
// off; the scene's start control switches it on again (BeginLevel), which begins the level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bonus/fwd.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"

namespace game {

class IngameUI;
class gamemanager;
class gunshopmanager;
class EconomyManager;

class bonusmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<bonusmanager>& r);

  // Backgrounds: 0 and 2 are water, 1 the road with its near fog.
  static constexpr int kBackgrounds = 3;
  static constexpr int kRoadBackground = 1;
  // From this saved count on (the third bonus level) the background is random.
  static constexpr int kRandomFrom = 2;
  static constexpr float kRoadFogStart = 50, kRoadFogEnd = 90;
  static constexpr int kFirstLevelKills = 20;
  static constexpr int kMoneyPerKill = 100;
  static constexpr float kExtraTime = 30;
  static constexpr float kHeartDelay = 0.5f, kHeartSeconds = 6;
  static constexpr float kComboSeconds = 3;
  static constexpr float kVehicleGap = 0.5f;
  static constexpr float kChestSlowScale = 0.2f;
  static constexpr float kEndSlowSpeed = 5, kEndFastSpeed = 30;
  static constexpr float kClaimSeconds = 2;

  // Clock.
  float TotalTimer = 15;
  sg::Color halfColor = sg::Color(1, 0.6f, 0, 1);
  sg::Ref<sg::Text> timerText;
  sg::Ref<sg::Image> timerFiller;
  sg::Ref<sg::Animator> timerAnim;  // on the clock's own object
  bool startTimer = false;
  bool gameOver = false;
  bool gamewin = false;

  // Kills.
  int winCount = 20;
  sg::Ref<sg::Text> killTextShow;
  sg::Ref<sg::Text> moneyTextShow;
  sg::Ref<sg::Text> killTextUI;

  // Combo label.
  int comboNo = 0;
  int bonusColorNo = 0;
  std::vector<sg::Color> bonusColors;
  sg::Ref<sg::Text> CombocountText;
  sg::Ref<sg::Animator> CombocountAnim;
  sg::Ref<sg::Transform> ComboTextParent;
  sg::Ref<sg::Camera> MainCam;

  // Vehicles.
  std::vector<sg::Ref<VehiclesMove>> Boats;
  std::vector<sg::Ref<VehiclesMove>> Trucks;
  bool isBoat = true;
  sg::Vector3 spawnPos;

  // The plane.
  sg::Ref<sg::Transform> planeObj;
  sg::Ref<sg::Transform> planeFollower;
  sg::Ref<BonusFIght> bF;

  // Background.
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<std::shared_ptr<sg::Material>> water;
  sg::Ref<sg::MeshRenderer> waterMat;
  std::vector<sg::Color> fogColor;
  sg::Ref<sg::Transform> mountain;  // child 0 road scenery, child 1 water scenery

  // End.
  sg::Ref<sg::GameObject> TimeUpPanel;
  sg::Ref<sg::Image> timeUpHeartFiller;
  std::vector<sg::Ref<sg::GameObject>> TurnOffPanels;
  sg::Ref<sg::GameObject> BonusParentPanel;
  sg::Ref<sg::GameObject> startCam;
  sg::Ref<sg::GameObject> ChestObj;
  sg::Ref<sg::ParticleSystem> smokePart;
  sg::Ref<sg::Transform> directionLight;
  sg::Ref<sg::GameObject> indicatorObj;
  sg::Ref<sg::GameObject> RewardsmokePart;
  sg::Ref<sg::GameObject> UnlockPanel;
  sg::Ref<sg::Text> rewardNameText;
  sg::Ref<sg::Transform> rewardContainer;
  sg::Ref<sg::Text> UIRocketNameText;
  sg::Ref<sg::Text> UIGunNameText;
  std::vector<std::string> gunNames;
  sg::Ref<sg::GameObject> moveTutObj;

  // Links.
  sg::Ref<IngameUI> UI;
  sg::Ref<gamemanager> gM;
  sg::Ref<gunshopmanager> gsM;
  sg::Ref<BonusScoreMeter> bonusMeter;
  // The scene's economy: the money the HUD counts is the level reward it pays on moving on.
  sg::Ref<EconomyManager> eM;

  int rewardGunNo = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The scene's start control: switches the manager on, which begins the level.
  void BeginLevel();
  void AddKillCount(sg::Vector3 Pos);
  void SpawnVehicles(VehiclesMove& vm);
  void ShowBonusBlastKill(int addNo, sg::Vector3 Pos);
  void DisaBleCombo();
  void CallWin(bool istimeUp);
  void TimeUpWin();
  void RvExtraTime();
  void RewardTime(bool isSuccess);
  void RvCollectReward();
  void GrantColllectedRewards(bool isSuccess);
  void SetBonusReward();
  void MoveNextLevel();

  int killedNo() const { return killedNo_; }
  // The money the HUD shows for this many kills; the win pays it as the level reward.
  int MoneyFor(int kills) const;
  int bgNo() const { return bgNo_; }
  int bonusLevelprefNo() const { return bonusLevelprefNo_; }
  bool israndom() const { return israndom_; }
  float matchTimer() const { return matchTimer_; }
  float halfTime() const { return halfTime_; }
  float endTime() const { return endTime_; }
  // The gun shop's gun counter, or the saved key when the scene has no gun shop.
  int gunSHopNoPref() const;
  // Whether the gun shop still has guns to unlock (a scene without a shop offers its gun).
  bool HasGunLeft() const;
  // "0 : 09" for 9.3 s left, "0 : 12" for 12.7 s.
  static std::string ClockText(float secondsLeft);
  // The combo's colour index for a combo count (unchanged for a negative count).
  static int ComboColor(int combo, int current);

 private:
  void SetBackground();
  void SetSkyAndFog();
  void TickClock();
  void TimeUp();
  void HidePanels(bool hide);
  void Show(const sg::Ref<sg::GameObject>& go, bool on);
  void StopHeartDrain();
  // A rewarded ad for the placement; grant gets whether the reward was earned.
  void RequestReward(const std::string& placement, void (bonusmanager::*grant)(bool));
  sg::Sequence StartSequence();
  sg::Sequence VehicleChain();
  sg::Sequence ChestSequence(bool istimeUp);
  void PlaceAtFront(VehiclesMove& vm, int minGap, int maxGap);
  void SaveCounter();
  gamemanager* Session();
  gunshopmanager* GunShop() const;

  int killedNo_ = 0;
  int levelReward_ = 0;  // the economy's reward for this level, read when the level begins
  float matchTimer_ = 15;
  float halfTime_ = 7.5f;
  float endTime_ = 3.75f;
  int bgNo_ = 0;
  int bonusLevelprefNo_ = 0;
  bool israndom_ = false;
  bool clockAnimOn_ = false;
  bool claimed_ = false;
  bool winShown_ = false;
  bool counterSaved_ = false;
  sg::TweenHandle heartDrain_;
};

}  // namespace game
