/*
 * Runs a timed bonus level from its saved counter to the claim of its rewards. Awake picks the
 * background and switches the object off; BeginLevel switches it on, and Start then lays out the
 * vehicles and starts the clock after a short wait. AddKill and TickClock both lead to EndLevel,
 * which lets only the first call through and starts the chest sequence, where the rewards are
 * shown and the counter is saved. isOver stops the clock and is undone by extra time, while isWon
 * is final. Callbacks that may outlive the manager hold a Ref to it and test that before use.
 */
#include "bonus/bonus_level_manager.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_plane.h"
#include "bonus/bonus_score_meter.h"
#include "bonus/bonus_vehicle.h"
#include "economy/economy_manager.h"
#include "economy/reward_celebration.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/gun_shop.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"

namespace game {

namespace {

constexpr sg::Vector3 kChestLight(130, 0, 0);
constexpr sg::Vector3 kPlayLight(55, 0, 0);
constexpr float kLightSeconds = 0.5f;
constexpr float kWinPanelSeconds = 1;

// Gives null for an index outside the list, so a scene with too few entries keeps its present look
// instead of reading out of bounds. The pointer refers into the list and must not be kept across a
// resize.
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

void BonusLevelManager::Reflect(sg::TypeBuilder<BonusLevelManager>& r) {
  r.Field("levelSeconds", &BonusLevelManager::levelSeconds).Min(0);
  r.Field("clockWarningColor", &BonusLevelManager::clockWarningColor);
  r.Field("clockLabel", &BonusLevelManager::clockLabel);
  r.Field("clockFiller", &BonusLevelManager::clockFiller);
  r.Field("clockAnimator", &BonusLevelManager::clockAnimator);
  r.Field("isClockRunning", &BonusLevelManager::isClockRunning);
  r.Field("isOver", &BonusLevelManager::isOver);
  r.Field("isWon", &BonusLevelManager::isWon);
  r.Field("killTarget", &BonusLevelManager::killTarget).Min(1);
  r.Field("killText", &BonusLevelManager::killText);
  r.Field("moneyText", &BonusLevelManager::moneyText);
  r.Field("hudKillText", &BonusLevelManager::hudKillText);
  r.Field("combo", &BonusLevelManager::combo);
  r.Field("comboColor", &BonusLevelManager::comboColor);
  r.Field("comboColors", &BonusLevelManager::comboColors);
  r.Field("comboText", &BonusLevelManager::comboText);
  r.Field("comboAnimator", &BonusLevelManager::comboAnimator);
  r.Field("comboLabel", &BonusLevelManager::comboLabel);
  r.Field("mainCamera", &BonusLevelManager::mainCamera);
  r.Field("boats", &BonusLevelManager::boats);
  r.Field("trucks", &BonusLevelManager::trucks);
  r.Field("isBoat", &BonusLevelManager::isBoat);
  r.Field("vehicleSpawnPoint", &BonusLevelManager::vehicleSpawnPoint);
  r.Field("planeTransform", &BonusLevelManager::planeTransform).Required();
  r.Field("planeFollower", &BonusLevelManager::planeFollower);
  r.Field("plane", &BonusLevelManager::plane);
  r.Field("skies", &BonusLevelManager::skies);
  r.Field("waterMaterials", &BonusLevelManager::waterMaterials);
  r.Field("waterSurface", &BonusLevelManager::waterSurface);
  r.Field("fogColors", &BonusLevelManager::fogColors);
  r.Field("scenery", &BonusLevelManager::scenery);
  r.Field("timeUpPanel", &BonusLevelManager::timeUpPanel);
  r.Field("timeUpHeartFiller", &BonusLevelManager::timeUpHeartFiller);
  r.Field("hiddenPanels", &BonusLevelManager::hiddenPanels);
  r.Field("bonusPanel", &BonusLevelManager::bonusPanel);
  r.Field("startCamera", &BonusLevelManager::startCamera);
  r.Field("chest", &BonusLevelManager::chest);
  r.Field("chestSmoke", &BonusLevelManager::chestSmoke);
  r.Field("sunLight", &BonusLevelManager::sunLight);
  r.Field("indicator", &BonusLevelManager::indicator);
  r.Field("rewardSmoke", &BonusLevelManager::rewardSmoke);
  r.Field("unlockPanel", &BonusLevelManager::unlockPanel);
  r.Field("rewardNameText", &BonusLevelManager::rewardNameText);
  r.Field("rewardContainer", &BonusLevelManager::rewardContainer);
  r.Field("hudRocketNameText", &BonusLevelManager::hudRocketNameText);
  r.Field("hudGunNameText", &BonusLevelManager::hudGunNameText);
  r.Field("gunNames", &BonusLevelManager::gunNames);
  r.Field("moveTutorial", &BonusLevelManager::moveTutorial);
  r.Field("interface", &BonusLevelManager::interface);
  r.Field("economy", &BonusLevelManager::economy);
  r.Field("session", &BonusLevelManager::session);
  r.Field("gunShop", &BonusLevelManager::gunShop);
  r.Field("scoreMeter", &BonusLevelManager::scoreMeter);
  r.Field("rewardGun", &BonusLevelManager::rewardGun);
  // ClearCombo, EndAfterTimeUp and MoveToNextLevel are also passed as strings to Invoke or
  // CancelInvoke further down, so a rename has to change both places together.
  r.Method("BeginLevel", &BonusLevelManager::BeginLevel);
  r.Method("ClearCombo", &BonusLevelManager::ClearCombo);
  r.Method("EndLevel", &BonusLevelManager::EndLevel);
  r.Method("EndAfterTimeUp", &BonusLevelManager::EndAfterTimeUp);
  r.Method("WatchAdForExtraTime", &BonusLevelManager::WatchAdForExtraTime);
  r.Method("GrantExtraTime", &BonusLevelManager::GrantExtraTime);
  r.Method("WatchAdForRewards", &BonusLevelManager::WatchAdForRewards);
  r.Method("GrantMeterRewards", &BonusLevelManager::GrantMeterRewards);
  r.Method("ShowRewards", &BonusLevelManager::ShowRewards);
  r.Method("MoveToNextLevel", &BonusLevelManager::MoveToNextLevel);
}

// Fills the field from the singleton on first use when the scene set none. The result can still be
// null, so callers test it.
LevelSession* BonusLevelManager::Session() {
  if (!session) session = LevelSession::Instance;
  return session.get();
}

void BonusLevelManager::Show(const sg::Ref<sg::GameObject>& go, bool on) { ShowObject(go.get(), on); }

void BonusLevelManager::HidePanels(bool hide) {
  for (auto& p : hiddenPanels) Show(p, !hide);
}

// Gun shop ---------------------------------------------------------------------------------------
// A scene without a gun shop falls back to the saved keys the shop writes.

GunShop* BonusLevelManager::FindGunShop() const {
  if (gunShop) return gunShop.get();
  return GunShop::Instance.get();
}

// With neither a shop nor a saved key the counter is 1.
int BonusLevelManager::GunRewardCounter() const {
  if (GunShop* shop = FindGunShop()) return shop->rewardCounter;
  return world().prefs().GetInt(keys::gunSHopNoPref, 1);
}

bool BonusLevelManager::HasGunLeft() const {
  GunShop* shop = FindGunShop();
  return !shop || shop->gunsLeft() > 0;
}

namespace {

ShopStage* Showcase(GunShop* shop) { return shop ? shop->stage.get() : nullptr; }

// Takes the part as a pointer to member, so the checks for a null shop, stage and part sit here
// once and the end sequence can name parts freely.
void ShowPart(GunShop* shop, sg::Ref<sg::GameObject> ShopStage::*part, bool on) {
  if (ShopStage* stage = Showcase(shop)) ShowObject((stage->*part).get(), on);
}

}  // namespace

// Lifecycle --------------------------------------------------------------------------------------

void BonusLevelManager::Awake() {
  // The counter only ever holds 0, 1 or 2; a damaged value counts as the nearest of them.
  bonusLevelsPlayed_ =
      world().prefs().GetIntClamped(keys::bonusLevelprefNo.name, keys::bonusLevelprefNo.def, 0, kRandomFrom);
  // The first bonus level always asks for the same number of kills.
  if (bonusLevelsPlayed_ == 0) killTarget = kFirstLevelKills;
  // Has to come after the kill target is settled: SetBackground raises bonusLevelsPlayed_, so a
  // first level would read 1 instead of 0 and miss its fixed target.
  SetBackground();
  gameObject().SetActive(false);
}

// A saved count of 0 gives background 0 and raises the count to 1; a count of 1 gives the road and
// raises it to 2. At 2 the background is drawn at random and the count stays put. The raise is in
// memory only until SaveCounter runs.
void BonusLevelManager::SetBackground() {
  const int p = bonusLevelsPlayed_;
  if (p >= kRandomFrom) {
    isRandomBackground_ = true;
    background_ = world().random().Range(0, kBackgrounds);
  } else {
    bonusLevelsPlayed_ = p + 1;  // saved at the end of the chest
    background_ = p;
  }
  // This flag later decides which vehicle list VehicleChain lays out and whether the near road fog
  // applies, so it must be set before SetSkyAndFog.
  isBoat = background_ != kRoadBackground;
  if (scenery)
    if (sg::Transform* scenery = this->scenery->GetChild(isBoat ? 1 : 0)) scenery->gameObject().SetActive(true);
  // Two checks are needed: the index may lie outside the list, and a slot inside it may be empty.
  // Either way the surface keeps the material it has.
  if (auto* mat = Entry(waterMaterials, background_); mat && *mat && waterSurface) waterSurface->SetMaterial(*mat);
  SetSkyAndFog();
  // The scene's own render settings take over when its load completes, after creation; the
  // background's sky and fog go on top of them on the first frame.
  sg::Ref<BonusLevelManager> self(this);
  world().After(0, [self] {
    if (self) self->SetSkyAndFog();
  }, this);
}

// Runs once during Awake and again on the first frame, so it must only assign values, not add to
// them. Water backgrounds leave the fog distances as the scene set them.
void BonusLevelManager::SetSkyAndFog() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs) return;
  if (!isBoat) {
    rs->fogStartDistance = kRoadFogStart;
    rs->fogEndDistance = kRoadFogEnd;
  }
  if (auto* sky = Entry(skies, background_); sky && *sky) rs->skybox = *sky;
  if (auto* fog = Entry(fogColors, background_)) rs->fogColor = *fog;
}

void BonusLevelManager::BeginLevel() { gameObject().SetActive(true); }

void BonusLevelManager::Start() {
  // Read before the win overwrites it with what the kills earned.
  if (economy) levelReward_ = economy->maxReward;
  Session();
  if (clockAnimator) clockAnimator->gameObject().SetActive(true);
  Show(startCamera, false);
  isOver = false;
  StartCoroutine(VehicleChain());
  // Despite its name, secondsLeft_ keeps the full length of the current clock, against which the
  // filler is measured; levelSeconds is the value that counts down. With 15 seconds the marks fall
  // at 7.5 and 3.75.
  secondsLeft_ = levelSeconds;
  halfTime_ = levelSeconds * 0.5f;
  endTime_ = levelSeconds * 0.25f;
  StartCoroutine(StartSequence());
  if (planeTransform) planeTransform->SetPosition(sg::Vector3::zero());
  // The plane places itself from its own flight values every frame.
  if (plane) {
    plane->planeX = 0;
    plane->planeZ = 0;
  }
  // The gun on offer: the shop's choice, else the saved counter.
  GunShop* shop = FindGunShop();
  // Chosen once here and kept, so that the gun shown on the meter is the same one ShowRewards
  // marks at the end.
  rewardGun = shop ? shop->ChooseBonusGun() : GunRewardCounter();
  if (scoreMeter) scoreMeter->ShowGun(rewardGun);
}

// The clock starts one second in, while the tutorial stays up for two seconds more, so the first
// two seconds of play are timed with the hint still showing.
sg::Sequence BonusLevelManager::StartSequence() {
  SetText(hudKillText, std::to_string(kills_));
  Show(moveTutorial, true);
  co_await sg::Wait(1);
  isClockRunning = true;
  co_await sg::Wait(2);
  Show(moveTutorial, false);
}

void BonusLevelManager::Update() {
  if (isClockRunning && !isOver) TickClock();
  // Runs after the level is over too, so the follower stays with the plane through the end
  // sequence. Only the position is copied; the follower keeps its own rotation.
  if (planeFollower && planeTransform) planeFollower->SetPosition(planeTransform->position());
}

// Clock ------------------------------------------------------------------------------------------

std::string BonusLevelManager::ClockText(float secondsLeft) {
  // The cast drops the fraction, and the lower bound of 0 covers a last frame that overshoots:
  // -1.3 seconds still reads "0 : 00".
  const int whole = std::max(0, static_cast<int>(secondsLeft));
  return (whole < 10 ? "0 : 0" : "0 : ") + std::to_string(whole);
}

void BonusLevelManager::TickClock() {
  levelSeconds -= world().time().deltaTime;
  SetText(clockLabel, ClockText(levelSeconds));
  // The filler shows the share of the full length, so 6 of 15 seconds gives 0.4. The test avoids a
  // division by zero when the level length is 0.
  if (clockFiller) clockFiller->SetFillAmount(secondsLeft_ > 0 ? levelSeconds / secondsLeft_ : 0);
  // The quarter mark is tested first because a time below it is below the half mark too. In a 15
  // second level the warning colour and the animator start once, just under 7.5 seconds, and below
  // 3.75 the filler is set to red.
  if (levelSeconds < endTime_) {
    if (clockFiller) clockFiller->color = sg::Color(1, 0, 0, 1);
  } else if (levelSeconds < halfTime_ && !clockAnimOn_) {
    if (clockFiller) clockFiller->color = clockWarningColor;
    clockAnimOn_ = true;
    if (clockAnimator) clockAnimator->SetEnabled(true);
  }
  if (levelSeconds <= 0) TimeUp();
}

// A meter already at stage 2 goes straight to the win without an offer of extra time. Below that
// the panel opens and the heart's countdown ends the level unless an ad reward arrives first.
void BonusLevelManager::TimeUp() {
  isOver = true;
  clockAnimOn_ = false;
  if (clockAnimator) clockAnimator->SetEnabled(false);
  HidePanels(true);
  if (scoreMeter && scoreMeter->rewardStage >= 2) {
    EndLevel(false);
  } else {
    Show(timeUpPanel, true);
    sg::Ref<BonusLevelManager> self(this);
    if (timeUpHeartFiller) {
      heartDrain_ = sg::TweenFillAmount(*timeUpHeartFiller, 0, kHeartSeconds)
                        .SetEase(sg::Ease::Linear)
                        .SetDelay(kHeartDelay)
                        .OnComplete([self] {
                          if (self) self->EndAfterTimeUp();
                        });
    } else {
      // Without a heart image there is no tween to report its end, so a timer of the same length,
      // 0.5 + 6 = 6.5 seconds, ends the level instead.
      Invoke("EndAfterTimeUp", kHeartDelay + kHeartSeconds);
    }
  }
  isClockRunning = false;
}

// TimeUp starts either the tween or the timer, depending on the scene, so both are cancelled here
// and callers need not know which one is running.
void BonusLevelManager::StopHeartDrain() {
  heartDrain_.Kill();
  CancelInvoke("EndAfterTimeUp");
}

// Without an ad manager nothing happens and grant is not called, so the countdown simply goes on.
// The ad can finish after the manager is destroyed, hence the test on self before the member call.
void BonusLevelManager::RequestReward(const std::string& placement, void (BonusLevelManager::*grant)(bool)) {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  sg::Ref<BonusLevelManager> self(this);
  ads->ShowRewarded(placement, [self, grant](bool ok) {
    if (self) (self.get()->*grant)(ok);
  });
}

void BonusLevelManager::WatchAdForExtraTime() { RequestReward("Extra_Time", &BonusLevelManager::GrantExtraTime); }

void BonusLevelManager::GrantExtraTime(bool isSuccess) {
  // A reward that arrives after the heart ran out finds the level already over.
  if (!isSuccess || isWon) return;
  // Must happen before play resumes, or the countdown would still reach its end and call EndLevel
  // in the middle of the extra time.
  StopHeartDrain();
  // All four clock values change together, so the filler is measured against 30 seconds and the
  // colour marks move to 15 and 7.5. TimeUp has already cleared clockAnimOn_, which lets the
  // warning start again.
  levelSeconds = kExtraTime;
  secondsLeft_ = kExtraTime;
  halfTime_ = kExtraTime * 0.5f;
  endTime_ = kExtraTime * 0.25f;
  isClockRunning = true;
  isOver = false;
  Show(timeUpPanel, false);
  HidePanels(false);
  if (clockFiller) clockFiller->color = sg::Color(0, 1, 0, 1);
  // The drain leaves the heart partly empty, and the offer can come again when the extra time runs
  // out, so it is refilled for that.
  if (timeUpHeartFiller) timeUpHeartFiller->SetFillAmount(1);
}

// Kills and combos -------------------------------------------------------------------------------

void BonusLevelManager::AddKill(sg::Vector3 position) {
  // Written before the count is raised, hence the + 1: with a target of 20 and 4 kills so far,
  // this kill shows 15 to go.
  SetText(killText, std::to_string(killTarget - (kills_ + 1)));
  ++kills_;
  SetText(moneyText, std::to_string(MoneyFor(kills_)));
  if (scoreMeter) scoreMeter->ShowPoints(static_cast<float>(kills_));
  ShowBlastCombo(1, position);
  // Ends the level as TimeUp does but without the offer. A kill that lands after the win passes
  // this test again and is turned away by isWon in EndLevel.
  if (kills_ >= killTarget) {
    isClockRunning = false;
    isOver = true;
    clockAnimOn_ = false;
    if (clockAnimator) clockAnimator->SetEnabled(false);
    HidePanels(true);
    EndLevel(false);
  }
}

// The tests run from the top down, so each needs only a lower bound: 0 and 1 give colour 0, 2 and
// 3 give 1, 4 to 6 give 2, and 7 or more give 3.
int BonusLevelManager::ComboColorIndex(int combo, int current) {
  if (combo > 6) return 3;
  if (combo >= 4) return 2;
  if (combo >= 2) return 1;
  if (combo >= 0) return 0;
  return current;
}

void BonusLevelManager::ShowBlastCombo(int kills, sg::Vector3 position) {
  combo += kills;
  comboColor = ComboColorIndex(combo, comboColor);
  if (comboLabel) {
    sg::Camera* cam = mainCamera ? mainCamera.get() : sg::Camera::main(world());
    if (cam) {
      sg::Vector3 s = cam->WorldToScreenPoint(position);
      // The screen point's depth is dropped, so the label follows the kill across the screen but
      // stays at depth 0.
      comboLabel->SetPosition({s.x, s.y, 0});
    }
  }
  if (comboText) {
    if (auto* c = Entry(comboColors, comboColor)) comboText->color = *c;
    comboText->SetText("x" + std::to_string(combo));
  }
  if (comboAnimator) comboAnimator->SetTrigger("shake");
  // Cancelling first restarts the full 3 seconds on each kill. With kills at 0 and 2 seconds the
  // combo clears at 5; without the cancel the first timer would clear it at 3.
  CancelInvoke("ClearCombo");
  Invoke("ClearCombo", kComboSeconds);
}

// Only the count is reset. The label keeps its last text until the next kill, which shows x1.
void BonusLevelManager::ClearCombo() { combo = 0; }

// Vehicle chain ----------------------------------------------------------------------------------

void BonusLevelManager::PlaceAtFront(BonusVehicle& vehicle, int minGap, int maxGap) {
  sg::Random& rnd = world().random();
  const float x = static_cast<float>(rnd.Range(-3, 4));
  // The gap is measured from the vehicle placed last, not from the plane, so the row keeps growing
  // forward. From a spawn point at z 50, a gap of 12 asks for z 62.
  const float z = vehicleSpawnPoint.z + static_cast<float>(rnd.Range(minGap, maxGap));
  vehicle.PlaceFirst({x, 0, z});
  // Reads the position back from the vehicle, so the next gap starts from where PlaceFirst really
  // put it.
  vehicleSpawnPoint = vehicle.transform().position();
}

sg::Sequence BonusLevelManager::VehicleChain() {
  const sg::Vector3 plane = planeTransform ? planeTransform->position() : sg::Vector3::zero();
  // This is only the starting point of the row; the first vehicle adds its own gap of at least 10,
  // which puts it 50 or more ahead of the plane.
  vehicleSpawnPoint = plane + sg::Vector3(0, 0, static_cast<float>(world().random().Range(40, 60)));
  // A copy: a vehicle destroyed while the chain is laid out is moved by RecycleVehicle.
  std::vector<sg::Ref<BonusVehicle>> list = isBoat ? boats : trucks;
  for (auto& vehicle : list) {
    // Tested on each pass because a vehicle can be destroyed while the sequence waits between two
    // of them.
    if (!vehicle) continue;
    vehicle->isFirstSpawn = true;
    PlaceAtFront(*vehicle, 10, 15);
    vehicle->gameObject().SetActive(true);
    co_await sg::Wait(kVehicleGap);
  }
}

// Sends a used vehicle to the front of the row, so a fixed set of vehicles makes an endless chain.
// It is inactive while it moves, and the gap can be wider than in the first layout.
void BonusLevelManager::RecycleVehicle(BonusVehicle& vehicle) {
  vehicle.gameObject().SetActive(false);
  PlaceAtFront(vehicle, 10, 20);
  vehicle.gameObject().SetActive(true);
}

// End --------------------------------------------------------------------------------------------

void BonusLevelManager::EndAfterTimeUp() { EndLevel(true); }

int BonusLevelManager::MoneyFor(int kills) const {
  // With an economy the money is the level's reward, earned kill by kill up to the target, so
  // a bonus level pays like any other level; without one, a fixed sum per kill.
  if (economy && killTarget > 0) {
    // Multiplies before dividing to keep the precision: a reward of 30 with 7 of 20 kills gives
    // 210 / 20 = 10, while dividing first would give 7. Kills beyond the target add nothing.
    const long paid = static_cast<long>(levelReward_) * std::min(kills, killTarget) / killTarget;
    return static_cast<int>(paid);
  }
  return kills * kMoneyPerKill;
}

void BonusLevelManager::EndLevel(bool timeUp) {
  // The heart's end, a late kill and the clock can each arrive here, so the flag is set at once
  // and the reward and the chest sequence happen a single time.
  if (isWon) return;
  isWon = true;
  Show(timeUpPanel, false);
  if (clockAnimator) clockAnimator->gameObject().SetActive(false);
  SetText(hudKillText, std::to_string(kills_));
  // The card and the balance agree with the money the HUD counted.
  if (EconomyManager* economy = this->economy.get()) {
    economy->maxReward = MoneyFor(kills_);
    economy->SetReward(0, true);
  }
  HidePanels(true);
  StartCoroutine(ChestSequence(timeUp));
  if (LevelSession* session = Session(); session && interface)
    if (auto* name = Entry(interface->rocketModelNames, session->rocketModel)) SetText(hudRocketNameText, *name);
  if (auto* gun = Entry(gunNames, GunRewardCounter())) SetText(hudGunNameText, *gun);
  Show(indicator, false);
}

sg::Sequence BonusLevelManager::ChestSequence(bool timeUp) {
  sg::Time& time = world().time();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A win by kills or by a full enough meter opens with a slow-motion beat; an end after the
  // unanswered offer skips it.
  if (!timeUp) {
    time.timeScale = kChestSlowScale;
    co_await sg::Wait(0.4f);
    time.timeScale = 1;
  }
  Show(startCamera, true);
  // The plane still moves after isOver, so this speed takes effect: it slows to 5 here and rushes
  // off at 30 after the slow motion.
  if (plane) plane->moveSpeed = kEndSlowSpeed;
  co_await sg::Wait(0.8f);

  time.timeScale = kChestSlowScale;
  co_await sg::Wait(0.2f);

  if (plane) plane->moveSpeed = kEndFastSpeed;
  // The time scale belongs to the whole world, so each slow stretch has to put it back to 1 before
  // the sequence goes on.
  time.timeScale = 1;
  StopHeartDrain();
  ShowPart(FindGunShop(), &ShopStage::container, true);
  if (sunLight) tw.LocalRotate(*sunLight, kChestLight, kLightSeconds);
  co_await sg::Wait(0.5f);

  // Hides only the model, the first child. The plane's own object stays active, so its movement
  // and the follower carry on.
  if (planeTransform)
    if (sg::Transform* model = planeTransform->GetChild(0)) model->gameObject().SetActive(false);
  if (LevelSession* session = Session()) session->Shake(transform().position());
  Show(chest, true);
  if (chestSmoke) chestSmoke->Play();
  co_await sg::Wait(1.6f);

  if (PlaneShop* planeShop = PlaneShop::Instance.get()) ShowObject(planeShop->levelLock.get(), false);
  ShowPart(FindGunShop(), &ShopStage::lockedLook, false);
  ShowPart(FindGunShop(), &ShopStage::base, false);
  ShowPart(FindGunShop(), &ShopStage::unlockedLook, true);
  Show(bonusPanel, false);
  if (sunLight) tw.LocalRotate(*sunLight, kPlayLight, kLightSeconds);
  if (interface) {
    if (interface->winPanel) tw.Scale(interface->winPanel->transform(), 1.0f, kWinPanelSeconds);
    interface->Win(0);
  }
  ShowRewards();
  // Set before the wait, so leaving during these 0.4 seconds still lets OnDestroy save the
  // counter.
  winShown_ = true;
  co_await sg::Wait(0.4f);

  Show(chest, false);
  SaveCounter();
}

// Called from both the chest sequence and OnDestroy, so a flag limits it to one write. With a
// random background the count was not raised and there is nothing to save.
void BonusLevelManager::SaveCounter() {
  if (counterSaved_ || isRandomBackground_) return;
  counterSaved_ = true;
  world().prefs().SetInt(keys::bonusLevelprefNo.name, bonusLevelsPlayed_);
}

// Leaving before the win panel saves nothing, so the next visit starts from the same count.
void BonusLevelManager::OnDestroy() {
  // A player who leaves the win panel at once still has this bonus level counted.
  if (winShown_) SaveCounter();
}

void BonusLevelManager::ShowRewards() {
  GunShop* shop = FindGunShop();
  if (shop) shop->MarkBonusGun(rewardGun);
  else world().prefs().SetInt(keys::gunShopindiPref.name, rewardGun);
  const int reached = scoreMeter ? scoreMeter->rewardStage : 0;
  // While guns remain, the unlock panel needs stage 2 and names the gun. Once they are all
  // unlocked, stage 1 is enough and the panel shows the rocket model after the session's current
  // one.
  if (HasGunLeft()) {
    if (reached > 1) {
      if (auto* gun = Entry(gunNames, GunRewardCounter())) SetText(rewardNameText, *gun);
      Show(unlockPanel, true);
    }
  } else if (reached > 0) {
    LevelSession* session = Session();
    if (ShopStage* stage = Showcase(shop)) stage->ShowModel((session ? session->rocketModel : 0) + 1, false);
    Show(unlockPanel, true);
  }
  // Switches on one reward per stage reached, and stops at the number of children the container
  // has.
  if (rewardContainer)
    for (int i = 0; i < reached && i < rewardContainer->childCount(); ++i)
      rewardContainer->GetChild(i)->gameObject().SetActive(true);
}

void BonusLevelManager::WatchAdForRewards() { RequestReward("BonusReward", &BonusLevelManager::GrantMeterRewards); }

void BonusLevelManager::GrantMeterRewards(bool isSuccess) {
  // One claim per level: a second ad would move the level on twice.
  if (!isSuccess || claimed_) return;
  claimed_ = true;
  sg::Prefs::Transaction saving(world().prefs());  // every reward of the claim, together
  const int reached = scoreMeter ? scoreMeter->rewardStage : 0;
  LevelSession* session = Session();
  GunShop* shop = FindGunShop();
  // Rewards add up by stage: stage 1 saves the rocket and empties its fill amount, and stage 2
  // grants the gun as well.
  if (reached > 1 && shop) shop->GrantRewardGun();
  if (reached >= 1) {
    if (session) session->SavePrefs(keys::rocketNoPref.name, session->rocketModel);
    world().prefs().SetFloat(keys::RocketfillAmountPref.name, 0);
  }
  if (ShopStage* stage = Showcase(shop); stage && stage->rocketModels)
    stage->rocketModels->gameObject().SetActive(true);
  if (shop && shop->celebration) shop->celebration->RewardCollected(kClaimSeconds);
  Show(rewardSmoke, true);
  // Waits as long as the time handed to the celebration, 2 seconds, before the level changes.
  Invoke("MoveToNextLevel", kClaimSeconds);
}

void BonusLevelManager::MoveToNextLevel() {
  if (interface) interface->NextLevel();
}

SG_REGISTER_COMPONENT(BonusLevelManager)

}  // namespace game
