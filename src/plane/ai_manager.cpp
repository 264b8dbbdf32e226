/*
 * Drives a plane level as a chain of waves: Start picks a wave plan from the saved level number
 * and spawns the first wave, and reported kills then count planeCount down until the next wave is
 * scheduled or the level is won. Spawning draws from working copies of the scene's lists, which
 * are refilled when they run empty. Kills also feed a combo counter with a timeout, shown as a
 * label at the kill's place on the screen. The shared hit and blast effects work apart from the
 * waves, so they also serve base levels. After a win, the buying path unlocks the plan's plane and
 * moves the saved level on by one.
 */
#include "plane/ai_manager.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "economy/rocket_fill.h"
#include "plane/ai_plane.h"
#include "plane/shooter_cntrl.h"
#include "rocketrun/rocket_obs.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {
namespace {

template <typename T>
void Prune(std::vector<sg::Ref<T>>& list) {
  // A reference whose object has been destroyed tests false, so this drops dead entries and keeps
  // the order of the rest.
  std::erase_if(list, [](const sg::Ref<T>& r) { return !r; });
}

// A pool list back to every live entry of its array, in array order.
template <typename T>
void Refill(std::vector<sg::Ref<T>>& list, const std::vector<sg::Ref<T>>& from) {
  list.clear();
  for (const auto& r : from)
    if (r) list.push_back(r);
}

// The first component of an object that links the field, for shop parts known only by name.
sg::GameObject* LinkOn(sg::GameObject* holder, std::string_view field) {
  if (!holder) return nullptr;
  for (auto& c : holder->components())
    if (sg::GameObject* g = ReadLink(c.get(), field)) return g;
  return nullptr;
}

}  // namespace

// Invoke finds SpawnWave, DisaBleCombo and MoveNextLevel by the strings registered here, so
// renaming one means changing its Invoke and CancelInvoke calls too.
void AIManager::Reflect(sg::TypeBuilder<AIManager>& r) {
  r.Field("planes", &AIManager::planes);
  r.Field("startPos", &AIManager::startPos);
  r.Field("movePos", &AIManager::movePos);
  r.Field("movePos1", &AIManager::movePos1);
  r.Field("waveCounts", &AIManager::waveCounts);
  r.Field("planeCount", &AIManager::planeCount);
  r.Field("planeLevelNo", &AIManager::planeLevelNo);
  r.Field("blastParticle", &AIManager::blastParticle);
  r.Field("bulletParticle", &AIManager::bulletParticle);
  r.Field("RocketBlastParticle", &AIManager::RocketBlastParticle);
  r.Field("killcountText", &AIManager::killcountText);
  r.Field("killCount", &AIManager::killCount);
  r.Field("killcountAnim", &AIManager::killcountAnim);
  r.Field("killcountCanvasText", &AIManager::killcountCanvasText);
  r.Field("bonusColors", &AIManager::bonusColors);
  r.Field("comboNo", &AIManager::comboNo);
  r.Field("bonusColorNo", &AIManager::bonusColorNo);
  r.Field("MainCam", &AIManager::MainCam);
  r.Field("CombocountAnim", &AIManager::CombocountAnim);
  r.Field("CombocountText", &AIManager::CombocountText);
  r.Field("ComboTextParent", &AIManager::ComboTextParent);
  r.Field("rocketFillObj", &AIManager::rocketFillObj);
  r.Field("startPlaneList", &AIManager::startPlaneList);
  r.Field("demoMovePos", &AIManager::demoMovePos);
  r.Field("planeshopItems", &AIManager::planeshopItems);
  r.Field("vM", &AIManager::vM);
  r.Field("wavePanel", &AIManager::wavePanel);
  r.Field("waveText", &AIManager::waveText);
  r.Field("markers", &AIManager::markers);
  r.Field("isBaseLevel", &AIManager::isBaseLevel);
  r.Field("DecalEffect", &AIManager::DecalEffect);
  r.Field("bosshealthText", &AIManager::bosshealthText);
  r.Field("bosshealthTextParent", &AIManager::bosshealthTextParent);
  r.Field("bossHealthAnim", &AIManager::bossHealthAnim);
  r.Field("sC", &AIManager::sC);
  r.Field("gunExplodeParticle", &AIManager::gunExplodeParticle);
  r.Field("gunHitParticle", &AIManager::gunHitParticle);
  r.Field("planelevelNoPref", &AIManager::planelevelNoPref).Min(0);
  r.Field("isEventCalled", &AIManager::isEventCalled);
  r.Method("SpawnPlane", &AIManager::SpawnPlane);
  r.Method("SpawnWave", &AIManager::SpawnWave);
  r.Method("EnableMovePlane", &AIManager::EnableMovePlane);
  r.Method("AddKillWholeCount", &AIManager::AddKillWholeCount);
  r.Method("DisaBleCombo", &AIManager::DisaBleCombo);
  r.Method("SetExplosion", &AIManager::SetExplosion);
  r.Method("BlastSlowMo", &AIManager::BlastSlowMo);
  r.Method("RvBuyPlane", &AIManager::RvBuyPlane);
  r.Method("BuyPlane", &AIManager::BuyPlane);
  r.Method("MoveNextLevel", &AIManager::MoveNextLevel);
  r.Method("OpenShop", &AIManager::OpenShop);
  r.Validate([](AIManager& m, sg::Validator& v) {
    if (m.isBaseLevel) return;
    // A refilled pool would send destroyed planes again, and a wave waiting for them never ends.
    for (std::size_t i = 0; i < m.waveCounts.size(); ++i) {
      if (!m.waveCounts[i]) continue;
      const auto& waves = m.waveCounts[i]->planescount;
      // The sum covers the whole plan, not its largest wave: waves of 3, 4 and 5 need 12 planes in
      // the scene, because a shot plane cannot fly in a later wave.
      const long total = std::accumulate(waves.begin(), waves.end(), 0L);
      if (total > static_cast<long>(m.planes.size()))
        v.Error("waveCounts", fmt::format("[{}] {}: {} planes in its waves, more than the {} planes of the scene", i,
                                          m.waveCounts[i]->name, total, m.planes.size()));
    }
  });
}

void AIManager::Awake() {
  // The first manager to wake keeps the slot; a later one leaves it alone while that one lives.
  if (!Instance) Instance = this;
  // A damaged store must not index the wave plans with a negative level, nor overflow the +1.
  planelevelNoPref = keys::ReadCount(world().prefs(), keys::planelevelNoPref);
}

void AIManager::Start() {
  // Relies on Awake having read planelevelNoPref, which chooses the wave plan.
  if (!isBaseLevel) SetUpLevel();
  aM_ = AudioManager::instance;
  SetExplosion();
}

void AIManager::Update() {
  if (markers.empty() || isBaseLevel) return;
  sg::Camera* cam = MainCam ? MainCam.get() : sg::Camera::main(world());
  const sg::Screen& screen = sg::Screen::Of(world());
  // Filled in order of priority, rockets before planes, because the markers are dealt out from the
  // front: with 2 markers and 3 unseen objects, the third gets none.
  std::vector<sg::Transform*> unseen;
  auto consider = [&](sg::Transform* t) {
    if (!t || !cam) return;
    const sg::Vector3 p = cam->WorldToScreenPoint(t->position());
    // The depth test is needed because a point behind the camera can still project to coordinates
    // inside the screen.
    if (!(p.z > 0 && screen.Contains({p.x, p.y}))) unseen.push_back(t);
  };
  // A rocket that gets through costs health, so rockets come first.
  for (const auto& plane : planes) {
    if (!plane) continue;
    for (const auto* list : {&plane->rockets, &plane->Bigrockets})
      for (const auto& r : *list)
        if (r && r->canmove && !r->isDone && r->gameObject().activeInHierarchy())
          consider(r->Rocket ? r->Rocket.get() : &r->transform());
  }
  for (const auto& plane : planes)
    if (plane && !plane->isDead() && plane->gameObject().activeInHierarchy()) consider(&plane->transform());
  for (std::size_t i = 0; i < markers.size(); ++i) {
    sg::OffscreenIndicator* m = markers[i].get();
    if (!m) continue;
    // Markers beyond the end of the list get a null target, which releases them from an object
    // that has come into view or is gone.
    sg::Transform* t = i < unseen.size() ? unseen[i] : nullptr;
    if (m->target.get() != t) m->target = t;
  }
}

// Level and waves -------------------------------------------------------------------------------

void AIManager::SetUpLevel() {
  // The dummy lists are working pools that spawning uses up; the designer's lists stay whole so
  // that the pools can be refilled from them.
  Refill(dummyStartPos_, startPos);
  Refill(dummyMovePos_, movePos);
  Refill(dummyMovePos1_, movePos1);
  Refill(dummyplanes_, planes);

  planeLevelNo = planelevelNoPref;
  // Levels count from 0, so with 5 shop planes the saved numbers 0 to 4 play their own plan and 5
  // or more takes the branch below.
  int levels = static_cast<int>(planeshopItems.empty() ? waveCounts.size() : planeshopItems.size());
  if (planelevelNoPref > levels - 1) {
    // Every plane level has been played: the plan of the plane the meter picks among those
    // still locked, so that the win never offers a plane the player owns.
    rocketFill* meter = rocketFillObj ? rocketFillObj->GetComponent<rocketFill>() : nullptr;
    if (meter) meter->allplaneDone = true;
    // Without a meter the index is -1, which normally matches no shop plane and so leads to the
    // random plan below.
    const int jet = meter ? meter->SetrandomJet() : -1;
    planeLevelNo = PlanUnlocking(jet);
    // Nothing left to unlock: any designed plan, the later ones included.
    if (planeLevelNo < 0) planeLevelNo = world().random().Range(0, std::max(static_cast<int>(waveCounts.size()), 1));
  }
  if (waveCounts.empty()) return;
  // The saved number can pass the test against the shop's planes and still have no plan, when
  // there are fewer plans than planes.
  if (planeLevelNo >= static_cast<int>(waveCounts.size()) || !waveCounts[planeLevelNo]) {
    sg::log::Warn("{}: AIManager has no wave plan {}; playing plan 0", gameObject().path(), planeLevelNo);
    planeLevelNo = 0;
  }
  if (!waveCounts[planeLevelNo]) return;
  const waveSpawner& plan = *waveCounts[planeLevelNo];
  totalWaveNo_ = static_cast<int>(plan.planescount.size());
  // waveNo_ is still 0 here, so this is the size of the first wave; the check keeps a plan without
  // waves from being indexed.
  planeCount = plan.planescount.empty() ? 0 : plan.planescount[waveNo_];
  ShowWave();
  // Planes spawned with true are held in startPlaneList until EnableMovePlane releases them; later
  // waves are released as they spawn.
  for (int i = 0; i < planeCount; ++i) SpawnPlane(true);
}

// Two numberings meet here: planesUnlockNo is a position in planeshopItems, while shopIndex is
// compared with the sI value stored on that item. If plan 2 has planesUnlockNo 4 and item 4 holds
// sI 7, then PlanUnlocking(7) returns 2.
int AIManager::PlanUnlocking(int shopIndex) const {
  for (std::size_t i = 0; i < waveCounts.size(); ++i) {
    if (!waveCounts[i]) continue;
    const int item = waveCounts[i]->planesUnlockNo;
    if (item < 0 || item >= static_cast<int>(planeshopItems.size()) || !planeshopItems[item]) continue;
    const sg::Json sI = ReadField(ComponentNamed(planeshopItems[item].get(), "shopItems"), "sI");
    if (sI.is_number_integer() && sI.get<int>() == shopIndex) return static_cast<int>(i);
  }
  return -1;
}

// Changes nothing despite its name: it reads the current plan's planesUnlockNo, a position in
// planeshopItems, and gives 0 when there is no current plan.
int AIManager::SetPlaneUnlock() const {
  if (planeLevelNo < 0 || planeLevelNo >= static_cast<int>(waveCounts.size()) || !waveCounts[planeLevelNo]) return 0;
  return waveCounts[planeLevelNo]->planesUnlockNo;
}

float AIManager::SetPlaneFillPercent() const {
  if (planeLevelNo < 0 || planeLevelNo >= static_cast<int>(waveCounts.size()) || !waveCounts[planeLevelNo]) return 0;
  return waveCounts[planeLevelNo]->fillpercent;
}

// Takes planes in list order, but draws the spawn point and hold position at random without
// putting them back, so no entry is drawn twice until its pool has been used up. planeCount is
// left alone, since the callers loop over it.
void AIManager::SpawnPlane(bool isstart) {
  // Destroyed planes cannot fly again, so the pools skip them.
  Prune(dummyplanes_);
  if (dummyplanes_.empty()) Refill(dummyplanes_, planes);
  Prune(dummyStartPos_);
  if (dummyStartPos_.empty()) Refill(dummyStartPos_, startPos);
  // isRev_ flips after each successful spawn, so successive planes take their hold positions from
  // movePos and movePos1 in turn. This must be a reference, because the erase below has to reach
  // the member pool.
  std::vector<sg::Ref<sg::Transform>>& hold = isRev_ ? dummyMovePos1_ : dummyMovePos_;
  const std::vector<sg::Ref<sg::Transform>>& holdAll = isRev_ ? movePos1 : movePos;
  Prune(hold);
  if (hold.empty()) Refill(hold, holdAll);
  if (dummyplanes_.empty() || dummyStartPos_.empty() || hold.empty()) {
    sg::log::Warn("{}: AIManager has no plane, spawn point or hold position left to spawn", gameObject().path());
    return;
  }
  // Plane, spawn point and hold position are copied out as references of their own, because the
  // erases and refills below invalidate the pool entries they came from.
  sg::Ref<AIPlane> p = dummyplanes_.front();
  int si = world().random().Range(0, static_cast<int>(dummyStartPos_.size()));
  sg::Ref<sg::Transform> s = dummyStartPos_[si];
  int mi = world().random().Range(0, static_cast<int>(hold.size()));
  sg::Ref<sg::Transform> m = hold[mi];
  // On plan 0 each starting plane goes to demoMovePos, if it is linked; the position drawn above
  // then stays in its pool.
  bool demo = planeLevelNo == 0 && isstart && demoMovePos;
  if (demo) m = demoMovePos;

  dummyStartPos_.erase(dummyStartPos_.begin() + si);
  if (dummyStartPos_.empty()) Refill(dummyStartPos_, startPos);
  if (!demo) {
    hold.erase(hold.begin() + mi);
    if (hold.empty()) Refill(hold, holdAll);
  }
  // Planes of later waves are not in startPlaneList, so EnableMovePlane would not reach them; they
  // get their release here.
  if (!isstart) p->movePlane = true;
  p->MovePlane(s->position(), m.get());
  dummyplanes_.erase(dummyplanes_.begin());
  if (dummyplanes_.empty()) Refill(dummyplanes_, planes);
  if (isstart) startPlaneList.push_back(p);
  isRev_ = !isRev_;
}

// Runs by name half a second after a wave ends and reads planeCount at that moment, so the new
// wave's size must be set before the call is scheduled.
void AIManager::SpawnWave() {
  for (int i = 0; i < planeCount; ++i) SpawnPlane(false);
}

void AIManager::EnableMovePlane() {
  for (auto& p : startPlaneList)
    if (p) p->movePlane = true;
}

// planeCount is the number of planes of the wave still to be dealt with. With 2 left, the first
// kill lowers it to 1 and returns; the second lowers it to 0 and starts the next wave.
void AIManager::CheckWave(sg::Vector3 pos) {
  if (planeCount != 0) {
    --planeCount;
    AddKillCount(pos);
  }
  ShowBonusKill(pos);
  if (planeCount != 0) return;
  NextWave();
}

// Advances the waves as CheckWave does, but leaves the kill counter and the combo untouched.
void AIManager::CheckRocketWave(sg::Vector3) {
  if (planeCount != 0) {
    --planeCount;
    if (planeCount != 0) return;
  }
  ++waveNo_;
  if (waveNo_ < totalWaveNo_) {
    planeCount = waveCounts[planeLevelNo]->planescount[waveNo_];
    ShowWave();
    Invoke("SpawnWave", kNextWaveDelay);
    return;
  }
  // A rocket ends the level without stopping the gun and without slow motion.
  WinLevel(false);
}

void AIManager::NextWave() {
  ++waveNo_;
  // waveNo_ counts from 0, so with 3 waves it goes 0, 1, 2 and the step to 3 wins. The test also
  // guards the index below, as totalWaveNo_ is the length of that same list.
  if (waveNo_ < totalWaveNo_) {
    planeCount = waveCounts[planeLevelNo]->planescount[waveNo_];
    ShowWave();
    Invoke("SpawnWave", kNextWaveDelay);
    return;
  }
  WinLevel(true);
}

void AIManager::ShowWave() {
  if (waveText) waveText->SetText(fmt::format("{}/{}", waveNo_ + 1, totalWaveNo_));
}

// stopGun also decides on the slow motion; hiding the wave panel and announcing the win after
// kWinDelay happen either way.
void AIManager::WinLevel(bool stopGun) {
  if (stopGun) {
    if (sC) {
      sC->StartMoving = false;
      sC->StopSHooting();
    }
  }
  if (wavePanel) wavePanel->SetActive(false);
  if (stopGun) StartCoroutine(SlowMO());
  if (IngameUI* ui = IngameUI::Instance.get()) ui->Win(kWinDelay);
}

sg::Sequence AIManager::SlowMO() {
  sg::Time& t = world().time();
  co_await sg::Wait(kSlowDelay);
  t.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  t.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  t.timeScale = 1;
}

void AIManager::BlastSlowMo() { StartCoroutine(SlowMO()); }

// Kills and combos ------------------------------------------------------------------------------

void AIManager::ShowKillCount() {
  std::string n = std::to_string(killCount);
  if (killcountText) killcountText->SetText(n);
  if (killcountCanvasText) killcountCanvasText->SetText(n);
  if (killcountAnim) killcountAnim->SetTrigger("go");
}

void AIManager::AddKillCount(sg::Vector3) {
  ++killCount;
  ShowKillCount();
}

// Adds several kills at once to the counter, without touching the combo or the wave's planeCount.
void AIManager::AddKillWholeCount(int no) {
  killCount += no;
  ShowKillCount();
}

// Expects the combo after it was raised: 1 gives colour 0, 2 gives 1, 3 and 4 give 2, and 5 or
// more gives 3. A combo of 0 or less keeps the previous colour.
int AIManager::KillComboColor(int combo, int previous) {
  if (combo <= 0) return previous;
  if (combo == 1) return 0;
  if (combo == 2) return 1;
  if (combo <= 4) return 2;
  return 3;
}

// Steps in fives because one blast can add several kills: a combo of 7 gives colour 1, 12 gives 2,
// and 15 or more gives 3.
int AIManager::BlastComboColor(int combo, int previous) {
  if (combo < 0) return previous;
  if (combo < 5) return 0;
  if (combo < 10) return 1;
  if (combo < 15) return 2;
  return 3;
}

void AIManager::ShowBonusKill(sg::Vector3 pos) {
  ++comboNo;
  bonusColorNo = KillComboColor(comboNo, bonusColorNo);
  ShowCombo(pos);
}

// Shares comboNo with ShowBonusKill but uses its own colour scale. Three single kills and a blast
// of 4 make 7, colour 1 here; one more single kill makes 8, which is colour 3 on the other scale.
void AIManager::ShowBonusBlastKill(int addNo, sg::Vector3 pos) {
  comboNo += addNo;
  bonusColorNo = BlastComboColor(comboNo, bonusColorNo);
  ShowCombo(pos);
}

void AIManager::ShowCombo(sg::Vector3 pos) {
  if (ComboTextParent) ComboTextParent->SetPosition(ScreenPoint(pos));
  if (CombocountText) {
    // A colour list with fewer than four entries is allowed; an index beyond it leaves the label's
    // colour as it was.
    if (bonusColorNo >= 0 && bonusColorNo < static_cast<int>(bonusColors.size()))
      CombocountText->color = bonusColors[bonusColorNo];
    CombocountText->SetText("x" + std::to_string(comboNo));
  }
  if (CombocountAnim) CombocountAnim->SetTrigger("shake");
  // Cancelling first restarts the 3 seconds: after kills at 0 s and 2 s the combo ends at 5 s,
  // while the first pending call would have ended it at 3 s.
  CancelInvoke("DisaBleCombo");
  Invoke("DisaBleCombo", kComboSeconds);
}

// The label goes with the combo: it read "x3" long after the combo was back to 0.
void AIManager::DisaBleCombo() {
  // bonusColorNo keeps its value, which does no harm to a new combo: the next single kill makes
  // comboNo 1 and picks colour 0.
  comboNo = 0;
  if (CombocountText) CombocountText->SetText("");
}

// Depth is set to 0 so that labels stay in the screen plane. With no camera the world position
// comes back unchanged.
sg::Vector3 AIManager::ScreenPoint(sg::Vector3 world) const {
  sg::Camera* cam = MainCam ? MainCam.get() : sg::Camera::main(this->world());
  if (!cam) return world;
  sg::Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y, 0};
}

void AIManager::ShowBossKill(sg::Vector3 pos, int) {
  // The three lists are used in parallel, so the shortest sets the number of labels: sizes 3, 3
  // and 2 use labels 0 and 1 in turn. Rotating lets one label finish its animation while the next
  // hit shows on another.
  int n = static_cast<int>(std::min({bosshealthText.size(), bosshealthTextParent.size(), bossHealthAnim.size()}));
  if (n == 0) return;
  if (bossHealthNo_ >= n) bossHealthNo_ = 0;
  int i = bossHealthNo_;
  if (bosshealthTextParent[i]) bosshealthTextParent[i]->SetPosition(ScreenPoint(pos));
  if (sg::Text* t = bosshealthText[i].get()) {
    // The number is for show and independent of the damage done: the upper bound is exclusive, so
    // it is 5, 10, 15, 20 or 25.
    t->SetText("-" + std::to_string(5 * world().random().Range(1, 6)));
    // Starts at 1 to leave out the first combo colour; the check that follows keeps the label's
    // colour when the list has no such entry.
    int k = world().random().Range(1, static_cast<int>(bonusColors.size()));
    if (k < static_cast<int>(bonusColors.size())) t->color = bonusColors[k];
  }
  if (bossHealthAnim[i]) bossHealthAnim[i]->SetTrigger("kill");
  bossHealthNo_ = (i + 1) % n;
}

// Shared effects --------------------------------------------------------------------------------

void AIManager::SetExplosion() {
  // Without a shooter the first gun's effects are used. An index outside a list keeps the effect
  // already set, and the two lists are checked separately because their lengths may differ.
  int g = sC ? sC->gunShopNoPref : 0;
  if (g >= 0 && g < static_cast<int>(gunExplodeParticle.size())) blastParticle = gunExplodeParticle[g];
  if (g >= 0 && g < static_cast<int>(gunHitParticle.size())) bulletParticle = gunHitParticle[g];
}

namespace {
void Replay(sg::ParticleSystem* p, sg::Vector3 pos) {
  if (!p) return;
  // Each effect is one shared particle system, so a new hit cuts short the one still playing and
  // restarts it at the new place.
  p->Stop(true, true);
  p->transform().SetPosition(pos);
  p->Play();
}
VibrationManager* Haptics(const sg::Ref<VibrationManager>& vM) {
  // The linked manager goes before the global one; both may be missing, so callers check the
  // result for null.
  return vM ? vM.get() : VibrationManager::instance.get();
}
}  // namespace

void AIManager::PlayBlast(sg::Vector3 pos) {
  Replay(blastParticle.get(), pos);
  if (aM_) aM_->PlayBullet("blast", sC ? sC->gunShopNoPref : 0, true);
  if (VibrationManager* h = Haptics(vM)) h->VibrateSuccess();
}

void AIManager::PlayHit(sg::Vector3 pos, int soundNO) {
  Replay(bulletParticle.get(), pos);
  // A soundNO of 0 plays the ordinary hit sound, and other values play the concrete one.
  if (aM_) aM_->Play(soundNO != 0 ? "bulletconcrete" : "bullethit");
}

void AIManager::PlayDecalHit(sg::Vector3 pos) {
  if (DecalEffect.empty()) return;
  if (decalNO_ >= static_cast<int>(DecalEffect.size())) decalNO_ = 0;
  Replay(DecalEffect[decalNO_].get(), pos);
  // Takes the systems in rotation so that recent marks stay visible: with 4 of them, the fifth hit
  // reuses the first.
  decalNO_ = (decalNO_ + 1) % static_cast<int>(DecalEffect.size());
}

void AIManager::PlayRocketHit(sg::Vector3 pos) {
  Replay(RocketBlastParticle.get(), pos);
  if (aM_) aM_->Play("blast");
  if (VibrationManager* h = Haptics(vM)) h->VibrateCollect();
}

// The plane offer after a win -----------------------------------------------------------------

void AIManager::RvBuyPlane() {
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  // The advert may finish after this object is destroyed; the reference then tests false and the
  // callback does nothing, where a captured raw pointer would dangle.
  sg::Ref<AIManager> self(this);
  ads->OnRewardButtonClicked("LevelWin_PlaneBuy", [self](bool ok) {
    if (self) self->BuyPlane(ok);
  });
}

void AIManager::BuyPlane(bool isSuccess) {
  if (!isSuccess) return;
  sg::Prefs::Transaction saving(world().prefs());  // the plane and its shop mark, together
  sg::Component* shop = FindComponentNamed(world(), "shopmanager");
  // planeLevelNo still names the plan just played, since moving on changes the saved number and
  // not this one.
  int item = SetPlaneUnlock();
  // The shop's reward grant unlocks its current item; a link cannot be written by name, so
  // the plane's entry is unlocked directly, which is what that grant does.
  if (shop && item >= 0 && item < static_cast<int>(planeshopItems.size()) && planeshopItems[item])
    CallOn(planeshopItems[item], "Unlock");
  if (shop) CallOn(ReadLink(shop, "rS"), "RewardCollected", sg::MethodArg::Float(kRewardSeconds));
  // Waits for the same time that is handed to the reward display, and is scheduled even when the
  // scene has no shop.
  Invoke("MoveNextLevel", kRewardSeconds);
  world().prefs().SetInt(keys::planeShopindiPref.name, -1);
  if (shop) {
    if (sg::GameObject* base = LinkOn(ReadLink(shop, "sO"), "baseObj")) base->SetActive(false);
  }
}

void AIManager::MoveNextLevel() {
  sg::Prefs::Transaction saving(world().prefs());  // with the interface's moving on
  // Saved before the interface is looked up, so the progress is kept even when there is none to
  // move on with.
  ++planelevelNoPref;
  world().prefs().SetInt(keys::planelevelNoPref.name, planelevelNoPref);
  IngameUI* ui = IngameUI::Instance.get();
  if (!ui) return;
  // The win's level reward is paid on this way on too (the card shows it), once.
  if (!rewardPaid_) {
    // Set before the call, so a repeated pass through here does not pay the reward again.
    rewardPaid_ = true;
    CallOn(ui->eM, "AddNormalReward");
  }
  ui->SkipNextLevel();
}

void AIManager::OpenShop() {
  // Hands over the position of the plan's plane among the shop items, the same one that BuyPlane
  // unlocks.
  if (IngameUI* ui = IngameUI::Instance.get()) ui->GotoShop(SetPlaneUnlock());
}

SG_REGISTER_COMPONENT(AIManager)

}  // namespace game
