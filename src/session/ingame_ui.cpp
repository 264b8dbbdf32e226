/*
 * Takes a level scene from its menu through play to a win or fail panel, then on to another scene.
 * Awake loads the saved counters, Start reports the mission, and StartGame hands over to the
 * scene's gamemanager. Win and Fail share one end flag, so the first outcome stands, and the ways
 * forward share a second flag, so a level is counted once. Progress and coins are written to the
 * preferences as they change, because the next scene builds a new interface from them. Objects are
 * linked per scene and many may be absent, so most steps test their link first.
 */
#include "session/ingame_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/particle_control_script.h"
#include "economy/shop_payouts.h"
#include "finale/end_part.h"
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
#include "rocketrun/newrocket_contrlr.h"
#include "rocketrun/ringmanager.h"
#include "services/admanager.h"
#include "services/audio_manager.h"
#include "services/plugin_script.h"
#include "services/settingspanel.h"
#include "session/class_wide.h"
#include "session/gamemanager.h"
#include "session/level_cycle.h"
#include "session/levelprogress.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"
#include "session/scene_calls.h"

namespace game {

// The switch has no default, so a compiler that checks enum switches can point here when a start
// type is added. New breaks out to the last return, which also ends the function for a value
// outside the enum.
const char* ToString(MissionStartType t) {
  switch (t) {
    case MissionStartType::Retry: return "retry";
    case MissionStartType::Replay: return "replay";
    case MissionStartType::New: break;
  }
  return "new";
}

// The quoted names are how members are reached by name, so renaming a C++ member must leave its
// string unchanged.
void IngameUI::Reflect(sg::TypeBuilder<IngameUI>& r) {
  r.Field("levelNoPref", &IngameUI::levelNoPref).Min(0);
  r.Field("cashPref", &IngameUI::cashPref);
  r.Field("isLevelWin", &IngameUI::isLevelWin);
  r.Field("isLevelFail", &IngameUI::isLevelFail);
  r.Field("defendLevelNoPref", &IngameUI::defendLevelNoPref).Min(0);
  r.Field("starVal", &IngameUI::starVal).Range(0, 3);
  r.Field("skipAds", &IngameUI::skipAds);
  r.Field("gameplayPanel", &IngameUI::gameplayPanel);
  r.Field("winPanel", &IngameUI::winPanel);
  r.Field("failPanel", &IngameUI::failPanel);
  r.Field("loadingPanel", &IngameUI::loadingPanel);
  r.Field("commonPanel", &IngameUI::commonPanel);
  r.Field("menuPanel", &IngameUI::menuPanel);
  r.Field("RocketPanel", &IngameUI::RocketPanel);
  r.Field("shopButton", &IngameUI::shopButton);
  r.Field("settingsPanel", &IngameUI::settingsPanel);
  r.Field("baseDefendPanel", &IngameUI::baseDefendPanel);
  r.Field("BossFightPanel", &IngameUI::BossFightPanel);
  r.Field("bossRewardPanel", &IngameUI::bossRewardPanel);
  r.Field("MenuLevelDisplayObj", &IngameUI::MenuLevelDisplayObj);
  r.Field("popEffect", &IngameUI::popEffect);
  r.Field("TutorialObj", &IngameUI::TutorialObj);
  r.Field("startCam", &IngameUI::startCam);
  r.Field("cS", &IngameUI::cS);
  r.Field("LevelText", &IngameUI::LevelText);
  r.Field("cashText", &IngameUI::cashText);
  r.Field("cashUIObj", &IngameUI::cashUIObj);
  r.Field("starSlider", &IngameUI::starSlider);
  r.Field("LevelFiller", &IngameUI::LevelFiller);
  r.Field("StarAnim", &IngameUI::StarAnim);
  r.Field("star", &IngameUI::star);
  r.Field("rocketName", &IngameUI::rocketName);
  r.Field("DoubleGunButton", &IngameUI::DoubleGunButton);
  r.Field("doubleSlider", &IngameUI::doubleSlider);
  r.Field("doubleGunTimerText", &IngameUI::doubleGunTimerText);
  r.Field("doubleGunTimer", &IngameUI::doubleGunTimer).Range(0, 600);
  r.Field("airStrikePanel", &IngameUI::airStrikePanel);
  r.Field("airSTrikeAnim", &IngameUI::airSTrikeAnim);
  r.Field("jackPotBossNo", &IngameUI::jackPotBossNo);
  r.Field("jackPotBossName", &IngameUI::jackPotBossName);
  r.Field("bossChestReward", &IngameUI::bossChestReward).Min(0);
  r.Field("bossChestCoins", &IngameUI::bossChestCoins).Min(1);
  r.Field("gM", &IngameUI::gM);
  r.Field("rC", &IngameUI::rC);
  r.Field("rM", &IngameUI::rM);
  r.Field("lP", &IngameUI::lP);
  r.Field("aM", &IngameUI::aM);
  r.Field("dM", &IngameUI::dM);
  r.Field("gSm", &IngameUI::gSm);
  r.Field("eM", &IngameUI::eM);
  r.Field("eP", &IngameUI::eP);
  r.Field("sP", &IngameUI::sP);
  r.Field("pS", &IngameUI::pS);

  r.Method("AddCash", &IngameUI::AddCash);
  r.Method("ReduceCash", &IngameUI::ReduceCash);
  r.Method("Win", &IngameUI::Win);
  r.Method("Fail", &IngameUI::Fail);
  r.Method("SetSliderValue", &IngameUI::SetSliderValue);
  r.Method("JackpotBossReward", &IngameUI::JackpotBossReward);
  r.Method("StartGame", &IngameUI::StartGame);
  r.Method("NextLevel", &IngameUI::NextLevel);
  r.Method("ReplayLevel", &IngameUI::ReplayLevel);
  r.Method("RvSkipButton", &IngameUI::RvSkipButton);
  r.Method("RvReplayButton", &IngameUI::RvReplayButton);
  r.Method("RvDefendSkipButton", &IngameUI::RvDefendSkipButton);
  r.Method("RvDefendPlayButton", &IngameUI::RvDefendPlayButton);
  r.Method("DefendPlayButton", &IngameUI::DefendPlayButton);
  r.Method("CallAirStrike", &IngameUI::CallAirStrike);
  r.Method("SkipNextLevel", &IngameUI::SkipNextLevel);
  r.Method("ReloadLevel", &IngameUI::ReloadLevel);
  r.Method("PlayDefendLevel", &IngameUI::PlayDefendLevel);
  r.Method("LoadNewLevel", &IngameUI::LoadNewLevel);
  r.Method("AbandonLevel", &IngameUI::AbandonLevel);
  r.Method("GotoShop", &IngameUI::GotoShop);
  r.Method("Rocket", &IngameUI::Rocket);
  r.Method("ShowAirStrike", &IngameUI::ShowAirStrike);
  r.Method("ActivateDoubleGun", &IngameUI::ActivateDoubleGun);
}

// The flags are stored per world rather than in a static or a member: a member would be lost with
// the scene, and a static would be shared between worlds.
IngameUI::ClassWideFlags& IngameUI::flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

namespace {

// An unlinked object is skipped, so callers can switch panels that only some level kinds have.
void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Lifecycle ---------------------------------------------------------------------------------------

void IngameUI::Awake() {
  // The first interface to wake keeps the slot while it lives; a second one does not replace it.
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  // A damaged store must not show "Level 0" or a negative counter.
  levelNoPref = keys::ReadCount(prefs, keys::levelNoPref);
  cashPref = prefs.GetIntClamped(keys::cashPref.name, keys::cashPref.def, 0, std::numeric_limits<int>::max());
  levelwinEventPref = prefs.GetInt(keys::levelwinEventPref.name, keys::levelwinEventPref.def);
  levelfailEventPref = prefs.GetInt(keys::levelfailEventPref.name, keys::levelfailEventPref.def);
  // Moving on clears both saved flags, so a flag found set here belongs to this same level, from
  // an earlier attempt. That is what startType relies on.
  isLevelWin = levelwinEventPref == 1;
  // Copied now because WinMethod turns isLevelWin on later, after which it no longer tells an
  // earlier win from this one.
  levelWonBefore_ = isLevelWin;
  isLevelFail = levelfailEventPref == 1;
  defendLevelNoPref = keys::ReadCount(prefs, keys::defendLevelNoPref);
  ShowCash();
  // A level begins at normal speed and at the player's volume, whatever the old scene left
  // behind: a slow motion whose restoring step died with it, or an ad's mute.
  world().time().timeScale = 1;
  if (auto* audio = world().TryGet<sg::Audio>())
    audio->SetVolume(prefs.GetInt(keys::sound.name, keys::sound.def) == 1 ? 0.0f : 1.0f);
}

void IngameUI::Start() {
  pS = pluginScript::Instance;
  // Levels are counted from zero and shown from one: a saved 0 reads "Level 1". The mission events
  // add the same one.
  if (LevelText) LevelText->text = "Level " + std::to_string(levelNoPref + 1);
  // The boss values are copied before the first report, since the start, completed and failed
  // events all send these two fields and must name the same boss.
  if (eP) {
    jackPotBossNo = eP->jackpotbossHealthMultiPref;
    jackPotBossName = eP->currentBossName;
  }
  if (pS) pS->MissionStarted(levelNoPref + 1, ToString(startType()), jackPotBossNo, jackPotBossName);
  if (sP) {
    sP->CheckSound();
    sP->CheckHaptic();
  }
  // With the limit at 2, the button first appears at levelNoPref 3, shown to the player as "Level
  // 4".
  if (levelNoPref > kShopButtonLevel && !isDefendLevel()) Show(shopButton, true);
  if (flags(world()).openShop)
    if (sg::Component* shop = FindComponentNamed(world(), "shopmanager")) shop->CallMethod("OpenUnlockShop");
}

void IngameUI::Update() {
  // Development shortcut, kept in every build: N wins the level.
  if (auto* input = world().TryGet<sg::Input>(); input && input->GetKeyDown(sg::KeyCode::N)) Win(0);
  // The text drops the fraction. ActivateDoubleGun has added one second, so a 4 second offer
  // starts at 5 and reads 4, 3, 2, 1 over its four seconds.
  if (startDoubleTimer) {
    doubleGunTimer -= world().time().deltaTime;
    if (doubleGunTimerText) doubleGunTimerText->text = std::to_string(static_cast<int>(doubleGunTimer));
  }
}

// Level kinds -------------------------------------------------------------------------------------

bool IngameUI::isRocketRun() const { return gM && gM->isRocketGame; }
// Without a linked gamemanager each of these level kind tests is false, so the steps tied to one
// kind are left out.
bool IngameUI::isPlaneLevel() const { return gM && gM->isplaneLevel; }
bool IngameUI::isBaseLevel() const { return gM && gM->isBaseLevel; }
bool IngameUI::isDefendLevel() const { return gM && gM->isDefendgame; }

// The win flag is tested first because both can be set: a level failed once and then won on a
// retry keeps its fail flag until the player moves on, and playing it again counts as a replay.
MissionStartType IngameUI::startType() const {
  if (isLevelWin) return MissionStartType::Replay;
  if (isLevelFail) return MissionStartType::Retry;
  return MissionStartType::New;
}

// Coins -------------------------------------------------------------------------------------------

void IngameUI::ShowCash() {
  if (cashText) cashText->text = std::to_string(shownCash());
}

// Call it after the coins are credited. With a balance of 2100 that includes 2000 new coins,
// holding back 2000 shows 100; held back before the credit, the counter would drop below zero.
// Negative amounts count as zero, so heldBack_ never falls here.
void IngameUI::HoldBackShownCash(int amount) {
  heldBack_ += std::max(amount, 0);
  ShowCash();
}

void IngameUI::ReleaseShownCash(int amount) {
  // The clamp keeps heldBack_ at zero or above, so landing coins can't push the counter past the
  // balance. With 2000 held back of 2100, releasing 500 shows 600.
  heldBack_ -= std::clamp(amount, 0, heldBack_);
  ShowCash();
  if (cashUIObj && amount > 0) cashUIObj->SetTrigger("shake");
}

// A balance of 100 plus 49.9 becomes 149. The sum is made in double, which holds every int
// exactly; an int sum could overflow before it was limited, and a float would lose single coins in
// large balances.
void IngameUI::AddCash(float val) {
  // Truncated towards zero, and kept inside the integer balance.
  double sum = static_cast<double>(cashPref) + std::trunc(static_cast<double>(val));
  sum = std::fmax(std::numeric_limits<int>::min(), std::fmin(std::numeric_limits<int>::max(), sum));
  cashPref = static_cast<int>(sum);
  world().prefs().SetInt(keys::cashPref.name, cashPref);
  ShowCash();
  if (cashUIObj) cashUIObj->SetTrigger("shake");
}

// The price is taken as given and saved at once, so the caller checks beforehand that the balance
// covers it.
void IngameUI::ReduceCash(int val) {
  cashPref -= val;
  world().prefs().SetInt(keys::cashPref.name, cashPref);
  ShowCash();
}

void IngameUI::SavePrefs(const std::string& name, int val) { world().prefs().SetInt(name, val); }

// Stars -------------------------------------------------------------------------------------------

int IngameUI::StarsFor(float power, float winPower) {
  // Written as a negation so that a NaN target is refused along with zero and negative ones,
  // before the division.
  if (!(winPower > 0)) return 0;
  // The limits are inclusive percentages of the target. Power 45 against 60 gives 75, which is two
  // stars; 12 against 60 gives 20, which is none; anything at or above the target gives three.
  float x = power / winPower * 100;
  if (x >= kThreeStars) return 3;
  if (x >= kTwoStars) return 2;
  if (x >= kOneStar) return 1;
  return 0;
}

void IngameUI::SetSliderValue() {
  // This interface's own link comes first and the gamemanager's is the fallback. With neither, the
  // power counts as 0 and the display empties.
  newrocketContrlr* swarm = rC ? rC.get() : (gM ? gM->rC.get() : nullptr);
  float p = swarm ? static_cast<float>(swarm->currentPowerNo) : 0;
  float w = gM ? gM->WinPowerNo : 0;
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (sg::Slider* s = starSlider.get())
    tw.To<float>(*s, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, p, kSliderSeconds);
  if (sg::Image* f = LevelFiller.get()) {
    // A power of exactly 1 empties the bar at once instead of easing it to 1 / w.
    if (p == 1) {
      f->SetFillAmount(0);
    } else {
      float to = w > 0 ? p / w : 0;
      tw.To<float>(*f, [f] { return f->fillAmount(); }, [f](float v) { f->SetFillAmount(v); }, to, kSliderSeconds);
    }
  }
  if (!(w > 0)) sg::log::Warn("{}: the level has no power target; no stars", gameObject().path());
  // starVal is set at once, while the bars take 0.3 seconds to catch up. StarShow reads it for the
  // win panel, so it has to be refreshed whenever the power changes.
  starVal = StarsFor(p, w);
  // All stars go off before the earned ones go on, so a star is lost again when the power falls
  // back below its limit.
  for (auto& a : StarAnim)
    if (a) a->SetBool("on", false);
  for (int i = 0; i < starVal && i < static_cast<int>(StarAnim.size()); ++i)
    if (StarAnim[i]) StarAnim[i]->SetBool("on", true);
}

// Outcome -----------------------------------------------------------------------------------------

void IngameUI::Win(float Delay) {
  // The flag is set here and not when the panel appears, so a Fail that arrives during the delay
  // can't add a second outcome.
  if (isEnd_) return;
  isEnd_ = true;
  if (AudioManager* am = AudioManager::instance.get()) am->Play("cash");
  world().After(Delay, [this] { WinMethod(); }, this);
}

void IngameUI::WinMethod() {
  // The win card's own saves (the map level its panel raises as it wakes, the win flag) go
  // together.
  sg::Prefs::Transaction saving(world().prefs());
  // Reported before isLevelWin is set below: startType reads that flag, and a first win would
  // otherwise be sent as "replay".
  if (!isDefendLevel() && pS) pS->MissionCompleted(levelNoPref + 1, ToString(startType()), jackPotBossNo, jackPotBossName);
  Show(winPanel, true);
  levelwinEventPref = 1;
  isLevelWin = true;
  world().prefs().SetInt(keys::levelwinEventPref.name, 1);
  if (isRocketRun()) StartCoroutine(StarShow());
  else if (isPlaneLevel() && gM) Show(gM->gunObj, false);
  Show(commonPanel, false);
  Show(popEffect, true);
  ClassWideFlags& f = flags(world());
  // The flag lives in the world, not the scene, so replaying this level in the same run does not
  // ask again.
  if (levelNoPref == kRateUsLevel && !f.settingOn) {
    if (sP) sP->ShowRateUsPopUpAfterLevel();
    f.settingOn = true;
  }
  ++Stats(world()).levelsWon;
}

// With two stars of three earned, the third flashes at 0.2 seconds, the first plays at 0.3 and the
// second at 0.4. Each effect is paused, not stopped, so it stays frozen on the panel.
sg::Sequence IngameUI::StarShow() {
  co_await sg::Wait(0.2f);
  int n = static_cast<int>(star.size());
  // Unearned stars flash briefly and stay dim.
  for (int i = starVal; i < n; ++i) {
    if (!star[i]) continue;
    star[i]->Play();
    // The delayed step holds its own reference and tests it, as the effect may be gone by the time
    // it runs.
    sg::Ref<sg::ParticleSystem> s = star[i];
    world().After(0.2f, [s] { if (s) s->Pause(); }, this);
  }
  for (int i = 0; i < starVal && i < n; ++i) {
    co_await sg::Wait(0.1f);
    if (!star[i]) continue;
    // An earned star's effect object is switched on as it plays, so the panel shows exactly
    // the stars the level earned.
    star[i]->gameObject().SetActive(true);
    star[i]->Play();
    sg::Ref<sg::ParticleSystem> s = star[i];
    world().After(1.0f, [s] { if (s) s->Pause(); }, this);
  }
}

// Shares the end flag with Win, so it does nothing once either outcome has been called, even if
// that panel is still waiting.
void IngameUI::Fail(float Delay) {
  if (isEnd_) return;
  isEnd_ = true;
  world().After(Delay, [this] { FailMethod(); }, this);
}

void IngameUI::ReportFailed() {
  if (isDefendLevel()) return;
  // The type is taken before the fail flag is set, so a first failure is sent as "new" and only
  // the next attempt as "retry". A failed replay leaves the flag alone, because the level has
  // already been won.
  MissionStartType type = startType();
  if (type == MissionStartType::New) {
    isLevelFail = true;
    levelfailEventPref = 1;
    world().prefs().SetInt(keys::levelfailEventPref.name, 1);
  }
  if (pS) pS->MissionFailed(levelNoPref + 1, ToString(type), jackPotBossNo, jackPotBossName);
}

void IngameUI::FailMethod() {
  ReportFailed();
  Show(failPanel, true);
  ++Stats(world()).levelsFailed;
}

// Sets both flags, so a late Win or Fail shows nothing and the next-level actions no longer count
// this level. It loads no scene; that is left to the caller.
void IngameUI::AbandonLevel() {
  if (isEnd_ || movedOn_) return;
  isEnd_ = true;
  movedOn_ = true;
  ReportFailed();
  ++Stats(world()).levelsAbandoned;
}

// Start -------------------------------------------------------------------------------------------

void IngameUI::StartGame() {
  if (gM) gM->GameStart();
  if (isRocketRun()) {
    Show(startCam, false);
    if (cS) cS->worldCamera = sg::Camera::main(world());
    StartCoroutine(SwipeHint());
    Show(MenuLevelDisplayObj, false);
    if (newrocketContrlr* swarm = rC ? rC.get() : (gM ? gM->rC.get() : nullptr)) swarm->CalculateValues();
  }
  // The menu is destroyed, not hidden, so on a later call the link is empty and this step is
  // skipped.
  if (menuPanel) world().Destroy(menuPanel.get());
  if (isPlaneLevel() || isBaseLevel()) ActivateDoubleGun();
}

// The hint is visible from 0.5 to 3.5 seconds after the start.
sg::Sequence IngameUI::SwipeHint() {
  co_await sg::Wait(0.5f);
  Show(TutorialObj, true);
  co_await sg::Wait(3);
  Show(TutorialObj, false);
}

// Moving on ---------------------------------------------------------------------------------------

void IngameUI::ClearLevelFlags() {
  // Both flags are cleared in one save. They carry no level number, so one left behind would make
  // the next level start as a replay or a retry.
  sg::Prefs::Transaction saving(world().prefs());
  isLevelFail = false;
  levelfailEventPref = 0;
  levelwinEventPref = 0;
  world().prefs().SetInt(keys::levelfailEventPref.name, 0);
  world().prefs().SetInt(keys::levelwinEventPref.name, 0);
  isLevelWin = false;
}

// Steps shared by the next-level and skip actions: forget this level's win and fail, count
// it, and let the level kind save how far the player has come.
void IngameUI::AdvanceLevel() {
  ClearLevelFlags();
  ++levelNoPref;
  world().prefs().SetInt(keys::levelNoPref.name, levelNoPref);
  // Only rocket and base levels save progress here. The plane level's own counter is raised in
  // NextLevel.
  if (isRocketRun()) {
    if (ringmanager* course = rM ? rM.get() : (gM ? gM->rM.get() : nullptr)) course->SaveParts();
  } else if (isBaseLevel() && gM) {
    CallOn(gM->bM, "StartLoopBoss");
  }
}

void IngameUI::NextLevel() {
  if (movedOn_) return;
  movedOn_ = true;
  // Every counter of moving on and the reward are saved together, or the cycle, the course
  // and the level number fall out of step for good.
  sg::Prefs::Transaction saving(world().prefs());
  AdvanceLevel();
  Show(loadingPanel, true);
  if (lP) lP->SaveLevel();
  CallOn(eM, "AddNormalReward");
  if (isPlaneLevel()) {
    sg::Prefs& prefs = world().prefs();
    sg::Component* waves = ComponentNamed(aM.get(), "AIManager");
    sg::Json n = ReadField(waves, "planelevelNoPref");
    // The wave manager's live count is preferred, and the saved one is used when that component or
    // field can't be read as an integer. Either way both places get the same new value: a live 4
    // leaves 5 in the field and in the store.
    int planeLevels = n.is_number_integer() ? n.get<int>() : prefs.GetInt(keys::planelevelNoPref.name, keys::planelevelNoPref.def);
    prefs.SetInt(keys::planelevelNoPref.name, planeLevels + 1);
    WriteField(waves, "planelevelNoPref", planeLevels + 1);
  }
  // Without the ad component there is no continue step to wait for.
  admanager* ads = admanager::Instance.get();
  // levelNoPref has already been raised by AdvanceLevel, so the first interstitial follows the win
  // of number 2, shown as "Level 3".
  if (levelNoPref < kFirstAdLevel || skipAds || !ads) LoadNewLevel();
  else ads->ShowInterstitialAds("Level Win", false);
}

void IngameUI::SkipNextLevel() {
  // Shares movedOn_ with NextLevel, so only one of the two can count the level. Unlike NextLevel,
  // it gives no normal reward and shows no interstitial.
  if (movedOn_) return;
  movedOn_ = true;
  sg::Prefs::Transaction saving(world().prefs());  // as NextLevel
  AdvanceLevel();
  if (lP) lP->SaveLevel();
  Show(loadingPanel, true);
  LoadNewLevel();
}

// A rewarded ad for the placement; grant runs only when the reward was earned and this
// interface is still there. Without the ad wrapper nothing is requested.
void IngameUI::RequestReward(const std::string& placement, std::function<void(IngameUI&)> grant) {
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  // The ad's answer may come after the scene has changed, so the callback keeps a checked
  // reference instead of a bare this, and owns grant itself.
  sg::Ref<IngameUI> self(this);
  ads->OnRewardButtonClicked(placement, [self, grant = std::move(grant)](bool ok) {
    if (ok && self) grant(*self);
  });
}

void IngameUI::RvSkipButton() {
  RequestReward("level Fail _ Skip", [](IngameUI& ui) { ui.SkipNextLevel(); });
}

void IngameUI::ReplayLevel() {
  // Set before the ad, so that LoadNewLevel picks the same scene whenever it is called afterwards.
  // The saved win and fail flags stay, which makes the next start report a replay or a retry.
  replaying_ = true;
  Show(loadingPanel, true);
  admanager* ads = admanager::Instance.get();
  if (levelNoPref < kFirstAdLevel || !ads) LoadNewLevel();
  else ads->ShowInterstitialAds("Level fail", false);
}

void IngameUI::RvReplayButton() {
  RequestReward("level Win_Retry", [](IngameUI& ui) { ui.ReloadLevel(true); });
}

void IngameUI::RvDefendSkipButton() {
  RequestReward("level Fail _ Skip", [](IngameUI& ui) { ui.ReloadLevel(true); });
}

void IngameUI::ReloadLevel(bool yes) {
  if (!yes) return;
  replaying_ = true;
  Show(loadingPanel, true);
  // Raised and saved before the load, because the reloaded scene's interface reads this number in
  // Awake.
  ++defendLevelNoPref;
  world().prefs().SetInt(keys::defendLevelNoPref.name, defendLevelNoPref);
  LoadNewLevel();
}

void IngameUI::RvDefendPlayButton() {
  RequestReward("Base Defend Level", [](IngameUI& ui) { ui.PlayDefendLevel(); });
}

void IngameUI::PlayDefendLevel() { StartDefendLevel(true); }

void IngameUI::DefendPlayButton() {
  // Ignored once the level has ended or the gamemanager's canStart is on, so a repeated tap
  // doesn't run the start sequence again.
  if (isEnd_ || (gM && gM->canStart)) return;
  StartDefendLevel(false);
}

// Common path of the paid and the free start; they differ only in the isRvLevel mark written to
// the gun shop.
void IngameUI::StartDefendLevel(bool isRv) {
  StartGame();
  Show(dM, true);
  Show(baseDefendPanel, false);
  // Only the level the ad paid for earns its gun.
  if (isRv) WriteField(ComponentNamed(gSm.get(), "gunshopmanager"), "isRvLevel", true);
  if (sg::GameObject* menu = ReadLink(ComponentNamed(dM.get(), "defendmanager"), "RvMenuPanel")) menu->SetActive(false);
}

void IngameUI::LoadNewLevel() {
  // A replay plays the scene that was played: a level reached from the Modes panel is not
  // the cycle's scene.
  const int played = world().scenes().activeIndex();
  // A negative index means there is no scene to repeat, and the load falls through to the cycle
  // below.
  if (replaying_ && played >= 0) {
    world().scenes().LoadSceneAsync(played);
    return;
  }
  // The linked progress object's position is used first; a scene without one falls back to the
  // position in the store.
  int index = cycle::SceneFor(lP ? lP->Currentlevel : cycle::SavedPosition(world().prefs()));
  world().scenes().LoadSceneAsync(index);
}

// Smaller duties ----------------------------------------------------------------------------------

void IngameUI::GotoShop(int no) {
  ClassWideFlags& f = flags(world());
  // The number is stored one higher than it was passed: 0 becomes 1. Nothing opens here; Start of
  // the next level scene sees openShop and calls the shop.
  f.openUnlockNo = no + 1;
  f.openShop = true;
}

void IngameUI::Rocket(bool On) { Show(RocketPanel, On); }

void IngameUI::ShowAirStrike() { Show(airStrikePanel, true); }

void IngameUI::CallAirStrike(float delay) {
  // The panel is captured when the call is made and tested again after the delay, since it may
  // have been destroyed in between.
  sg::Ref<sg::GameObject> panel = airStrikePanel;
  world().After(delay, [panel] { if (panel) panel->SetActive(true); }, this);
}

void IngameUI::ActivateDoubleGun() {
  Show(DoubleGunButton, true);
  sg::Tweens& tw = sg::Tweens::Of(world());
  const sg::Color red(1, 0, 0, 1);
  if (sg::Image* img = doubleSlider.get()) {
    tw.To<sg::Color>(*img, [img] { return img->color; }, [img](sg::Color c) { img->color = c; }, red, doubleGunTimer)
        .SetEase(sg::Ease::Linear);
    sg::Ref<IngameUI> self(this);
    tw.To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, 0.0f, doubleGunTimer)
        .SetEase(sg::Ease::Linear)
        .OnComplete([self] {
          // The tween runs on the image, not on this interface, so the interface is checked before
          // its timer is stopped.
          if (!self) return;
          Show(self->DoubleGunButton, false);
          self->startDoubleTimer = false;
        });
  }
  if (sg::Text* t = doubleGunTimerText.get())
    tw.To<sg::Color>(*t, [t] { return t->color; }, [t](sg::Color c) { t->color = c; }, red, doubleGunTimer)
        .SetEase(sg::Ease::Linear);
  startDoubleTimer = true;
  // Added only after the tweens have taken their duration: they run for the plain time, while the
  // text, which rounds down, needs the extra second to begin at the full number.
  doubleGunTimer += 1;
}

// The chest of a killed jackpot boss: 2000 coins flown to the counter.
void IngameUI::JackpotBossReward() { StartCoroutine(JackpotSequence()); }

// Timed from the call: the chest appears at 2 seconds, the panel and the coins at 3.6, the chest
// goes at 5.1 and the panel at 6.6.
sg::Sequence IngameUI::JackpotSequence() {
  co_await sg::Wait(2);
  if (gM) {
    Show(gM->ChestObj, true);
    if (gM->smokePart) gM->smokePart->Play();
  }
  co_await sg::Wait(1.6f);
  Show(bossRewardPanel, true);
  const int reward = bossChestReward;
  // Sent before AddCash because it works out the new balance itself: 100 coins plus a reward of
  // 2000 reports 2100. After the credit the reward would be counted twice.
  if (pS) pS->MoneyTransaction(false, reward, cashPref + reward, "Boss Kill Reward", "NO SHOP");
  // Credited as the panel shows it; the shop's coin flight from the screen centre only shows
  // the coins arriving.
  AddCash(static_cast<float>(reward));
  // The flight is optional. In a scene without one the coins are already credited and only the
  // animation is missing.
  if (PayoutFlight payout = ScenePayoutFlight(world())) {
    payout.flight->coinsCount = bossChestCoins;
    const sg::Screen& screen = sg::Screen::Of(world());
    payout.flight->PlayControlledParticles(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2), 0,
                                           sg::Ref<sg::Transform>(payout.counter), static_cast<float>(reward), false);
  }
  if (AudioManager* am = AudioManager::instance.get()) am->Play("cash");
  co_await sg::Wait(1.5f);
  // Tested again because the sequence has waited since the last check and the manager may be gone.
  if (gM) Show(gM->ChestObj, false);
  co_await sg::Wait(1.5f);
  Show(bossRewardPanel, false);
}

SG_REGISTER_COMPONENT(IngameUI)

}  // namespace game
