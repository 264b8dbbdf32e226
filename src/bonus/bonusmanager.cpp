/*
 * Runs a timed bonus level from the choice of background to the claim of the rewards. Awake
 * prepares the scenery and switches the object off; BeginLevel switches it on, and Start then
 * launches the clock and the vehicle chain. Enough kills or a clock that runs out lead to CallWin,
 * which fixes the money and plays the chest sequence up to the win panel. The clock ticks only
 * with startTimer set and gameOver clear, and gamewin lets a single win through. A successful ad
 * then leads to GrantColllectedRewards, which saves the rewards and moves the level on.
 */
#include "bonus/bonusmanager.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_fight.h"
#include "bonus/bonus_score_meter.h"
#include "bonus/vehicles_move.h"
#include "economy/economy_manager.h"
#include "economy/reward_shower.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_obj.h"
#include "shop/shopmanager.h"

namespace game {

namespace {

constexpr sg::Vector3 kChestLight(130, 0, 0);
constexpr sg::Vector3 kPlayLight(55, 0, 0);
constexpr float kLightSeconds = 0.5f;
constexpr float kWinPanelSeconds = 1;

// Null means the index is outside the list, and callers then leave the look or text unchanged.
template <typename T>
const T* Entry(const std::vector<T>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(i)];
}

void SetText(const sg::Ref<sg::Text>& t, const std::string& s) {
  if (t) t->SetText(s);
}

void ShowObject(sg::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void bonusmanager::Reflect(sg::TypeBuilder<bonusmanager>& r) {
  r.Field("TotalTimer", &bonusmanager::TotalTimer).Min(0);
  r.Field("halfColor", &bonusmanager::halfColor);
  r.Field("timerText", &bonusmanager::timerText);
  r.Field("timerFiller", &bonusmanager::timerFiller);
  r.Field("timerAnim", &bonusmanager::timerAnim);
  r.Field("startTimer", &bonusmanager::startTimer);
  r.Field("gameOver", &bonusmanager::gameOver);
  r.Field("gamewin", &bonusmanager::gamewin);
  // At least 1, because MoneyFor divides the level's reward by it.
  r.Field("winCount", &bonusmanager::winCount).Min(1);
  r.Field("killTextShow", &bonusmanager::killTextShow);
  r.Field("moneyTextShow", &bonusmanager::moneyTextShow);
  r.Field("killTextUI", &bonusmanager::killTextUI);
  r.Field("comboNo", &bonusmanager::comboNo);
  r.Field("bonusColorNo", &bonusmanager::bonusColorNo);
  r.Field("bonusColors", &bonusmanager::bonusColors);
  r.Field("CombocountText", &bonusmanager::CombocountText);
  r.Field("CombocountAnim", &bonusmanager::CombocountAnim);
  r.Field("ComboTextParent", &bonusmanager::ComboTextParent);
  r.Field("MainCam", &bonusmanager::MainCam);
  r.Field("Boats", &bonusmanager::Boats);
  r.Field("Trucks", &bonusmanager::Trucks);
  r.Field("isBoat", &bonusmanager::isBoat);
  r.Field("spawnPos", &bonusmanager::spawnPos);
  r.Field("planeObj", &bonusmanager::planeObj).Required();
  r.Field("planeFollower", &bonusmanager::planeFollower);
  r.Field("bF", &bonusmanager::bF);
  r.Field("skies", &bonusmanager::skies);
  r.Field("water", &bonusmanager::water);
  r.Field("waterMat", &bonusmanager::waterMat);
  r.Field("fogColor", &bonusmanager::fogColor);
  r.Field("mountain", &bonusmanager::mountain);
  r.Field("TimeUpPanel", &bonusmanager::TimeUpPanel);
  r.Field("timeUpHeartFiller", &bonusmanager::timeUpHeartFiller);
  r.Field("TurnOffPanels", &bonusmanager::TurnOffPanels);
  r.Field("BonusParentPanel", &bonusmanager::BonusParentPanel);
  r.Field("startCam", &bonusmanager::startCam);
  r.Field("ChestObj", &bonusmanager::ChestObj);
  r.Field("smokePart", &bonusmanager::smokePart);
  r.Field("directionLight", &bonusmanager::directionLight);
  r.Field("indicatorObj", &bonusmanager::indicatorObj);
  r.Field("RewardsmokePart", &bonusmanager::RewardsmokePart);
  r.Field("UnlockPanel", &bonusmanager::UnlockPanel);
  r.Field("rewardNameText", &bonusmanager::rewardNameText);
  r.Field("rewardContainer", &bonusmanager::rewardContainer);
  r.Field("UIRocketNameText", &bonusmanager::UIRocketNameText);
  r.Field("UIGunNameText", &bonusmanager::UIGunNameText);
  r.Field("gunNames", &bonusmanager::gunNames);
  r.Field("moveTutObj", &bonusmanager::moveTutObj);
  r.Field("UI", &bonusmanager::UI);
  r.Field("eM", &bonusmanager::eM);
  r.Field("gM", &bonusmanager::gM);
  r.Field("gsM", &bonusmanager::gsM);
  r.Field("bonusMeter", &bonusmanager::bonusMeter);
  r.Field("rewardGunNo", &bonusmanager::rewardGunNo);
  // Invoke and CancelInvoke name DisaBleCombo, TimeUpWin and MoveNextLevel as strings, so a rename
  // has to be made there as well as here.
  r.Method("BeginLevel", &bonusmanager::BeginLevel);
  r.Method("DisaBleCombo", &bonusmanager::DisaBleCombo);
  r.Method("CallWin", &bonusmanager::CallWin);
  r.Method("TimeUpWin", &bonusmanager::TimeUpWin);
  r.Method("RvExtraTime", &bonusmanager::RvExtraTime);
  r.Method("RewardTime", &bonusmanager::RewardTime);
  r.Method("RvCollectReward", &bonusmanager::RvCollectReward);
  r.Method("GrantColllectedRewards", &bonusmanager::GrantColllectedRewards);
  r.Method("SetBonusReward", &bonusmanager::SetBonusReward);
  r.Method("MoveNextLevel", &bonusmanager::MoveNextLevel);
}

gamemanager* bonusmanager::Session() {
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

void bonusmanager::Show(const sg::Ref<sg::GameObject>& go, bool on) { ShowObject(go.get(), on); }

void bonusmanager::HidePanels(bool hide) {
  for (auto& p : TurnOffPanels) Show(p, !hide);
}

// Gun shop ---------------------------------------------------------------------------------------
// A scene without a gun shop falls back to the saved keys the shop writes.

gunshopmanager* bonusmanager::GunShop() const {
  if (gsM) return gsM.get();
  return gunshopmanager::Instance.get();
}

int bonusmanager::gunSHopNoPref() const {
  if (gunshopmanager* shop = GunShop()) return shop->gunSHopNoPref;
  return world().prefs().GetInt(keys::gunSHopNoPref, 1);
}

// No shop counts as guns left, so such a scene takes the gun branch of SetBonusReward.
bool bonusmanager::HasGunLeft() const {
  gunshopmanager* shop = GunShop();
  return !shop || shop->gunsLeft() > 0;
}

namespace {

shopObj* Showcase(gunshopmanager* shop) { return shop ? shop->sO.get() : nullptr; }

void ShowPart(gunshopmanager* shop, sg::Ref<sg::GameObject> shopObj::*part, bool on) {
  if (shopObj* sO = Showcase(shop)) ShowObject((sO->*part).get(), on);
}

}  // namespace

// Lifecycle --------------------------------------------------------------------------------------

void bonusmanager::Awake() {
  // The counter only ever holds 0, 1 or 2; a damaged value counts as the nearest of them.
  bonusLevelprefNo_ =
      world().prefs().GetIntClamped(keys::bonusLevelprefNo.name, keys::bonusLevelprefNo.def, 0, kRandomFrom);
  // The first bonus level always asks for the same number of kills.
  if (bonusLevelprefNo_ == 0) winCount = kFirstLevelKills;
  // Has to follow the test for the first level, because it raises the counter: 0 would already be
  // 1 and the kill target would stay at the scene's value.
  SetBackground();
  gameObject().SetActive(false);
}

// Counter 0 gives background 0 and becomes 1, counter 1 gives background 1 and becomes 2. At 2 the
// background is random and the counter stays.
void bonusmanager::SetBackground() {
  const int p = bonusLevelprefNo_;
  if (p >= kRandomFrom) {
    israndom_ = true;
    bgNo_ = world().random().Range(0, kBackgrounds);
  } else {
    bonusLevelprefNo_ = p + 1;  // saved at the end of the chest
    bgNo_ = p;
  }
  // Every background but the road one uses boats; the flag also decides the scenery child, the fog
  // distances and the list in VehicleChain.
  isBoat = bgNo_ != kRoadBackground;
  if (mountain)
    if (sg::Transform* scenery = mountain->GetChild(isBoat ? 1 : 0)) scenery->gameObject().SetActive(true);
  if (auto* mat = Entry(water, bgNo_); mat && *mat && waterMat) waterMat->SetMaterial(*mat);
  SetSkyAndFog();
  // The scene's own render settings take over when its load completes, after creation; the
  // background's sky and fog go on top of them on the first frame.
  sg::Ref<bonusmanager> self(this);
  world().After(0, [self] {
    if (self) self->SetSkyAndFog();
  }, this);
}

// Called twice, from SetBackground and again on the first frame, so it only assigns values. The
// road sets its own fog distances; boat levels keep those of the scene.
void bonusmanager::SetSkyAndFog() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  if (!isBoat) {
    rs->fogStartDistance = kRoadFogStart;
    rs->fogEndDistance = kRoadFogEnd;
  }
  if (auto* sky = Entry(skies, bgNo_); sky && *sky) rs->skybox = *sky;
  if (auto* fog = Entry(fogColor, bgNo_)) rs->fogColor = *fog;
}

void bonusmanager::BeginLevel() { gameObject().SetActive(true); }

void bonusmanager::Start() {
  // Read before the win overwrites it with what the kills earned.
  if (eM) levelReward_ = eM->maxReward;
  Session();
  if (timerAnim) timerAnim->gameObject().SetActive(true);
  Show(startCam, false);
  gameOver = false;
  StartCoroutine(VehicleChain());
  // TotalTimer counts down from here, so the full length is kept apart for the bar. With 40
  // seconds the colour changes below 20 and again below 10.
  matchTimer_ = TotalTimer;
  halfTime_ = TotalTimer * 0.5f;
  endTime_ = TotalTimer * 0.25f;
  StartCoroutine(StartSequence());
  if (planeObj) planeObj->SetPosition(sg::Vector3::zero());
  // The plane places itself from its own flight values every frame.
  if (bF) {
    bF->planeXPos = 0;
    bF->planeZpos = 0;
  }
  // The gun on offer: the shop's choice, else the saved counter.
  gunshopmanager* shop = GunShop();
  rewardGunNo = shop ? shop->SetBonusGunReward() : gunSHopNoPref();
  if (bonusMeter) bonusMeter->SetGunImg(rewardGunNo);
}

sg::Sequence bonusmanager::StartSequence() {
  SetText(killTextUI, std::to_string(killedNo_));
  Show(moveTutObj, true);
  co_await sg::Wait(1);
  startTimer = true;
  co_await sg::Wait(2);
  Show(moveTutObj, false);
}

void bonusmanager::Update() {
  if (startTimer && !gameOver) TickClock();
  if (planeFollower && planeObj) planeFollower->SetPosition(planeObj->position());
}

// Clock ------------------------------------------------------------------------------------------

std::string bonusmanager::ClockText(float secondsLeft) {
  // The cast cuts the fraction: 9.7 seconds show as 0 : 09. Below zero the text stays at 0 : 00.
  const int whole = std::max(0, static_cast<int>(secondsLeft));
  return (whole < 10 ? "0 : 0" : "0 : ") + std::to_string(whole);
}

void bonusmanager::TickClock() {
  TotalTimer -= world().time().deltaTime;
  SetText(timerText, ClockText(TotalTimer));
  if (timerFiller) timerFiller->SetFillAmount(matchTimer_ > 0 ? TotalTimer / matchTimer_ : 0);
  // The last quarter is tested first, as it also lies below half. The half branch runs once per
  // countdown, held back after that by clockAnimOn_.
  if (TotalTimer < endTime_) {
    if (timerFiller) timerFiller->color = sg::Color(1, 0, 0, 1);
  } else if (TotalTimer < halfTime_ && !clockAnimOn_) {
    if (timerFiller) timerFiller->color = halfColor;
    clockAnimOn_ = true;
    if (timerAnim) timerAnim->SetEnabled(true);
  }
  if (TotalTimer <= 0) TimeUp();
}

// Ends the countdown. With both rewards reached no extra time is offered and the win follows at
// once; otherwise the draining heart is the time the player has to ask for more.
void bonusmanager::TimeUp() {
  gameOver = true;
  // Cleared so that a clock restarted by RewardTime can start the animation again at its half
  // mark.
  clockAnimOn_ = false;
  if (timerAnim) timerAnim->SetEnabled(false);
  HidePanels(true);
  if (bonusMeter && bonusMeter->rewardNo >= 2) {
    CallWin(false);
  } else {
    Show(TimeUpPanel, true);
    sg::Ref<bonusmanager> self(this);
    if (timeUpHeartFiller) {
      heartDrain_ = sg::TweenFillAmount(*timeUpHeartFiller, 0, kHeartSeconds)
                        .SetEase(sg::Ease::Linear)
                        .SetDelay(kHeartDelay)
                        .OnComplete([self] {
                          if (self) self->TimeUpWin();
                        });
    } else {
      // With no heart to drain, a plain timer of the same length leads to the same win.
      Invoke("TimeUpWin", kHeartDelay + kHeartSeconds);
    }
  }
  startTimer = false;
}

// TimeUp uses either the tween or the timer, so both are stopped; one left running would end the
// level during the extra time.
void bonusmanager::StopHeartDrain() {
  heartDrain_.Kill();
  CancelInvoke("TimeUpWin");
}

// The answer comes through the callback, which checks that the manager still exists and passes
// success or failure on to the grant method. Without an ad manager nothing is asked and nothing
// granted.
void bonusmanager::RequestReward(const std::string& placement, void (bonusmanager::*grant)(bool)) {
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  sg::Ref<bonusmanager> self(this);
  ads->OnRewardButtonClicked(placement, [self, grant](bool ok) {
    if (self) (self.get()->*grant)(ok);
  });
}

void bonusmanager::RvExtraTime() { RequestReward("Extra_Time", &bonusmanager::RewardTime); }

void bonusmanager::RewardTime(bool isSuccess) {
  // A reward that arrives after the heart ran out finds the level already over.
  if (!isSuccess || gamewin) return;
  StopHeartDrain();
  TotalTimer = kExtraTime;
  // The bar is measured against the new length, so it starts full again rather than at a fraction
  // of the old one.
  matchTimer_ = kExtraTime;
  halfTime_ = kExtraTime * 0.5f;
  endTime_ = kExtraTime * 0.25f;
  startTimer = true;
  gameOver = false;
  Show(TimeUpPanel, false);
  HidePanels(false);
  if (timerFiller) timerFiller->color = sg::Color(0, 1, 0, 1);
  // Refilled so that a second time-out has a whole heart to drain.
  if (timeUpHeartFiller) timeUpHeartFiller->SetFillAmount(1);
}

// Kills and combos -------------------------------------------------------------------------------

void bonusmanager::AddKillCount(sg::Vector3 Pos) {
  // The kill is counted one line later, hence the + 1: a target of 15 with 3 kills before this one
  // shows 11 left.
  SetText(killTextShow, std::to_string(winCount - (killedNo_ + 1)));
  ++killedNo_;
  // Must follow the count, so that the HUD shows the same sum CallWin works out.
  SetText(moneyTextShow, std::to_string(MoneyFor(killedNo_)));
  if (bonusMeter) bonusMeter->SetSlider(static_cast<float>(killedNo_));
  ShowBonusBlastKill(1, Pos);
  if (killedNo_ >= winCount) {
    startTimer = false;
    gameOver = true;
    clockAnimOn_ = false;
    if (timerAnim) timerAnim->SetEnabled(false);
    HidePanels(true);
    CallWin(false);
  }
}

// Combos of 0 and 1 give colour 0, 2 and 3 give 1, 4 to 6 give 2, and 7 or more give 3. A negative
// combo keeps the current colour.
int bonusmanager::ComboColor(int combo, int current) {
  if (combo > 6) return 3;
  if (combo >= 4) return 2;
  if (combo >= 2) return 1;
  if (combo >= 0) return 0;
  return current;
}

void bonusmanager::ShowBonusBlastKill(int addNo, sg::Vector3 Pos) {
  comboNo += addNo;
  bonusColorNo = ComboColor(comboNo, bonusColorNo);
  if (ComboTextParent) {
    sg::Camera* cam = MainCam ? MainCam.get() : sg::Camera::main(world());
    if (cam) {
      sg::Vector3 s = cam->WorldToScreenPoint(Pos);
      ComboTextParent->SetPosition({s.x, s.y, 0});
    }
  }
  if (CombocountText) {
    if (auto* c = Entry(bonusColors, bonusColorNo)) CombocountText->color = *c;
    CombocountText->SetText("x" + std::to_string(comboNo));
  }
  if (CombocountAnim) CombocountAnim->SetTrigger("shake");
  // Each kill restarts the wait, so a combo lasts as long as the next kill comes within
  // kComboSeconds.
  CancelInvoke("DisaBleCombo");
  Invoke("DisaBleCombo", kComboSeconds);
}

// Text and colour stay as they are until the next kill, which shows x1 in colour 0.
void bonusmanager::DisaBleCombo() { comboNo = 0; }

// Vehicle chain ----------------------------------------------------------------------------------

void bonusmanager::PlaceAtFront(VehiclesMove& vm, int minGap, int maxGap) {
  sg::Random& rnd = world().random();
  const float x = static_cast<float>(rnd.Range(-3, 4));
  // The gap counts from the vehicle placed last: a z of 50 with a gap of 12 gives 62.
  const float z = spawnPos.z + static_cast<float>(rnd.Range(minGap, maxGap));
  vm.SpawnFirstTimeVehicle({x, 0, z});
  // Read back from the vehicle, so the next gap starts where it really stands.
  spawnPos = vm.transform().position();
}

// Lays out the chain one vehicle at a time, starting at least 40 units ahead of the plane.
// spawnPos is shared with SpawnVehicles, so a vehicle moved during a pause joins the same row and
// the next one goes in front of it.
sg::Sequence bonusmanager::VehicleChain() {
  const sg::Vector3 plane = planeObj ? planeObj->position() : sg::Vector3::zero();
  spawnPos = plane + sg::Vector3(0, 0, static_cast<float>(world().random().Range(40, 60)));
  // A copy: a vehicle destroyed while the chain is laid out is moved by SpawnVehicles.
  std::vector<sg::Ref<VehiclesMove>> list = isBoat ? Boats : Trucks;
  for (auto& vm : list) {
    if (!vm) continue;
    vm->isFirstSpawn = true;
    PlaceAtFront(*vm, 10, 15);
    vm->gameObject().SetActive(true);
    co_await sg::Wait(kVehicleGap);
  }
}

// Moves a used vehicle to the front. It is off during the move, so it goes through a fresh
// activation at the new place.
void bonusmanager::SpawnVehicles(VehiclesMove& vm) {
  vm.gameObject().SetActive(false);
  PlaceAtFront(vm, 10, 20);
  vm.gameObject().SetActive(true);
}

// End --------------------------------------------------------------------------------------------

void bonusmanager::TimeUpWin() { CallWin(true); }

int bonusmanager::MoneyFor(int kills) const {
  // With an economy the money is the level's reward, earned kill by kill up to the target, so
  // a bonus level pays like any other level; without one, a fixed sum per kill.
  if (eM && winCount > 0) {
    // Multiplying before dividing keeps the rounding small: reward 100, target 15 and 7 kills give
    // 700 / 15 = 46, while 100 / 15 first would give only 42. At the target the full reward is
    // paid.
    const long paid = static_cast<long>(levelReward_) * std::min(kills, winCount) / winCount;
    return static_cast<int>(paid);
  }
  return kills * kMoneyPerKill;
}

// The last kill, the clock and the heart can all lead here; gamewin lets only the first through,
// so the money is set once.
void bonusmanager::CallWin(bool istimeUp) {
  if (gamewin) return;
  gamewin = true;
  Show(TimeUpPanel, false);
  if (timerAnim) timerAnim->gameObject().SetActive(false);
  SetText(killTextUI, std::to_string(killedNo_));
  // The card and the balance agree with the money the HUD counted.
  if (EconomyManager* economy = eM.get()) {
    economy->maxReward = MoneyFor(killedNo_);
    economy->SetReward(0, true);
  }
  HidePanels(true);
  StartCoroutine(ChestSequence(istimeUp));
  if (gamemanager* session = Session(); session && UI)
    if (auto* name = Entry(UI->rocketName, session->rocketNoPref)) SetText(UIRocketNameText, *name);
  if (auto* gun = Entry(gunNames, gunSHopNoPref())) SetText(UIGunNameText, *gun);
  Show(indicatorObj, false);
}

// Plays the end in timed steps. Each slow stretch sets timeScale back to 1 itself, so a return
// added inside one would leave the game slow. The first stretch belongs to the last kill and is
// skipped when time ran out.
sg::Sequence bonusmanager::ChestSequence(bool istimeUp) {
  sg::Time& time = world().time();
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (!istimeUp) {
    time.timeScale = kChestSlowScale;
    co_await sg::Wait(0.4f);
    time.timeScale = 1;
  }
  Show(startCam, true);
  if (bF) bF->moveSpeed = kEndSlowSpeed;
  co_await sg::Wait(0.8f);

  time.timeScale = kChestSlowScale;
  co_await sg::Wait(0.2f);

  if (bF) bF->moveSpeed = kEndFastSpeed;
  time.timeScale = 1;
  StopHeartDrain();
  ShowPart(GunShop(), &shopObj::container, true);
  if (directionLight) tw.LocalRotate(*directionLight, kChestLight, kLightSeconds);
  co_await sg::Wait(0.5f);

  if (planeObj)
    if (sg::Transform* model = planeObj->GetChild(0)) model->gameObject().SetActive(false);
  if (gamemanager* session = Session()) session->Shake(transform().position());
  Show(ChestObj, true);
  if (smokePart) smokePart->Play();
  co_await sg::Wait(1.6f);

  if (shopmanager* sM = shopmanager::Instance.get()) ShowObject(sM->levelLockObj.get(), false);
  ShowPart(GunShop(), &shopObj::lockObj, false);
  ShowPart(GunShop(), &shopObj::baseObj, false);
  ShowPart(GunShop(), &shopObj::UnlockObj, true);
  Show(BonusParentPanel, false);
  if (directionLight) tw.LocalRotate(*directionLight, kPlayLight, kLightSeconds);
  if (UI) {
    if (UI->winPanel) tw.Scale(UI->winPanel->transform(), 1.0f, kWinPanelSeconds);
    UI->Win(0);
  }
  SetBonusReward();
  // From here OnDestroy counts the level. Leaving a level with a fixed background earlier keeps
  // the saved counter, so the same background comes next time.
  winShown_ = true;
  co_await sg::Wait(0.4f);

  Show(ChestObj, false);
  SaveCounter();
}

// Writes the counter raised by SetBackground, once. A random background did not raise it, so there
// is nothing to save.
void bonusmanager::SaveCounter() {
  if (counterSaved_ || israndom_) return;
  counterSaved_ = true;
  world().prefs().SetInt(keys::bonusLevelprefNo.name, bonusLevelprefNo_);
}

void bonusmanager::OnDestroy() {
  // A player who leaves the win panel at once still has this bonus level counted.
  if (winShown_) SaveCounter();
}

// Sets up the win panel and stores the number of the offered gun; the claim does the rest. While
// guns are left, UnlockPanel opens for the second reward; with none left it opens from the first
// and the showcase gets rocketNoPref + 1.
void bonusmanager::SetBonusReward() {
  gunshopmanager* shop = GunShop();
  if (shop) shop->SaveBonusGun(rewardGunNo);
  else world().prefs().SetInt(keys::gunShopindiPref.name, rewardGunNo);
  const int reached = bonusMeter ? bonusMeter->rewardNo : 0;
  if (HasGunLeft()) {
    if (reached > 1) {
      if (auto* gun = Entry(gunNames, gunSHopNoPref())) SetText(rewardNameText, *gun);
      Show(UnlockPanel, true);
    }
  } else if (reached > 0) {
    gamemanager* session = Session();
    if (shopObj* sO = Showcase(shop)) sO->setObj((session ? session->rocketNoPref : 0) + 1, false);
    Show(UnlockPanel, true);
  }
  // One child per reward: 1 reached shows child 0, 2 show children 0 and 1; a shorter container
  // ends the loop.
  if (rewardContainer)
    for (int i = 0; i < reached && i < rewardContainer->childCount(); ++i)
      rewardContainer->GetChild(i)->gameObject().SetActive(true);
}

void bonusmanager::RvCollectReward() { RequestReward("BonusReward", &bonusmanager::GrantColllectedRewards); }

void bonusmanager::GrantColllectedRewards(bool isSuccess) {
  // One claim per level: a second ad would move the level on twice.
  if (!isSuccess || claimed_) return;
  // Set only after a successful ad, so a failed one can be tried again.
  claimed_ = true;
  sg::Prefs::Transaction saving(world().prefs());  // every reward of the claim, together
  const int reached = bonusMeter ? bonusMeter->rewardNo : 0;
  gamemanager* session = Session();
  gunshopmanager* shop = GunShop();
  // The rewards add up: 2 reached grants gun and rocket, 1 only the rocket.
  if (reached > 1 && shop) shop->RewardBonusGun();
  if (reached >= 1) {
    if (session) session->SavePrefs(keys::rocketNoPref.name, session->rocketNoPref);
    world().prefs().SetFloat(keys::RocketfillAmountPref.name, 0);
  }
  if (shopObj* sO = Showcase(shop); sO && sO->rocketParent) sO->rocketParent->gameObject().SetActive(true);
  if (shop && shop->rS) shop->rS->RewardCollected(kClaimSeconds);
  Show(RewardsmokePart, true);
  Invoke("MoveNextLevel", kClaimSeconds);
}

void bonusmanager::MoveNextLevel() {
  if (UI) UI->NextLevel();
}

SG_REGISTER_COMPONENT(bonusmanager)

}  // namespace game
