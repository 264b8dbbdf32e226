/*
 * Runs the enemy waves of a plane level from set-up to win. Start picks a wave plan and sends its
 * first wave, whose planes hold until ReleaseStartPlanes; SpawnWave sends the later ones after a
 * short delay. Planes and launched rockets both count in targetsLeft: EnemyPlane reports losses
 * through CheckWave or CheckRocketWave, and at 0 the next wave starts or the level is won.
 * Spawning draws from private pools refilled from the public lists. After a win the offered plane
 * can be unlocked and the stored level number raised.
 */
#include "plane/air_wave_manager.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "economy/reward_fill_meter.h"
#include "plane/enemy_plane.h"
#include "plane/gun_turret.h"
#include "rocketrun/enemy_missile.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {
namespace {

// Drops references whose object is gone and keeps the order of the rest, which matters for the
// plane pool because planes are taken from its front.
template <typename T>
void Prune(std::vector<sg::Ref<T>>& list) {
  std::erase_if(list, [](const sg::Ref<T>& r) { return !r; });
}

// A pool list back to every live entry of its array, in array order.
template <typename T>
void Refill(std::vector<sg::Ref<T>>& list, const std::vector<sg::Ref<T>>& from) {
  // The list is cleared before it is filled, so it must not be the same vector as the source.
  list.clear();
  for (const auto& r : from)
    if (r) list.push_back(r);
}

// The first component of an object that links the field, for shop parts known only by name.
sg::GameObject* LinkOn(sg::GameObject* holder, std::string_view field) {
  // A null holder is accepted, so the result of ReadLink can be passed straight in.
  if (!holder) return nullptr;
  for (auto& c : holder->components())
    if (sg::GameObject* g = ReadLink(c.get(), field)) return g;
  return nullptr;
}

}  // namespace

void AirWaveManager::Reflect(sg::TypeBuilder<AirWaveManager>& r) {
  r.Field("planes", &AirWaveManager::planes);
  r.Field("spawnPoints", &AirWaveManager::spawnPoints);
  r.Field("holdPoints", &AirWaveManager::holdPoints);
  r.Field("otherHoldPoints", &AirWaveManager::otherHoldPoints);
  r.Field("wavePlans", &AirWaveManager::wavePlans);
  r.Field("targetsLeft", &AirWaveManager::targetsLeft);
  r.Field("planNumber", &AirWaveManager::planNumber);
  r.Field("blastEffect", &AirWaveManager::blastEffect);
  r.Field("hitEffect", &AirWaveManager::hitEffect);
  r.Field("rocketBlastEffect", &AirWaveManager::rocketBlastEffect);
  r.Field("killCountText", &AirWaveManager::killCountText);
  r.Field("killCount", &AirWaveManager::killCount);
  r.Field("killCountAnimator", &AirWaveManager::killCountAnimator);
  r.Field("killCountCanvasText", &AirWaveManager::killCountCanvasText);
  r.Field("comboColors", &AirWaveManager::comboColors);
  r.Field("combo", &AirWaveManager::combo);
  r.Field("comboColor", &AirWaveManager::comboColor);
  r.Field("mainCamera", &AirWaveManager::mainCamera);
  r.Field("comboAnimator", &AirWaveManager::comboAnimator);
  r.Field("comboText", &AirWaveManager::comboText);
  r.Field("comboLabel", &AirWaveManager::comboLabel);
  r.Field("fillMeter", &AirWaveManager::fillMeter);
  r.Field("startPlanes", &AirWaveManager::startPlanes);
  r.Field("demoHoldPoint", &AirWaveManager::demoHoldPoint);
  r.Field("planeEntries", &AirWaveManager::planeEntries);
  r.Field("haptics", &AirWaveManager::haptics);
  r.Field("wavePanel", &AirWaveManager::wavePanel);
  r.Field("waveText", &AirWaveManager::waveText);
  r.Field("markers", &AirWaveManager::markers);
  r.Field("isBaseLevel", &AirWaveManager::isBaseLevel);
  r.Field("decalEffects", &AirWaveManager::decalEffects);
  r.Field("damageTexts", &AirWaveManager::damageTexts);
  r.Field("damageLabels", &AirWaveManager::damageLabels);
  r.Field("damageAnimators", &AirWaveManager::damageAnimators);
  r.Field("turret", &AirWaveManager::turret);
  r.Field("gunBlastEffects", &AirWaveManager::gunBlastEffects);
  r.Field("gunHitEffects", &AirWaveManager::gunHitEffects);
  r.Field("planeLevelNumber", &AirWaveManager::planeLevelNumber).Min(0);
  r.Field("failReported", &AirWaveManager::failReported);
  // SpawnWave, ClearCombo and MoveNextLevel are also started through Invoke with these same
  // strings, so a rename has to reach both places.
  r.Method("SpawnPlane", &AirWaveManager::SpawnPlane);
  r.Method("SpawnWave", &AirWaveManager::SpawnWave);
  r.Method("ReleaseStartPlanes", &AirWaveManager::ReleaseStartPlanes);
  r.Method("AddKills", &AirWaveManager::AddKills);
  r.Method("ClearCombo", &AirWaveManager::ClearCombo);
  r.Method("PickGunEffects", &AirWaveManager::PickGunEffects);
  r.Method("BlastSlowMotion", &AirWaveManager::BlastSlowMotion);
  r.Method("ClaimPlaneWithAd", &AirWaveManager::ClaimPlaneWithAd);
  r.Method("GrantPlane", &AirWaveManager::GrantPlane);
  r.Method("MoveNextLevel", &AirWaveManager::MoveNextLevel);
  r.Method("OpenShop", &AirWaveManager::OpenShop);
  r.Validate([](AirWaveManager& m, sg::Validator& v) {
    if (m.isBaseLevel) return;
    // A refilled pool would send destroyed planes again, and a wave waiting for them never ends.
    for (std::size_t i = 0; i < m.wavePlans.size(); ++i) {
      if (!m.wavePlans[i]) continue;
      const auto& waves = m.wavePlans[i]->planesPerWave;
      // The sum covers the whole plan: waves of 3 and 4 planes need 7 entries in planes, since
      // each entry flies once.
      const long total = std::accumulate(waves.begin(), waves.end(), 0L);
      if (total > static_cast<long>(m.planes.size()))
        v.Error("wavePlans", fmt::format("[{}] {}: {} planes in its waves, more than the {} planes of the scene", i,
                                          m.wavePlans[i]->name, total, m.planes.size()));
    }
  });
}

void AirWaveManager::Awake() {
  // The first manager to wake keeps the shared instance; a later one does not replace it while it
  // lives.
  if (!Instance) Instance = this;
  // A damaged store must not index the wave plans with a negative level, nor overflow the +1.
  planeLevelNumber = keys::ReadCount(world().prefs(), keys::planelevelNoPref);
}

void AirWaveManager::Start() {
  if (!isBaseLevel) SetUpLevel();
  audio_ = AudioManager::instance;
  PickGunEffects();
}

void AirWaveManager::Update() {
  if (markers.empty() || isBaseLevel) return;
  sg::Camera* cam = mainCamera ? mainCamera.get() : sg::Camera::main(world());
  const sg::Screen& screen = sg::Screen::Of(world());
  std::vector<sg::Transform*> unseen;
  auto consider = [&](sg::Transform* t) {
    if (!t || !cam) return;
    const sg::Vector3 p = cam->WorldToScreenPoint(t->position());
    // A point behind the camera can still project inside the screen rectangle, so it counts as
    // seen only with a positive depth as well.
    if (!(p.z > 0 && screen.Contains({p.x, p.y}))) unseen.push_back(t);
  };
  // A rocket that gets through costs health, so rockets come first.
  for (const auto& plane : planes) {
    if (!plane) continue;
    for (const auto* list : {&plane->missiles, &plane->bigMissiles})
      for (const auto& r : *list)
        if (r && r->inFlight && !r->hasHit && r->gameObject().activeInHierarchy())
          consider(r->body ? r->body.get() : &r->transform());
  }
  for (const auto& plane : planes)
    if (plane && !plane->isDead() && plane->gameObject().activeInHierarchy()) consider(&plane->transform());
  for (std::size_t i = 0; i < markers.size(); ++i) {
    sg::OffscreenIndicator* m = markers[i].get();
    if (!m) continue;
    // Markers go out in the order of unseen. With three markers, one hidden rocket and three
    // hidden planes, the rocket gets the first, two planes get the others and the last plane gets
    // none. Markers left over have their target cleared.
    sg::Transform* t = i < unseen.size() ? unseen[i] : nullptr;
    if (m->target.get() != t) m->target = t;
  }
}

// Level and waves -------------------------------------------------------------------------------

void AirWaveManager::SetUpLevel() {
  Refill(spawnPool_, spawnPoints);
  Refill(holdPool_, holdPoints);
  Refill(otherHoldPool_, otherHoldPoints);
  Refill(planePool_, planes);

  planNumber = planeLevelNumber;
  // Level numbers count from 0: with five shop entries, levels 0 to 4 play the plan of their own
  // number and level 5 is the first to enter the branch below.
  int levels = static_cast<int>(planeEntries.empty() ? wavePlans.size() : planeEntries.size());
  if (planeLevelNumber > levels - 1) {
    // Every plane level has been played: the plan of the plane the meter picks among those
    // still locked, so that the win never offers a plane the player owns.
    RewardFillMeter* meter = fillMeter ? fillMeter->GetComponent<RewardFillMeter>() : nullptr;
    if (meter) meter->allPlanesDone = true;
    const int jet = meter ? meter->PickRandomPlane() : -1;
    planNumber = PlanUnlocking(jet);
    // Nothing left to unlock: any designed plan, the later ones included.
    if (planNumber < 0) planNumber = world().random().Range(0, std::max(static_cast<int>(wavePlans.size()), 1));
  }
  if (wavePlans.empty()) return;
  if (planNumber >= static_cast<int>(wavePlans.size()) || !wavePlans[planNumber]) {
    sg::log::Warn("{}: AirWaveManager has no wave plan {}; playing plan 0", gameObject().path(), planNumber);
    planNumber = 0;
  }
  if (!wavePlans[planNumber]) return;
  const WavePlan& plan = *wavePlans[planNumber];
  waveCount_ = static_cast<int>(plan.planesPerWave.size());
  // Here wave_ is still 0. A plan of 3 and 4 planes gives waveCount_ 2 and targetsLeft 3, and the
  // loop below sends those three as start planes.
  targetsLeft = plan.planesPerWave.empty() ? 0 : plan.planesPerWave[wave_];
  ShowWave();
  for (int i = 0; i < targetsLeft; ++i) SpawnPlane(true);
}

// Goes from plan to shop entry to shop number: unlockedPlane is an index into planeEntries, while
// shopIndex is compared with the number stored on that entry's ShopEntry. The two need not be
// equal, so one must not be passed for the other.
int AirWaveManager::PlanUnlocking(int shopIndex) const {
  for (std::size_t i = 0; i < wavePlans.size(); ++i) {
    if (!wavePlans[i]) continue;
    const int item = wavePlans[i]->unlockedPlane;
    if (item < 0 || item >= static_cast<int>(planeEntries.size()) || !planeEntries[item]) continue;
    const sg::Json number = ReadField(ComponentNamed(planeEntries[item].get(), "ShopEntry"), "number");
    if (number.is_number_integer() && number.get<int>() == shopIndex) return static_cast<int>(i);
  }
  return -1;
}

// Gives 0 when no plan is in use, but hands on the plan's own value unchecked, so callers that
// index with it test or clamp it first, as GrantPlane and EnemyPlane::Start do.
int AirWaveManager::UnlockedPlane() const {
  if (planNumber < 0 || planNumber >= static_cast<int>(wavePlans.size()) || !wavePlans[planNumber]) return 0;
  return wavePlans[planNumber]->unlockedPlane;
}

float AirWaveManager::MeterShare() const {
  if (planNumber < 0 || planNumber >= static_cast<int>(wavePlans.size()) || !wavePlans[planNumber]) return 0;
  return wavePlans[planNumber]->meterShare;
}

void AirWaveManager::SpawnPlane(bool isStart) {
  // Destroyed planes cannot fly again, so the pools skip them.
  Prune(planePool_);
  if (planePool_.empty()) Refill(planePool_, planes);
  Prune(spawnPool_);
  if (spawnPool_.empty()) Refill(spawnPool_, spawnPoints);
  // The side is read before it is flipped at the end, and the reference makes the later erase act
  // on the pool itself rather than on a copy.
  std::vector<sg::Ref<sg::Transform>>& hold = otherSide_ ? otherHoldPool_ : holdPool_;
  const std::vector<sg::Ref<sg::Transform>>& holdAll = otherSide_ ? otherHoldPoints : holdPoints;
  Prune(hold);
  if (hold.empty()) Refill(hold, holdAll);
  if (planePool_.empty() || spawnPool_.empty() || hold.empty()) {
    sg::log::Warn("{}: AirWaveManager has no plane, spawn point or hold position left to spawn", gameObject().path());
    return;
  }
  // Planes leave in array order, while spawn and hold points are drawn at random. The order of
  // planes in the scene therefore decides which one comes first.
  sg::Ref<EnemyPlane> p = planePool_.front();
  int si = world().random().Range(0, static_cast<int>(spawnPool_.size()));
  sg::Ref<sg::Transform> s = spawnPool_[si];
  int mi = world().random().Range(0, static_cast<int>(hold.size()));
  sg::Ref<sg::Transform> m = hold[mi];
  // The start planes of plan 0 fly to the demo point. No hold point is used up for them, so the
  // draw above is not erased from its pool.
  bool demo = planNumber == 0 && isStart && demoHoldPoint;
  if (demo) m = demoHoldPoint;

  // A drawn point leaves the pool until the pool runs out, so neighbouring planes spread out: with
  // three spawn points, the first three planes get different ones and the fourth draws from a full
  // pool again.
  spawnPool_.erase(spawnPool_.begin() + si);
  if (spawnPool_.empty()) Refill(spawnPool_, spawnPoints);
  if (!demo) {
    hold.erase(hold.begin() + mi);
    if (hold.empty()) Refill(hold, holdAll);
  }
  // Planes of later waves may attack as soon as they reach their hold point; start planes stay
  // there until ReleaseStartPlanes sets the same flag.
  if (!isStart) p->isReleased = true;
  p->MovePlane(s->position(), m.get());
  planePool_.erase(planePool_.begin());
  if (planePool_.empty()) Refill(planePool_, planes);
  if (isStart) startPlanes.push_back(p);
  otherSide_ = !otherSide_;
}

// Takes the plane count from targetsLeft, so whoever schedules this must set targetsLeft to the
// new wave's size beforehand.
void AirWaveManager::SpawnWave() {
  for (int i = 0; i < targetsLeft; ++i) SpawnPlane(false);
}

void AirWaveManager::ReleaseStartPlanes() {
  for (auto& p : startPlanes)
    if (p) p->isReleased = true;
}

// The way out for planes: a loss counts as a kill, raises the combo and, when it was the last
// target, moves on. Dropping from 2 to 1 stops here; dropping from 1 to 0 calls NextWave.
void AirWaveManager::CheckWave(sg::Vector3 pos) {
  if (targetsLeft != 0) {
    --targetsLeft;
    AddKillCount(pos);
  }
  ShowKillCombo(pos);
  if (targetsLeft != 0) return;
  NextWave();
}

// The way out for rockets, which give neither kill nor combo. A wave of one plane that launches
// two rockets goes from 1 to 3 targets; the plane's loss leaves 2, and the second rocket's loss
// ends the wave.
void AirWaveManager::CheckRocketWave(sg::Vector3) {
  if (targetsLeft != 0) {
    --targetsLeft;
    if (targetsLeft != 0) return;
  }
  ++wave_;
  if (wave_ < waveCount_) {
    targetsLeft = wavePlans[planNumber]->planesPerWave[wave_];
    ShowWave();
    Invoke("SpawnWave", kNextWaveDelay);
    return;
  }
  // A rocket ends the level without stopping the gun and without slow motion.
  WinLevel(false);
}

void AirWaveManager::NextWave() {
  ++wave_;
  // waveCount_ stays 0 until SetUpLevel has found a plan, so passing this test means there was a
  // plan at planNumber to read.
  if (wave_ < waveCount_) {
    targetsLeft = wavePlans[planNumber]->planesPerWave[wave_];
    ShowWave();
    Invoke("SpawnWave", kNextWaveDelay);
    return;
  }
  WinLevel(true);
}

void AirWaveManager::ShowWave() {
  if (waveText) waveText->SetText(fmt::format("{}/{}", wave_ + 1, waveCount_));
}

// With stopGun the turret is switched off and the slow motion runs; either way the wave panel is
// hidden and the interface gets the same win delay.
void AirWaveManager::WinLevel(bool stopGun) {
  if (stopGun) {
    if (turret) {
      turret->isLive = false;
      turret->StopShooting();
    }
  }
  if (wavePanel) wavePanel->SetActive(false);
  if (stopGun) StartCoroutine(SlowMotion());
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->Win(kWinDelay);
}

// The waits run on scaled time, so 0.4 s at scale 0.6 lasts about 0.67 real seconds. The last line
// has to be reached, since nothing else here puts the time scale back to 1.
sg::Sequence AirWaveManager::SlowMotion() {
  sg::Time& t = world().time();
  co_await sg::Wait(kSlowDelay);
  t.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  t.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  t.timeScale = 1;
}

void AirWaveManager::BlastSlowMotion() { StartCoroutine(SlowMotion()); }

// Kills and combos ------------------------------------------------------------------------------

void AirWaveManager::ShowKillCount() {
  std::string n = std::to_string(killCount);
  if (killCountText) killCountText->SetText(n);
  if (killCountCanvasText) killCountCanvasText->SetText(n);
  if (killCountAnimator) killCountAnimator->SetTrigger("go");
}

void AirWaveManager::AddKillCount(sg::Vector3) {
  ++killCount;
  ShowKillCount();
}

// Adds several kills to the counter at once; the combo and targetsLeft are left as they are.
void AirWaveManager::AddKills(int no) {
  killCount += no;
  ShowKillCount();
}

// Combos 1 and 2 give colours 0 and 1, 3 and 4 give 2, and 5 or more give 3; an empty combo keeps
// the previous colour.
int AirWaveManager::KillComboColor(int combo, int previous) {
  if (combo <= 0) return previous;
  if (combo == 1) return 0;
  if (combo == 2) return 1;
  if (combo <= 4) return 2;
  return 3;
}

// Wider bands than for single kills, as one blast can add many: 0 to 4, 5 to 9, 10 to 14, and 15
// up.
int AirWaveManager::BlastComboColor(int combo, int previous) {
  if (combo < 0) return previous;
  if (combo < 5) return 0;
  if (combo < 10) return 1;
  if (combo < 15) return 2;
  return 3;
}

void AirWaveManager::ShowKillCombo(sg::Vector3 pos) {
  ++combo;
  comboColor = KillComboColor(combo, comboColor);
  ShowCombo(pos);
}

// Shares its counter with ShowKillCombo, only the colour bands differ. A blast of 3 on a combo of
// 4 shows x7 in colour 1; one more single kill shows x8 in colour 3.
void AirWaveManager::ShowBlastCombo(int kills, sg::Vector3 pos) {
  combo += kills;
  comboColor = BlastComboColor(combo, comboColor);
  ShowCombo(pos);
}

void AirWaveManager::ShowCombo(sg::Vector3 pos) {
  if (comboLabel) comboLabel->SetPosition(ScreenPoint(pos));
  if (comboText) {
    if (comboColor >= 0 && comboColor < static_cast<int>(comboColors.size()))
      comboText->color = comboColors[comboColor];
    comboText->SetText("x" + std::to_string(combo));
  }
  if (comboAnimator) comboAnimator->SetTrigger("shake");
  // Restarts the countdown. Without the cancel, the timer of an earlier kill would clear a combo
  // that is still growing.
  CancelInvoke("ClearCombo");
  Invoke("ClearCombo", kComboSeconds);
}

// The label goes with the combo: it read "x3" long after the combo was back to 0.
void AirWaveManager::ClearCombo() {
  combo = 0;
  if (comboText) comboText->SetText("");
}

sg::Vector3 AirWaveManager::ScreenPoint(sg::Vector3 world) const {
  // The parameter hides the world() method, hence this->. Without a camera the point is returned
  // unprojected.
  sg::Camera* cam = mainCamera ? mainCamera.get() : sg::Camera::main(this->world());
  if (!cam) return world;
  sg::Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y, 0};
}

void AirWaveManager::ShowBossDamage(sg::Vector3 pos, int) {
  // The three lists are used in parallel, so the shortest one sets how many labels can be indexed.
  int n = static_cast<int>(std::min({damageTexts.size(), damageLabels.size(), damageAnimators.size()}));
  if (n == 0) return;
  if (nextDamageLabel_ >= n) nextDamageLabel_ = 0;
  int i = nextDamageLabel_;
  if (damageLabels[i]) damageLabels[i]->SetPosition(ScreenPoint(pos));
  if (sg::Text* t = damageTexts[i].get()) {
    // The number is drawn, not taken from the damage passed in: 5 times 1 to 5, so -5 up to -25.
    t->SetText("-" + std::to_string(5 * world().random().Range(1, 6)));
    // With two or more colours, colour 0 is not drawn. The test on k keeps a shorter list from
    // being read past its end.
    int k = world().random().Range(1, static_cast<int>(comboColors.size()));
    if (k < static_cast<int>(comboColors.size())) t->color = comboColors[k];
  }
  if (damageAnimators[i]) damageAnimators[i]->SetTrigger("kill");
  nextDamageLabel_ = (i + 1) % n;
}

// Shared effects --------------------------------------------------------------------------------

void AirWaveManager::PickGunEffects() {
  // A gun without an entry keeps the effects already set. PlayBlast reads gunNumber anew for its
  // sound, so after a gun change this must run again to keep effect and sound together.
  int g = turret ? turret->gunNumber : 0;
  if (g >= 0 && g < static_cast<int>(gunBlastEffects.size())) blastEffect = gunBlastEffects[g];
  if (g >= 0 && g < static_cast<int>(gunHitEffects.size())) hitEffect = gunHitEffects[g];
}

namespace {
void Replay(sg::ParticleSystem* p, sg::Vector3 pos) {
  if (!p) return;
  // Each effect is a single shared object: a new hit cuts short the one still playing and starts
  // again at the new place.
  p->Stop(true, true);
  p->transform().SetPosition(pos);
  p->Play();
}
VibrationManager* Haptics(const sg::Ref<VibrationManager>& linked) {
  return linked ? linked.get() : VibrationManager::instance.get();
}
}  // namespace

void AirWaveManager::PlayBlast(sg::Vector3 pos) {
  Replay(blastEffect.get(), pos);
  if (audio_) audio_->PlayGunClip("blast", turret ? turret->gunNumber : 0, true);
  if (VibrationManager* h = Haptics(haptics)) h->VibrateSuccess();
}

// EnemyPlane passes 0 for a bullet on a plane and 1 for a rocket that is hit but not finished.
void AirWaveManager::PlayHit(sg::Vector3 pos, int sound) {
  Replay(hitEffect.get(), pos);
  if (audio_) audio_->Play(sound != 0 ? "bulletconcrete" : "bullethit");
}

void AirWaveManager::PlayDecalHit(sg::Vector3 pos) {
  if (decalEffects.empty()) return;
  // The effects take turns, so with three of them the first is reused on the fourth hit. This
  // check covers a list that has become shorter since the last call.
  if (nextDecal_ >= static_cast<int>(decalEffects.size())) nextDecal_ = 0;
  Replay(decalEffects[nextDecal_].get(), pos);
  nextDecal_ = (nextDecal_ + 1) % static_cast<int>(decalEffects.size());
}

void AirWaveManager::PlayRocketHit(sg::Vector3 pos) {
  Replay(rocketBlastEffect.get(), pos);
  if (audio_) audio_->Play("blast");
  if (VibrationManager* h = Haptics(haptics)) h->VibrateCollect();
}

// The plane offer after a win -----------------------------------------------------------------

void AirWaveManager::ClaimPlaneWithAd() {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  // The ad may finish after this manager is gone, so the callback holds a reference it can test
  // instead of a bare pointer.
  sg::Ref<AirWaveManager> self(this);
  ads->ShowRewarded("LevelWin_PlaneBuy", [self](bool ok) {
    if (self) self->GrantPlane(ok);
  });
}

void AirWaveManager::GrantPlane(bool isSuccess) {
  if (!isSuccess) return;
  sg::Prefs::Transaction saving(world().prefs());  // the plane and its shop mark, together
  sg::Component* shop = FindComponentNamed(world(), "PlaneShop");
  int item = UnlockedPlane();
  // The shop's reward grant unlocks its current item; a link cannot be written by name, so
  // the plane's entry is unlocked directly, which is what that grant does.
  if (shop && item >= 0 && item < static_cast<int>(planeEntries.size()) && planeEntries[item])
    CallOn(planeEntries[item], "Unlock");
  if (shop) CallOn(ReadLink(shop, "celebration"), "RewardCollected", sg::MethodArg::Float(kRewardSeconds));
  // The same duration goes to the celebration and to this delay, so the level moves on as the
  // celebration's time is up. This also happens without a shop.
  Invoke("MoveNextLevel", kRewardSeconds);
  world().prefs().SetInt(keys::planeShopindiPref.name, -1);
  if (shop) {
    if (sg::GameObject* base = LinkOn(ReadLink(shop, "stage"), "base")) base->SetActive(false);
  }
}

void AirWaveManager::MoveNextLevel() {
  sg::Prefs::Transaction saving(world().prefs());  // with the interface's moving on
  ++planeLevelNumber;
  // Stored before the interface moves on, because Awake of the next level reads its number from
  // here. Without an interface the raised number is still saved.
  world().prefs().SetInt(keys::planelevelNoPref.name, planeLevelNumber);
  LevelInterface* ui = LevelInterface::Instance.get();
  if (!ui) return;
  // The win's level reward is paid on this way on too (the card shows it), once.
  if (!rewardPaid_) {
    // Set before the call, so a second pass through here cannot pay again.
    rewardPaid_ = true;
    CallOn(ui->economy, "PayLevelReward");
  }
  ui->SkipNextLevel();
}

void AirWaveManager::OpenShop() {
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->GoToShop(UnlockedPlane());
}

SG_REGISTER_COMPONENT(AirWaveManager)

}  // namespace game
