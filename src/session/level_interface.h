// The interface of every level scene and the owner of the level's outcome: it shows the level
// number and the coin balance, starts the level, keeps a rocket run's stars up to date, shows
// the win or fail panel with its stars, reports mission start, completion and failure, and
// moves on (next level, replay, or a skip granted by a rewarded ad). All coins pass through
// AddCash and ReduceCash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"

namespace sg {
class Canvas;
class Image;
class Slider;
class Text;
}  // namespace sg

namespace game {

class EndSequence;
class LevelSession;
class CycleProgressBar;
class SwarmController;
class CourseBuilder;
class AnalyticsReporter;
class SettingsPanel;

// How a level is entered, as the mission events report it.
enum class MissionStartType { New, Retry, Replay };
const char* ToString(MissionStartType t);  // "new", "retry", "replay"

class LevelInterface : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<LevelInterface>& r);
  static inline sg::Ref<LevelInterface> Instance;

  // Class-wide values that outlive the scene (kept by the world, see class_wide.h).
  struct ClassWideFlags {
    bool openUnlockShop = false;   // open the unlock shop when the next level scene begins
    bool rateUsShown = false;  // the rate-us prompt has been shown in this run
    // The plane the unlock shop shows, for the shop to pick up when it opens.
    int unlockShopPlane = 0;
  };
  static ClassWideFlags& flags(sg::World& world);

  // Saved values, read on creation.
  int levelNumber = 0;
  int cash = 0;
  bool isLevelWon = false;
  bool isLevelFailed = false;
  int defendLevelNumber = 0;

  // Outcome.
  int stars = 0;
  bool skipAds = false;

  // Panels and widgets.
  sg::Ref<sg::GameObject> gameplayPanel;
  sg::Ref<sg::GameObject> winPanel;
  sg::Ref<sg::GameObject> failPanel;
  sg::Ref<sg::GameObject> loadingPanel;
  sg::Ref<sg::GameObject> commonPanel;
  sg::Ref<sg::GameObject> menuPanel;
  sg::Ref<sg::GameObject> missileWarning;
  sg::Ref<sg::GameObject> shopButton;
  sg::Ref<sg::GameObject> settingsPanel;
  sg::Ref<sg::GameObject> baseDefendPanel;
  sg::Ref<sg::GameObject> bossFightPanel;
  sg::Ref<sg::GameObject> bossRewardPanel;
  sg::Ref<sg::GameObject> menuLevelDisplay;
  sg::Ref<sg::GameObject> popEffect;
  sg::Ref<sg::GameObject> tutorial;
  sg::Ref<sg::GameObject> startCamera;
  sg::Ref<sg::Canvas> canvas;
  sg::Ref<sg::Text> levelText;
  sg::Ref<sg::Text> cashText;
  sg::Ref<sg::Animator> cashAnimator;
  sg::Ref<sg::Slider> starSlider;
  sg::Ref<sg::Image> levelFill;
  std::vector<sg::Ref<sg::Animator>> starAnimators;
  std::vector<sg::Ref<sg::ParticleSystem>> starEffects;
  std::vector<std::string> rocketModelNames;

  // Double-gun offer.
  sg::Ref<sg::GameObject> doubleGunButton;
  sg::Ref<sg::Image> doubleGunTimerFill;
  sg::Ref<sg::Text> doubleGunTimerText;
  float doubleGunTimer = 4;

  // Air strike.
  sg::Ref<sg::GameObject> airStrikePanel;
  sg::Ref<sg::Animator> airStrikeAnimator;

  // The jackpot boss sent with the mission events.
  int jackpotBossNumber = -1;
  std::string jackpotBossName = "NONE";
  // The chest of a killed jackpot boss: its coins and the coins of its flight (scene data).
  int bossChestReward = 0;
  int bossChestCoins = 1;

  // Links. Managers of later parts are objects reached by their operation names.
  sg::Ref<LevelSession> session;
  sg::Ref<SwarmController> swarm;
  sg::Ref<CourseBuilder> courseBuilder;
  sg::Ref<CycleProgressBar> progressBar;
  sg::Ref<sg::GameObject> airWaves;   // enemy air waves
  sg::Ref<sg::GameObject> defendLevel;   // defend level manager
  sg::Ref<sg::GameObject> gunShop;  // gun shop
  sg::Ref<sg::GameObject> economy;   // upgrade economy
  sg::Ref<EndSequence> endSequence;
  sg::Ref<SettingsPanel> settings;
  sg::Ref<AnalyticsReporter> analytics;     // taken from its instance when the level begins

  // Tuning of the outcome display.
  static constexpr float kSliderSeconds = 0.3f;
  static constexpr float kThreeStars = 100, kTwoStars = 70, kOneStar = 30;
  static constexpr int kRateUsLevel = 12;    // the thirteenth level
  static constexpr int kFirstAdLevel = 3;    // interstitials from this level number on
  static constexpr int kShopButtonLevel = 2;  // the shop button shows above this level number

  void Awake() override;
  void Start() override;
  void Update() override;

  // Coins.
  void AddCash(float val);
  void ReduceCash(int val);
  // A coin flight shows coins already credited arriving: the counter holds them back until
  // each coin lands, so it counts up to the balance as they do.
  void HoldBackShownCash(int amount);
  void ReleaseShownCash(int amount);
  int shownCash() const { return cash - heldBack_; }

  // Outcome.
  void Win(float delay);
  void Fail(float delay);
  void UpdateStars();
  // The stars for a run power against the level's power target.
  static int StarsFor(float power, float winPower);
  void JackpotBossReward();

  // Buttons.
  void StartGame();
  void NextLevel();
  void ReplayLevel();
  void AdSkipButton();
  void AdReplayButton();
  void AdDefendSkipButton();
  void AdDefendPlayButton();
  // The defend level's way on without an ad: played without the gun the ad would earn.
  void DefendPlayButton();
  void CallAirStrike(float delay);

  // Moving on and other operations.
  void SkipNextLevel();
  void ReloadLevel(bool yes);
  void PlayDefendLevel();
  // Loads the next level scene; after a replay or a reload, the scene that was played.
  void LoadNextLevel();
  // The level is left for another one before it ended (the Modes panel): it is reported as
  // failed, so that each mission started ends once.
  void AbandonLevel();
  void GoToShop(int no);
  void ShowMissileWarning(bool on);
  void ShowAirStrike();
  void ActivateDoubleGun();
  void SavePrefs(const std::string& name, int val);

  MissionStartType startType() const;
  // The level had been won before this scene loaded (a replay); isLevelWon also turns on
  // when this scene's win panel shows.
  bool levelWonBefore() const { return levelWonBefore_; }
  bool isEnd() const { return isEnd_; }
  bool isDefendLevel() const;

 private:
  void ShowCash();
  void ShowWin();
  void ShowFail();
  void ReportFailed();
  void StartDefendLevel(bool isRv);
  void ClearLevelFlags();
  void AdvanceLevel();
  void RequestReward(const std::string& placement, std::function<void(LevelInterface&)> grant);
  sg::Sequence SwipeHint();
  sg::Sequence StarShow();
  sg::Sequence JackpotSequence();
  bool isRocketRun() const;
  bool isPlaneLevel() const;
  bool isBaseLevel() const;

  int savedWin_ = 0;
  int savedFail_ = 0;
  bool isEnd_ = false;
  bool doubleGunTimerRunning_ = false;
  bool levelWonBefore_ = false;
  bool movedOn_ = false;  // the level was left forwards: a second tap must not pay or advance again
  bool replaying_ = false;  // the next load is this scene again
  int heldBack_ = 0;        // credited coins still flying to the counter
};

}  // namespace game
