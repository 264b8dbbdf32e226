/*
 * Carries one level from its saved state to the load of the next scene. Awake reads the counters
 * and flags from the prefs, Start reports the mission, and StartGame hands control to the session.
 * Win or Fail then latches isEnd_, so the first outcome stands, and shows its card after a delay;
 * from there NextLevel, SkipNextLevel, ReplayLevel or ReloadLevel leads to LoadNextLevel. movedOn_
 * keeps the counters from advancing twice, and replaying_ makes the load repeat the played scene.
 * Changes to coins, counters and flags are written to the prefs as they happen, because the next
 * scene's Awake starts from there.
 */
#include "session/level_interface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/coin_flight.h"
#include "economy/shop_payouts.h"
#include "finale/end_sequence.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "services/analytics_reporter.h"
#include "services/settings_panel.h"
#include "session/class_wide.h"
#include "session/level_session.h"
#include "session/level_cycle.h"
#include "session/cycle_progress_bar.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"
#include "session/scene_calls.h"

namespace game {

// New leaves the switch by break and shares the last return, which also gives "new" for a value
// outside the enum.
const char* ToString(MissionStartType t) {
  switch (t) {
    case MissionStartType::Retry: return "retry";
    case MissionStartType::Replay: return "replay";
    case MissionStartType::New: break;
  }
  return "new";
}

// The registered names are plain strings: renaming a C++ member does not change them, and a lookup
// by name goes on needing the old string. The range of stars matches the 0 to 3 that StarsFor
// returns.
void LevelInterface::Reflect(sg::TypeBuilder<LevelInterface>& r) {
  r.Field("levelNumber", &LevelInterface::levelNumber).Min(0);
  r.Field("cash", &LevelInterface::cash);
  r.Field("isLevelWon", &LevelInterface::isLevelWon);
  r.Field("isLevelFailed", &LevelInterface::isLevelFailed);
  r.Field("defendLevelNumber", &LevelInterface::defendLevelNumber).Min(0);
  r.Field("stars", &LevelInterface::stars).Range(0, 3);
  r.Field("skipAds", &LevelInterface::skipAds);
  r.Field("gameplayPanel", &LevelInterface::gameplayPanel);
  r.Field("winPanel", &LevelInterface::winPanel);
  r.Field("failPanel", &LevelInterface::failPanel);
  r.Field("loadingPanel", &LevelInterface::loadingPanel);
  r.Field("commonPanel", &LevelInterface::commonPanel);
  r.Field("menuPanel", &LevelInterface::menuPanel);
  r.Field("missileWarning", &LevelInterface::missileWarning);
  r.Field("shopButton", &LevelInterface::shopButton);
  r.Field("settingsPanel", &LevelInterface::settingsPanel);
  r.Field("baseDefendPanel", &LevelInterface::baseDefendPanel);
  r.Field("bossFightPanel", &LevelInterface::bossFightPanel);
  r.Field("bossRewardPanel", &LevelInterface::bossRewardPanel);
  r.Field("menuLevelDisplay", &LevelInterface::menuLevelDisplay);
  r.Field("popEffect", &LevelInterface::popEffect);
  r.Field("tutorial", &LevelInterface::tutorial);
  r.Field("startCamera", &LevelInterface::startCamera);
  r.Field("canvas", &LevelInterface::canvas);
  r.Field("levelText", &LevelInterface::levelText);
  r.Field("cashText", &LevelInterface::cashText);
  r.Field("cashAnimator", &LevelInterface::cashAnimator);
  r.Field("starSlider", &LevelInterface::starSlider);
  r.Field("levelFill", &LevelInterface::levelFill);
  r.Field("starAnimators", &LevelInterface::starAnimators);
  r.Field("starEffects", &LevelInterface::starEffects);
  r.Field("rocketModelNames", &LevelInterface::rocketModelNames);
  r.Field("doubleGunButton", &LevelInterface::doubleGunButton);
  r.Field("doubleGunTimerFill", &LevelInterface::doubleGunTimerFill);
  r.Field("doubleGunTimerText", &LevelInterface::doubleGunTimerText);
  r.Field("doubleGunTimer", &LevelInterface::doubleGunTimer).Range(0, 600);
  r.Field("airStrikePanel", &LevelInterface::airStrikePanel);
  r.Field("airStrikeAnimator", &LevelInterface::airStrikeAnimator);
  r.Field("jackpotBossNumber", &LevelInterface::jackpotBossNumber);
  r.Field("jackpotBossName", &LevelInterface::jackpotBossName);
  r.Field("bossChestReward", &LevelInterface::bossChestReward).Min(0);
  r.Field("bossChestCoins", &LevelInterface::bossChestCoins).Min(1);
  r.Field("session", &LevelInterface::session);
  r.Field("swarm", &LevelInterface::swarm);
  r.Field("courseBuilder", &LevelInterface::courseBuilder);
  r.Field("progressBar", &LevelInterface::progressBar);
  r.Field("airWaves", &LevelInterface::airWaves);
  r.Field("defendLevel", &LevelInterface::defendLevel);
  r.Field("gunShop", &LevelInterface::gunShop);
  r.Field("economy", &LevelInterface::economy);
  r.Field("endSequence", &LevelInterface::endSequence);
  r.Field("settings", &LevelInterface::settings);
  r.Field("analytics", &LevelInterface::analytics);

  r.Method("AddCash", &LevelInterface::AddCash);
  r.Method("ReduceCash", &LevelInterface::ReduceCash);
  r.Method("Win", &LevelInterface::Win);
  r.Method("Fail", &LevelInterface::Fail);
  r.Method("UpdateStars", &LevelInterface::UpdateStars);
  r.Method("JackpotBossReward", &LevelInterface::JackpotBossReward);
  r.Method("StartGame", &LevelInterface::StartGame);
  r.Method("NextLevel", &LevelInterface::NextLevel);
  r.Method("ReplayLevel", &LevelInterface::ReplayLevel);
  r.Method("AdSkipButton", &LevelInterface::AdSkipButton);
  r.Method("AdReplayButton", &LevelInterface::AdReplayButton);
  r.Method("AdDefendSkipButton", &LevelInterface::AdDefendSkipButton);
  r.Method("AdDefendPlayButton", &LevelInterface::AdDefendPlayButton);
  r.Method("DefendPlayButton", &LevelInterface::DefendPlayButton);
  r.Method("CallAirStrike", &LevelInterface::CallAirStrike);
  r.Method("SkipNextLevel", &LevelInterface::SkipNextLevel);
  r.Method("ReloadLevel", &LevelInterface::ReloadLevel);
  r.Method("PlayDefendLevel", &LevelInterface::PlayDefendLevel);
  r.Method("LoadNextLevel", &LevelInterface::LoadNextLevel);
  r.Method("AbandonLevel", &LevelInterface::AbandonLevel);
  r.Method("GoToShop", &LevelInterface::GoToShop);
  r.Method("ShowMissileWarning", &LevelInterface::ShowMissileWarning);
  r.Method("ShowAirStrike", &LevelInterface::ShowAirStrike);
  r.Method("ActivateDoubleGun", &LevelInterface::ActivateDoubleGun);
}

LevelInterface::ClassWideFlags& LevelInterface::flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

namespace {

// An empty link is skipped, so a level scene can leave out the panels it has no use for.
void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Lifecycle ---------------------------------------------------------------------------------------

void LevelInterface::Awake() {
  // The first interface to wake takes Instance; a later one does not replace it while it is still
  // there.
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  // A damaged store must not show "Level 0" or a negative counter.
  levelNumber = keys::ReadCount(prefs, keys::levelNoPref);
  // A negative saved balance is read as 0; the store keeps the old value until AddCash or
  // ReduceCash next saves.
  cash = prefs.GetIntClamped(keys::cashPref.name, keys::cashPref.def, 0, std::numeric_limits<int>::max());
  savedWin_ = prefs.GetInt(keys::levelwinEventPref.name, keys::levelwinEventPref.def);
  savedFail_ = prefs.GetInt(keys::levelfailEventPref.name, keys::levelfailEventPref.def);
  isLevelWon = savedWin_ == 1;
  // Copied now because ShowWin turns isLevelWon on later, and whether the level had been won
  // before would be lost.
  levelWonBefore_ = isLevelWon;
  isLevelFailed = savedFail_ == 1;
  defendLevelNumber = keys::ReadCount(prefs, keys::defendLevelNoPref);
  ShowCash();
  // A level begins at normal speed and at the player's volume, whatever the old scene left
  // behind: a slow motion whose restoring step died with it, or an ad's mute.
  world().time().timeScale = 1;
  // A saved sound value of 1 means muted and gives volume 0; other values give full volume.
  if (auto* audio = world().TryGet<sg::Audio>())
    audio->SetVolume(prefs.GetInt(keys::sound.name, keys::sound.def) == 1 ? 0.0f : 1.0f);
}

void LevelInterface::Start() {
  analytics = AnalyticsReporter::Instance;
  // Levels count from 0 in the store and from 1 on screen: a saved 4 reads "Level 5".
  if (levelText) levelText->text = "Level " + std::to_string(levelNumber + 1);
  if (endSequence) {
    // Copied before MissionStarted, since the mission events send these copies. Without an end
    // sequence the two fields keep the values they had.
    jackpotBossNumber = endSequence->bossKills;
    jackpotBossName = endSequence->currentBossName;
  }
  if (analytics) analytics->MissionStarted(levelNumber + 1, ToString(startType()), jackpotBossNumber, jackpotBossName);
  if (settings) {
    settings->ApplySoundSwitch();
    settings->ApplyHapticSwitch();
  }
  // levelNumber counts from 0, so the button first shows at 3, on the level displayed as 4.
  if (levelNumber > kShopButtonLevel && !isDefendLevel()) Show(shopButton, true);
  // The flag was set by GoToShop and outlives the scene. The shop is found by component name and
  // called by method name, so a scene without one passes over this.
  if (flags(world()).openUnlockShop)
    if (sg::Component* shop = FindComponentNamed(world(), "PlaneShop")) shop->CallMethod("OpenUnlockShop");
}

void LevelInterface::Update() {
  // Development shortcut, kept in every build: N wins the level.
  if (auto* input = world().TryGet<sg::Input>(); input && input->GetKeyDown(sg::KeyCode::N)) Win(0);
  // Only the number is counted down here; the fill tween made in ActivateDoubleGun ends the offer
  // and clears the flag. The cast drops the fraction, so 3.9 shows as 3.
  if (doubleGunTimerRunning_) {
    doubleGunTimer -= world().time().deltaTime;
    if (doubleGunTimerText) doubleGunTimerText->text = std::to_string(static_cast<int>(doubleGunTimer));
  }
}

// Level kinds -------------------------------------------------------------------------------------

bool LevelInterface::isRocketRun() const { return session && session->isRocketRun; }
// As for the rocket run, an interface without a session answers false, and the steps meant for one
// level kind are then skipped.
bool LevelInterface::isPlaneLevel() const { return session && session->isPlaneLevel; }
bool LevelInterface::isBaseLevel() const { return session && session->isBaseLevel; }
bool LevelInterface::isDefendLevel() const { return session && session->isDefendLevel; }

// The win flag is tested first, so a level that was failed, later won and now played again counts
// as a replay. The answer changes when the flags do, which is why ShowWin and ReportFailed ask for
// it before they set them.
MissionStartType LevelInterface::startType() const {
  if (isLevelWon) return MissionStartType::Replay;
  if (isLevelFailed) return MissionStartType::Retry;
  return MissionStartType::New;
}

// Coins -------------------------------------------------------------------------------------------

void LevelInterface::ShowCash() {
  if (cashText) cashText->text = std::to_string(shownCash());
}

// Changes only what is shown, never cash itself. With a balance of 600 of which 100 has just been
// credited, holding back 100 shows 500, and four releases of 25 then count it up to 600. A
// negative amount holds back nothing.
void LevelInterface::HoldBackShownCash(int amount) {
  heldBack_ += std::max(amount, 0);
  ShowCash();
}

void LevelInterface::ReleaseShownCash(int amount) {
  // The release is capped at what is still held back, so heldBack_ does not go below zero and the
  // counter cannot pass the balance. Releasing 50 with 30 held back releases 30.
  heldBack_ -= std::clamp(amount, 0, heldBack_);
  ShowCash();
  if (cashAnimator && amount > 0) cashAnimator->SetTrigger("shake");
}

void LevelInterface::AddCash(float val) {
  // Truncated towards zero, and kept inside the integer balance.
  double sum = static_cast<double>(cash) + std::trunc(static_cast<double>(val));
  // The sum is made in double, where adding to an int balance cannot overflow, and is limited
  // before the cast, since casting a value outside the range of int is undefined. A balance of
  // 2147483000 plus 1000 stays at 2147483647.
  sum = std::fmax(std::numeric_limits<int>::min(), std::fmin(std::numeric_limits<int>::max(), sum));
  cash = static_cast<int>(sum);
  world().prefs().SetInt(keys::cashPref.name, cash);
  ShowCash();
  if (cashAnimator) cashAnimator->SetTrigger("shake");
}

// The caller must have made sure that the balance covers val; no check is made here.
void LevelInterface::ReduceCash(int val) {
  cash -= val;
  world().prefs().SetInt(keys::cashPref.name, cash);
  ShowCash();
}

void LevelInterface::SavePrefs(const std::string& name, int val) { world().prefs().SetInt(name, val); }

// Stars -------------------------------------------------------------------------------------------

int LevelInterface::StarsFor(float power, float winPower) {
  // Written as a negated test so that a NaN target is turned away together with zero and negative
  // ones, before the division.
  if (!(winPower > 0)) return 0;
  // The share of the target in percent, with each threshold included: 45 of 60 is 75 and earns two
  // stars, 20 of 60 is about 33 and earns one, and exactly the target earns three.
  float x = power / winPower * 100;
  if (x >= kThreeStars) return 3;
  if (x >= kTwoStars) return 2;
  if (x >= kOneStar) return 1;
  return 0;
}

void LevelInterface::UpdateStars() {
  // The interface's own link is preferred and the session's is the fallback. With neither, the
  // power counts as 0 and no star is earned.
  SwarmController* swarm = this->swarm ? this->swarm.get() : (session ? session->swarm.get() : nullptr);
  float p = swarm ? static_cast<float>(swarm->gainedPower) : 0;
  float w = session ? session->winPower : 0;
  sg::Tweens& tw = sg::Tweens::Of(world());
  // The slider moves to the raw power, while the fill below takes the power's share of the target.
  if (sg::Slider* s = starSlider.get())
    tw.To<float>(*s, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, p, kSliderSeconds);
  if (sg::Image* f = levelFill.get()) {
    // A power of exactly 1 empties the bar at once instead of sliding it. Other powers slide it to
    // their share, such as 45 of 60 to 0.75, or to 0 when there is no target.
    if (p == 1) {
      f->SetFillAmount(0);
    } else {
      float to = w > 0 ? p / w : 0;
      tw.To<float>(*f, [f] { return f->fillAmount(); }, [f](float v) { f->SetFillAmount(v); }, to, kSliderSeconds);
    }
  }
  if (!(w > 0)) sg::log::Warn("{}: the level has no power target; no stars", gameObject().path());
  // Set at once, while the bars are still sliding, because the session's CheckWin and AirStrikeWin
  // read stars to choose between a win and a fail. This must therefore have run with the final
  // power before either of them is called.
  stars = StarsFor(p, w);
  // All stars go dark first, so that a lower power also takes stars away. The first ones are then
  // lit again, no further than the list reaches.
  for (auto& a : starAnimators)
    if (a) a->SetBool("on", false);
  for (int i = 0; i < stars && i < static_cast<int>(starAnimators.size()); ++i)
    if (starAnimators[i]) starAnimators[i]->SetBool("on", true);
}

// Outcome -----------------------------------------------------------------------------------------

void LevelInterface::Win(float delay) {
  if (isEnd_) return;
  // Latched when the win is called and not when its card shows, so that a Fail or an AbandonLevel
  // arriving during the delay is ignored.
  isEnd_ = true;
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play("cash");
  world().After(delay, [this] { ShowWin(); }, this);
}

void LevelInterface::ShowWin() {
  // The win card's own saves (the map level its panel raises as it wakes, the win flag) go
  // together.
  sg::Prefs::Transaction saving(world().prefs());
  // Must come before isLevelWon is set below, or a first win would be reported as a replay.
  if (!isDefendLevel() && analytics) analytics->MissionCompleted(levelNumber + 1, ToString(startType()), jackpotBossNumber, jackpotBossName);
  Show(winPanel, true);
  savedWin_ = 1;
  isLevelWon = true;
  world().prefs().SetInt(keys::levelwinEventPref.name, 1);
  // The star show belongs to rocket runs. A plane level puts its gun away instead, through the
  // session's link, which GrantDoubleGun may have pointed at the double gun.
  if (isRocketRun()) StartCoroutine(StarShow());
  else if (isPlaneLevel() && session) Show(session->gun, false);
  Show(commonPanel, false);
  Show(popEffect, true);
  ClassWideFlags& f = flags(world());
  // levelNumber is still that of the level just won, as AdvanceLevel raises it only when the
  // player moves on. The class-wide flag outlives the scene, so replaying this level does not
  // prompt again.
  if (levelNumber == kRateUsLevel && !f.rateUsShown) {
    if (settings) settings->ShowRateUsPopUpAfterLevel();
    f.rateUsShown = true;
  }
  ++Stats(world()).levelsWon;
}

// With 2 stars and 3 effects, the third effect plays at 0.2 seconds and is paused 0.2 seconds
// later, while the first two start at about 0.3 and 0.4 seconds and run for a second each.
sg::Sequence LevelInterface::StarShow() {
  co_await sg::Wait(0.2f);
  int n = static_cast<int>(starEffects.size());
  // Unearned stars flash briefly and stay dim.
  for (int i = stars; i < n; ++i) {
    if (!starEffects[i]) continue;
    starEffects[i]->Play();
    // The callback keeps its own reference and tests it, because the effect may be destroyed
    // before the pause is due.
    sg::Ref<sg::ParticleSystem> s = starEffects[i];
    world().After(0.2f, [s] { if (s) s->Pause(); }, this);
  }
  for (int i = 0; i < stars && i < n; ++i) {
    co_await sg::Wait(0.1f);
    if (!starEffects[i]) continue;
    // An earned star's effect object is switched on as it plays, so the panel shows exactly
    // the stars the level earned.
    starEffects[i]->gameObject().SetActive(true);
    starEffects[i]->Play();
    sg::Ref<sg::ParticleSystem> s = starEffects[i];
    world().After(1.0f, [s] { if (s) s->Pause(); }, this);
  }
}

void LevelInterface::Fail(float delay) {
  if (isEnd_) return;
  isEnd_ = true;
  world().After(delay, [this] { ShowFail(); }, this);
}

void LevelInterface::ReportFailed() {
  if (isDefendLevel()) return;
  // Read before the fail flag is raised: the first failure is sent as "new", and the attempts
  // after it as "retry".
  MissionStartType type = startType();
  // A retry has the flag already, and on a replay the win flag would outrank it, so only a new
  // level needs it saved.
  if (type == MissionStartType::New) {
    isLevelFailed = true;
    savedFail_ = 1;
    world().prefs().SetInt(keys::levelfailEventPref.name, 1);
  }
  if (analytics) analytics->MissionFailed(levelNumber + 1, ToString(type), jackpotBossNumber, jackpotBossName);
}

void LevelInterface::ShowFail() {
  ReportFailed();
  Show(failPanel, true);
  ++Stats(world()).levelsFailed;
}

void LevelInterface::AbandonLevel() {
  // isEnd_ is already on during the delay of a Win or Fail, so a level whose card is still to come
  // is not reported a second time.
  if (isEnd_ || movedOn_) return;
  isEnd_ = true;
  // Also bars NextLevel and SkipNextLevel, so a level left this way can no longer advance the
  // counters or pay its reward.
  movedOn_ = true;
  ReportFailed();
  ++Stats(world()).levelsAbandoned;
}

// Start -------------------------------------------------------------------------------------------

void LevelInterface::StartGame() {
  if (session) session->StartLevel();
  if (isRocketRun()) {
    Show(startCamera, false);
    // The main camera is looked up only after the session has switched cameras and the start
    // camera is off, so that the canvas gets the one in use during the run.
    if (canvas) canvas->worldCamera = sg::Camera::main(world());
    StartCoroutine(SwipeHint());
    Show(menuLevelDisplay, false);
    if (SwarmController* swarm = this->swarm ? this->swarm.get() : (session ? session->swarm.get() : nullptr)) swarm->ReadUpgrades();
  }
  if (menuPanel) world().Destroy(menuPanel.get());
  if (isPlaneLevel() || isBaseLevel()) ActivateDoubleGun();
}

sg::Sequence LevelInterface::SwipeHint() {
  co_await sg::Wait(0.5f);
  Show(tutorial, true);
  co_await sg::Wait(3);
  Show(tutorial, false);
}

// Moving on ---------------------------------------------------------------------------------------

void LevelInterface::ClearLevelFlags() {
  sg::Prefs::Transaction saving(world().prefs());
  // The members, their saved copies and the prefs are cleared together, so that startType gives
  // New both here and after the next load.
  isLevelFailed = false;
  savedFail_ = 0;
  savedWin_ = 0;
  world().prefs().SetInt(keys::levelfailEventPref.name, 0);
  world().prefs().SetInt(keys::levelwinEventPref.name, 0);
  isLevelWon = false;
}

// Steps shared by the next-level and skip actions: forget this level's win and fail, count
// it, and let the level kind save how far the player has come.
void LevelInterface::AdvanceLevel() {
  ClearLevelFlags();
  // From here on levelNumber names the coming level, which the ad test in NextLevel counts on.
  ++levelNumber;
  world().prefs().SetInt(keys::levelNoPref.name, levelNumber);
  // A plane level has no branch here; NextLevel raises its counter itself.
  if (isRocketRun()) {
    if (CourseBuilder* course = courseBuilder ? courseBuilder.get() : (session ? session->courseBuilder.get() : nullptr)) course->SaveProgress();
  } else if (isBaseLevel() && session) {
    CallOn(session->baseLevel, "AdvanceLoop");
  }
}

void LevelInterface::NextLevel() {
  if (movedOn_) return;
  movedOn_ = true;
  // Every counter of moving on and the reward are saved together, or the cycle, the course
  // and the level number fall out of step for good.
  sg::Prefs::Transaction saving(world().prefs());
  AdvanceLevel();
  Show(loadingPanel, true);
  // Has to come before LoadNextLevel, which picks the scene from the bar's currentStep.
  if (progressBar) progressBar->AdvanceCycle();
  CallOn(economy, "PayLevelReward");
  if (isPlaneLevel()) {
    sg::Prefs& prefs = world().prefs();
    sg::Component* waves = ComponentNamed(airWaves.get(), "AirWaveManager");
    // The wave manager's own number is preferred; the saved one stands in when the component is
    // missing or its field is not an integer. The raised number goes to both places so that they
    // agree: 4 becomes 5 in the prefs and in the manager.
    sg::Json n = ReadField(waves, "planeLevelNumber");
    int planeLevels = n.is_number_integer() ? n.get<int>() : prefs.GetInt(keys::planelevelNoPref.name, keys::planelevelNoPref.def);
    prefs.SetInt(keys::planelevelNoPref.name, planeLevels + 1);
    WriteField(waves, "planeLevelNumber", planeLevels + 1);
  }
  // Without the ad component there is no continue step to wait for.
  AdManager* ads = AdManager::Instance.get();
  // levelNumber has already been raised, so winning level number 2 gives 3 and is the first win to
  // ask for an interstitial. In that case this method does not load the scene itself.
  if (levelNumber < kFirstAdLevel || skipAds || !ads) LoadNextLevel();
  else ads->ShowInterstitial("Level Win", false);
}

// Moves the level number and the cycle on as NextLevel does, but pays no reward, shows no
// interstitial and leaves the plane level counter alone.
void LevelInterface::SkipNextLevel() {
  if (movedOn_) return;
  movedOn_ = true;
  sg::Prefs::Transaction saving(world().prefs());  // as NextLevel
  AdvanceLevel();
  if (progressBar) progressBar->AdvanceCycle();
  Show(loadingPanel, true);
  LoadNextLevel();
}

// A rewarded ad for the placement; grant runs only when the reward was earned and this
// interface is still there. Without the ad wrapper nothing is requested.
void LevelInterface::RequestReward(const std::string& placement, std::function<void(LevelInterface&)> grant) {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  sg::Ref<LevelInterface> self(this);
  ads->ShowRewarded(placement, [self, grant = std::move(grant)](bool ok) {
    if (ok && self) grant(*self);
  });
}

void LevelInterface::AdSkipButton() {
  RequestReward("level Fail _ Skip", [](LevelInterface& ui) { ui.SkipNextLevel(); });
}

void LevelInterface::ReplayLevel() {
  // Set before the ad is asked for, so that LoadNextLevel repeats the played scene whether it is
  // called here or after the ad. Unlike NextLevel, the number tested below is that of the level
  // just played.
  replaying_ = true;
  Show(loadingPanel, true);
  AdManager* ads = AdManager::Instance.get();
  if (levelNumber < kFirstAdLevel || !ads) LoadNextLevel();
  else ads->ShowInterstitial("Level fail", false);
}

void LevelInterface::AdReplayButton() {
  RequestReward("level Win_Retry", [](LevelInterface& ui) { ui.ReloadLevel(true); });
}

void LevelInterface::AdDefendSkipButton() {
  RequestReward("level Fail _ Skip", [](LevelInterface& ui) { ui.ReloadLevel(true); });
}

void LevelInterface::ReloadLevel(bool yes) {
  // An argument of false changes nothing.
  if (!yes) return;
  replaying_ = true;
  Show(loadingPanel, true);
  ++defendLevelNumber;
  // Saved before the load, because the new scene's Awake reads the number back from the prefs: 4
  // is stored as 5 and the reloaded scene starts with 5.
  world().prefs().SetInt(keys::defendLevelNoPref.name, defendLevelNumber);
  LoadNextLevel();
}

void LevelInterface::AdDefendPlayButton() {
  RequestReward("Base Defend Level", [](LevelInterface& ui) { ui.PlayDefendLevel(); });
}

void LevelInterface::PlayDefendLevel() { StartDefendLevel(true); }

void LevelInterface::DefendPlayButton() {
  // canStart comes on with the start of the level, so a second tap does not repeat the steps of
  // StartGame, such as lengthening the double-gun timer.
  if (isEnd_ || (session && session->canStart)) return;
  StartDefendLevel(false);
}

void LevelInterface::StartDefendLevel(bool isRv) {
  // The shared start comes first: it sets the session going and destroys the menu panel before the
  // defend level's own objects are switched.
  StartGame();
  Show(defendLevel, true);
  Show(baseDefendPanel, false);
  // Only the level the ad paid for earns its gun.
  if (isRv) WriteField(ComponentNamed(gunShop.get(), "GunShop"), "isAdLevel", true);
  // The panel belongs to the defend level manager and is reached through its field name; an empty
  // link is passed over.
  if (sg::GameObject* menu = ReadLink(ComponentNamed(defendLevel.get(), "DefendLevelManager"), "adMenuPanel")) menu->SetActive(false);
}

void LevelInterface::LoadNextLevel() {
  // A replay plays the scene that was played: a level reached from the Modes panel is not
  // the cycle's scene.
  const int played = world().scenes().activeIndex();
  // A replay in scene 2 loads scene 2 again, even when the cycle stands at a step that would give
  // scene 1. Without a valid active index it falls through to the cycle.
  if (replaying_ && played >= 0) {
    world().scenes().LoadSceneAsync(played);
    return;
  }
  // Steps 0 to 3 give the rocket-run scene and step 4 the base scene. Without a bar the saved
  // position is used, clamped to the same range.
  int index = cycle::SceneFor(progressBar ? progressBar->currentStep : cycle::SavedPosition(world().prefs()));
  world().scenes().LoadSceneAsync(index);
}

// Smaller duties ----------------------------------------------------------------------------------

void LevelInterface::GoToShop(int no) {
  ClassWideFlags& f = flags(world());
  // Stored one higher than the argument, so 0 becomes 1. Nothing opens at this point: Start of the
  // next level scene finds the flag and calls the shop.
  f.unlockShopPlane = no + 1;
  f.openUnlockShop = true;
}

void LevelInterface::ShowMissileWarning(bool on) { Show(missileWarning, on); }

void LevelInterface::ShowAirStrike() { Show(airStrikePanel, true); }

void LevelInterface::CallAirStrike(float delay) {
  // The callback keeps its own reference, since the panel may be gone when the delay is over.
  sg::Ref<sg::GameObject> panel = airStrikePanel;
  world().After(delay, [panel] { if (panel) panel->SetActive(true); }, this);
}

void LevelInterface::ActivateDoubleGun() {
  Show(doubleGunButton, true);
  sg::Tweens& tw = sg::Tweens::Of(world());
  const sg::Color red(1, 0, 0, 1);
  if (sg::Image* img = doubleGunTimerFill.get()) {
    // The tweens take their length from doubleGunTimer before the last line of this method raises
    // it.
    tw.To<sg::Color>(*img, [img] { return img->color; }, [img](sg::Color c) { img->color = c; }, red, doubleGunTimer)
        .SetEase(sg::Ease::Linear);
    sg::Ref<LevelInterface> self(this);
    // This tween decides when the offer ends: on completion it hides the button and stops the
    // countdown in Update. It holds a reference to the interface, which may have gone with its
    // scene by then.
    tw.To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, 0.0f, doubleGunTimer)
        .SetEase(sg::Ease::Linear)
        .OnComplete([self] {
          if (!self) return;
          Show(self->doubleGunButton, false);
          self->doubleGunTimerRunning_ = false;
        });
  }
  if (sg::Text* t = doubleGunTimerText.get())
    tw.To<sg::Color>(*t, [t] { return t->color; }, [t](sg::Color c) { t->color = c; }, red, doubleGunTimer)
        .SetEase(sg::Ease::Linear);
  doubleGunTimerRunning_ = true;
  // One second more than the tweens run, to suit the truncated text: with 4 seconds the number
  // starts just under 5, reads "4", and has come down to about 1 when the offer closes, so the
  // player does not see a 0.
  doubleGunTimer += 1;
}

// The chest of a killed jackpot boss: 2000 coins flown to the counter.
void LevelInterface::JackpotBossReward() { StartCoroutine(JackpotSequence()); }

sg::Sequence LevelInterface::JackpotSequence() {
  co_await sg::Wait(2);
  if (session) {
    Show(session->chest, true);
    if (session->smoke) session->smoke->Play();
  }
  co_await sg::Wait(1.6f);
  Show(bossRewardPanel, true);
  const int reward = bossChestReward;
  // Reported before the credit, with the reward added by hand: a balance of 300 and a reward of
  // 2000 gives 2300. After AddCash the same sum would count the reward twice.
  if (analytics) analytics->MoneyTransaction(false, reward, cash + reward, "Boss Kill Reward", "NO SHOP");
  // Credited as the panel shows it; the shop's coin flight from the screen centre only shows
  // the coins arriving.
  AddCash(static_cast<float>(reward));
  if (PayoutFlight payout = ScenePayoutFlight(world())) {
    // Sets how many coins fly, not what they are worth; the worth is passed to Fly as the reward.
    // A scene without a payout flight skips the show, and the coins are credited all the same.
    payout.flight->coinCount = bossChestCoins;
    const sg::Screen& screen = sg::Screen::Of(world());
    payout.flight->Fly(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2), 0,
                                           sg::Ref<sg::Transform>(payout.counter), static_cast<float>(reward), false);
  }
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play("cash");
  co_await sg::Wait(1.5f);
  if (session) Show(session->chest, false);
  co_await sg::Wait(1.5f);
  Show(bossRewardPanel, false);
}

SG_REGISTER_COMPONENT(LevelInterface)

}  // namespace game
