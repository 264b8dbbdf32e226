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

class LevelInterface;
class LevelSession;
class GunShop;
class EconomyManager;

class BonusLevelManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusLevelManager>& r);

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
  float levelSeconds = 15;
  sg::Color clockWarningColor = sg::Color(1, 0.6f, 0, 1);
  sg::Ref<sg::Text> clockLabel;
  sg::Ref<sg::Image> clockFiller;
  sg::Ref<sg::Animator> clockAnimator;  // on the clock's own object
  bool isClockRunning = false;
  bool isOver = false;
  bool isWon = false;

  // Kills.
  int killTarget = 20;
  sg::Ref<sg::Text> killText;
  sg::Ref<sg::Text> moneyText;
  sg::Ref<sg::Text> hudKillText;

  // Combo label.
  int combo = 0;
  int comboColor = 0;
  std::vector<sg::Color> comboColors;
  sg::Ref<sg::Text> comboText;
  sg::Ref<sg::Animator> comboAnimator;
  sg::Ref<sg::Transform> comboLabel;
  sg::Ref<sg::Camera> mainCamera;

  // Vehicles.
  std::vector<sg::Ref<BonusVehicle>> boats;
  std::vector<sg::Ref<BonusVehicle>> trucks;
  bool isBoat = true;
  sg::Vector3 vehicleSpawnPoint;

  // The plane.
  sg::Ref<sg::Transform> planeTransform;
  sg::Ref<sg::Transform> planeFollower;
  sg::Ref<BonusPlane> plane;

  // Background.
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<std::shared_ptr<sg::Material>> waterMaterials;
  sg::Ref<sg::MeshRenderer> waterSurface;
  std::vector<sg::Color> fogColors;
  sg::Ref<sg::Transform> scenery;  // child 0 road scenery, child 1 water scenery

  // End.
  sg::Ref<sg::GameObject> timeUpPanel;
  sg::Ref<sg::Image> timeUpHeartFiller;
  std::vector<sg::Ref<sg::GameObject>> hiddenPanels;
  sg::Ref<sg::GameObject> bonusPanel;
  sg::Ref<sg::GameObject> startCamera;
  sg::Ref<sg::GameObject> chest;
  sg::Ref<sg::ParticleSystem> chestSmoke;
  sg::Ref<sg::Transform> sunLight;
  sg::Ref<sg::GameObject> indicator;
  sg::Ref<sg::GameObject> rewardSmoke;
  sg::Ref<sg::GameObject> unlockPanel;
  sg::Ref<sg::Text> rewardNameText;
  sg::Ref<sg::Transform> rewardContainer;
  sg::Ref<sg::Text> hudRocketNameText;
  sg::Ref<sg::Text> hudGunNameText;
  std::vector<std::string> gunNames;
  sg::Ref<sg::GameObject> moveTutorial;

  // Links.
  sg::Ref<LevelInterface> interface;
  sg::Ref<LevelSession> session;
  sg::Ref<GunShop> gunShop;
  sg::Ref<BonusScoreMeter> scoreMeter;
  // The scene's economy: the money the HUD counts is the level reward it pays on moving on.
  sg::Ref<EconomyManager> economy;

  int rewardGun = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The scene's start control: switches the manager on, which begins the level.
  void BeginLevel();
  void AddKill(sg::Vector3 position);
  void RecycleVehicle(BonusVehicle& vehicle);
  void ShowBlastCombo(int kills, sg::Vector3 position);
  void ClearCombo();
  void EndLevel(bool timeUp);
  void EndAfterTimeUp();
  void WatchAdForExtraTime();
  void GrantExtraTime(bool isSuccess);
  void WatchAdForRewards();
  void GrantMeterRewards(bool isSuccess);
  void ShowRewards();
  void MoveToNextLevel();

  int Kills() const { return kills_; }
  // The money the HUD shows for this many kills; the win pays it as the level reward.
  int MoneyFor(int kills) const;
  int Background() const { return background_; }
  int BonusLevelsPlayed() const { return bonusLevelsPlayed_; }
  bool IsRandomBackground() const { return isRandomBackground_; }
  float SecondsLeft() const { return secondsLeft_; }
  float HalfTime() const { return halfTime_; }
  float EndTime() const { return endTime_; }
  // The gun shop's gun counter, or the saved key when the scene has no gun shop.
  int GunRewardCounter() const;
  // Whether the gun shop still has guns to unlock (a scene without a shop offers its gun).
  bool HasGunLeft() const;
  // "0 : 09" for 9.3 s left, "0 : 12" for 12.7 s.
  static std::string ClockText(float secondsLeft);
  // The combo's colour index for a combo count (unchanged for a negative count).
  static int ComboColorIndex(int combo, int current);

 private:
  void SetBackground();
  void SetSkyAndFog();
  void TickClock();
  void TimeUp();
  void HidePanels(bool hide);
  void Show(const sg::Ref<sg::GameObject>& go, bool on);
  void StopHeartDrain();
  // A rewarded ad for the placement; grant gets whether the reward was earned.
  void RequestReward(const std::string& placement, void (BonusLevelManager::*grant)(bool));
  sg::Sequence StartSequence();
  sg::Sequence VehicleChain();
  sg::Sequence ChestSequence(bool timeUp);
  void PlaceAtFront(BonusVehicle& vehicle, int minGap, int maxGap);
  void SaveCounter();
  LevelSession* Session();
  GunShop* FindGunShop() const;

  int kills_ = 0;
  int levelReward_ = 0;  // the economy's reward for this level, read when the level begins
  float secondsLeft_ = 15;
  float halfTime_ = 7.5f;
  float endTime_ = 3.75f;
  int background_ = 0;
  int bonusLevelsPlayed_ = 0;
  bool isRandomBackground_ = false;
  bool clockAnimOn_ = false;
  bool claimed_ = false;
  bool winShown_ = false;
  bool counterSaved_ = false;
  sg::TweenHandle heartDrain_;
};

}  // namespace game
