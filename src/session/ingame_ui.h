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

class endPart;
class gamemanager;
class levelprogress;
class newrocketContrlr;
class ringmanager;
class pluginScript;
class Settingspanel;

// How a level is entered, as the mission events report it.
enum class MissionStartType { New, Retry, Replay };
const char* ToString(MissionStartType t);  // "new", "retry", "replay"

class IngameUI : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<IngameUI>& r);
  static inline sg::Ref<IngameUI> Instance;

  // Class-wide values that outlive the scene (kept by the world, see class_wide.h).
  struct ClassWideFlags {
    bool openShop = false;   // open the unlock shop when the next level scene begins
    bool settingOn = false;  // the rate-us prompt has been shown in this run
    // The plane the unlock shop shows, for the shop to pick up when it opens.
    int openUnlockNo = 0;
  };
  static ClassWideFlags& flags(sg::World& world);

  // Saved values, read on creation.
  int levelNoPref = 0;
  int cashPref = 0;
  bool isLevelWin = false;
  bool isLevelFail = false;
  int defendLevelNoPref = 0;

  // Outcome.
  int starVal = 0;
  bool skipAds = false;

  // Panels and widgets.
  sg::Ref<sg::GameObject> gameplayPanel;
  sg::Ref<sg::GameObject> winPanel;
  sg::Ref<sg::GameObject> failPanel;
  sg::Ref<sg::GameObject> loadingPanel;
  sg::Ref<sg::GameObject> commonPanel;
  sg::Ref<sg::GameObject> menuPanel;
  sg::Ref<sg::GameObject> RocketPanel;
  sg::Ref<sg::GameObject> shopButton;
  sg::Ref<sg::GameObject> settingsPanel;
  sg::Ref<sg::GameObject> baseDefendPanel;
  sg::Ref<sg::GameObject> BossFightPanel;
  sg::Ref<sg::GameObject> bossRewardPanel;
  sg::Ref<sg::GameObject> MenuLevelDisplayObj;
  sg::Ref<sg::GameObject> popEffect;
  sg::Ref<sg::GameObject> TutorialObj;
  sg::Ref<sg::GameObject> startCam;
  sg::Ref<sg::Canvas> cS;
  sg::Ref<sg::Text> LevelText;
  sg::Ref<sg::Text> cashText;
  sg::Ref<sg::Animator> cashUIObj;
  sg::Ref<sg::Slider> starSlider;
  sg::Ref<sg::Image> LevelFiller;
  std::vector<sg::Ref<sg::Animator>> StarAnim;
  std::vector<sg::Ref<sg::ParticleSystem>> star;
  std::vector<std::string> rocketName;

  // Double-gun offer.
  sg::Ref<sg::GameObject> DoubleGunButton;
  sg::Ref<sg::Image> doubleSlider;
  sg::Ref<sg::Text> doubleGunTimerText;
  float doubleGunTimer = 4;

  // Air strike.
  sg::Ref<sg::GameObject> airStrikePanel;
  sg::Ref<sg::Animator> airSTrikeAnim;

  // The jackpot boss sent with the mission events.
  int jackPotBossNo = -1;
  std::string jackPotBossName = "NONE";
  // The chest of a killed jackpot boss: its coins and the coins of its flight (scene data).
  int bossChestReward = 0;
  int bossChestCoins = 1;

  // Links. Managers of later parts are objects reached by their operation names.
  sg::Ref<gamemanager> gM;
  sg::Ref<newrocketContrlr> rC;
  sg::Ref<ringmanager> rM;
  sg::Ref<levelprogress> lP;
  sg::Ref<sg::GameObject> aM;   // enemy air waves
  sg::Ref<sg::GameObject> dM;   // defend level manager
  sg::Ref<sg::GameObject> gSm;  // gun shop
  sg::Ref<sg::GameObject> eM;   // upgrade economy
  sg::Ref<endPart> eP;
  sg::Ref<Settingspanel> sP;
  sg::Ref<pluginScript> pS;     // taken from its instance when the level begins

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
  int shownCash() const { return cashPref - heldBack_; }

  // Outcome.
  void Win(float Delay);
  void Fail(float Delay);
  void SetSliderValue();
  // The stars for a run power against the level's power target.
  static int StarsFor(float power, float winPower);
  void JackpotBossReward();

  // Buttons.
  void StartGame();
  void NextLevel();
  void ReplayLevel();
  void RvSkipButton();
  void RvReplayButton();
  void RvDefendSkipButton();
  void RvDefendPlayButton();
  // The defend level's way on without an ad: played without the gun the ad would earn.
  void DefendPlayButton();
  void CallAirStrike(float delay);

  // Moving on and other operations.
  void SkipNextLevel();
  void ReloadLevel(bool yes);
  void PlayDefendLevel();
  // Loads the next level scene; after a replay or a reload, the scene that was played.
  void LoadNewLevel();
  // The level is left for another one before it ended (the Modes panel): it is reported as
  // failed, so that each mission started ends once.
  void AbandonLevel();
  void GotoShop(int no);
  void Rocket(bool On);
  void ShowAirStrike();
  void ActivateDoubleGun();
  void SavePrefs(const std::string& name, int val);

  MissionStartType startType() const;
  // The level had been won before this scene loaded (a replay); isLevelWin also turns on
  // when this scene's win panel shows.
  bool levelWonBefore() const { return levelWonBefore_; }
  bool isEnd() const { return isEnd_; }
  bool isDefendLevel() const;

 private:
  void ShowCash();
  void WinMethod();
  void FailMethod();
  void ReportFailed();
  void StartDefendLevel(bool isRv);
  void ClearLevelFlags();
  void AdvanceLevel();
  void RequestReward(const std::string& placement, std::function<void(IngameUI&)> grant);
  sg::Sequence SwipeHint();
  sg::Sequence StarShow();
  sg::Sequence JackpotSequence();
  bool isRocketRun() const;
  bool isPlaneLevel() const;
  bool isBaseLevel() const;

  int levelwinEventPref = 0;
  int levelfailEventPref = 0;
  bool isEnd_ = false;
  bool startDoubleTimer = false;
  bool levelWonBefore_ = false;
  bool movedOn_ = false;  // the level was left forwards: a second tap must not pay or advance again
  bool replaying_ = false;  // the next load is this scene again
  int heldBack_ = 0;        // credited coins still flying to the counter
};

}  // namespace game
