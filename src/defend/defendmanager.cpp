/*
 * Two counters start at the same enemy count and drive the level: totalPeople falls as SPawnPeople
 * sends enemies and ends the spawning, while spawnCount falls with each CheckWin call and ends the
 * level as won. ReduceHealth lowers the gate's remaining health and ends the level as lost. Both
 * endings set and test gameEnd, so whichever comes first shuts the other out. Awake picks the
 * setting that Start needs for the sky and menu panel, and the gun Start chooses is the one
 * WinMethod has granted.
 */
#include "defend/defendmanager.h"

#include <algorithm>

#include "defend/enemyscript.h"
#include "defend/trajectory_script.h"
#include "plane/ai_manager.h"
#include "platform/field_traits.h"
#include "platform/line_renderer.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

namespace {

// The gun shop as the defend level sees it: through the names the shop registers, or, in a
// scene without one, through the saved keys and the level's own list of reward guns.
class GunShopView {
 public:
  GunShopView(const sg::Ref<sg::GameObject>& shop, sg::World& world)
      : go_(shop.get()), shop_(ComponentNamed(shop.get(), "gunshopmanager")), world_(world) {}

  // The shop's registered field comes before the saved key, and with neither the count starts at
  // gun 1.
  int gunSHopNoPref() const {
    sg::Json v = ReadField(shop_, "gunSHopNoPref");
    if (v.is_number_integer()) return v.get<int>();
    return world_.prefs().GetInt(keys::gunSHopNoPref, 1);
  }
  // The gun the shop grants when the level is won for its reward.
  void SetShopGno(int n) { WriteField(shop_, "shopGno", n); }
  // Gun numbers of the guns still to win.
  std::vector<int> AvailableGuns() const {
    // The registered list holds object paths, not numbers, so each path is looked up in the world
    // and its shopItems component asked for sI. Entries that give no integer are skipped.
    std::vector<int> out;
    sg::Json list = ReadField(shop_, "AvailableShopItem");
    if (!list.is_array()) return out;
    for (const sg::Json& path : list) {
      if (!path.is_string()) continue;
      sg::Json sI = ReadField(ComponentNamed(world_.Find(path.get<std::string>()), "shopItems"), "sI");
      if (sI.is_number_integer()) out.push_back(sI.get<int>());
    }
    return out;
  }
  // Without a shop, the designed reward guns are the ones left to win.
  bool HasGunLeft(int designedGuns) const {
    if (shop_) return !AvailableGuns().empty();
    // The counter is a gun number from 1 up: with 6 designed guns, 6 still leaves one to offer and
    // 7 leaves none.
    return gunSHopNoPref() <= designedGuns;
  }
  void SetGunIndiPref(int no) {
    if (!CallOn(go_, "SetGunIndiPref", sg::MethodArg::Int(no)))
      world_.prefs().SetInt(keys::gunShopindiPref.name, no);
  }
  void DestroyRvGunBuyButton() {
    if (sg::GameObject* b = ReadLink(shop_, "RvGunBuyButton")) world_.Destroy(b);
  }
  void FreeGunDefendReward(float delay) { CallOn(go_, "FreeGunDefendReward", sg::MethodArg::Float(delay)); }
  // The shop grants the defend reward only for a level played for it.
  void MarkPlayedForTheGun() { WriteField(shop_, "isRvLevel", true); }

 private:
  // These pointers are borrowed, so a view is built in the method that needs it and not kept as a
  // member.
  sg::GameObject* go_;
  sg::Component* shop_;
  sg::World& world_;
};

void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void defendmanager::Reflect(sg::TypeBuilder<defendmanager>& r) {
  r.Field("eS", &defendmanager::eS);
  r.Field("startPos", &defendmanager::startPos);
  r.Field("minPeople", &defendmanager::minPeople).Min(0);
  r.Field("maxPeople", &defendmanager::maxPeople).Min(0);
  r.Field("minSpawnTimer", &defendmanager::minSpawnTimer).Min(0);
  r.Field("maxSpawnTimer", &defendmanager::maxSpawnTimer).Min(0);
  r.Field("isRespawn", &defendmanager::isRespawn);
  r.Field("killcountText", &defendmanager::killcountText);
  r.Field("killCount", &defendmanager::killCount);
  r.Field("killcountAnim", &defendmanager::killcountAnim);
  r.Field("killcountCanvasText", &defendmanager::killcountCanvasText);
  r.Field("bonusColors", &defendmanager::bonusColors);
  r.Field("comboNo", &defendmanager::comboNo);
  r.Field("bonusColorNo", &defendmanager::bonusColorNo);
  r.Field("MainCam", &defendmanager::MainCam);
  r.Field("CombocountAnim", &defendmanager::CombocountAnim);
  r.Field("CombocountText", &defendmanager::CombocountText);
  r.Field("ComboTextParent", &defendmanager::ComboTextParent);
  r.Field("healthFiller", &defendmanager::healthFiller);
  r.Field("bgFiller", &defendmanager::bgFiller);
  r.Field("dangerColr", &defendmanager::dangerColr);
  r.Field("dangerColr1", &defendmanager::dangerColr1);
  r.Field("spawnOver", &defendmanager::spawnOver);
  r.Field("totalPeople", &defendmanager::totalPeople);
  r.Field("gameEnd", &defendmanager::gameEnd);
  r.Field("spawnCount", &defendmanager::spawnCount);
  r.Field("baseHealth", &defendmanager::baseHealth).Min(0);
  r.Field("currentVar", &defendmanager::currentVar).Range(0, kHighestVariant);
  r.Field("spawns", &defendmanager::spawns).Min(0);
  r.Field("enemyVar", &defendmanager::enemyVar).Range(0, kHighestVariant);
  r.Field("health", &defendmanager::health).Min(0);
  r.Field("skies", &defendmanager::skies);
  r.Field("fogColor", &defendmanager::fogColor);
  r.Field("Bgs", &defendmanager::Bgs);
  r.Field("BgParent", &defendmanager::BgParent);
  r.Field("gate", &defendmanager::gate);
  r.Field("gatePieces", &defendmanager::gatePieces);
  r.Field("defendLevelNoPref", &defendmanager::defendLevelNoPref);
  r.Field("lightDir", &defendmanager::lightDir);
  r.Field("UnlockPanel", &defendmanager::UnlockPanel);
  r.Field("gsM", &defendmanager::gsM);
  r.Field("GunNameText", &defendmanager::GunNameText);
  r.Field("StartGunNameText", &defendmanager::StartGunNameText);
  r.Field("gunNames", &defendmanager::gunNames);
  r.Field("gM", &defendmanager::gM);
  r.Field("tS", &defendmanager::tS);
  r.Field("isRandom", &defendmanager::isRandom);
  r.Field("gunUnlockImage", &defendmanager::gunUnlockImage);
  r.Field("guns", &defendmanager::guns);
  r.Field("randomGun", &defendmanager::randomGun);
  r.Field("NormalMenuPanel", &defendmanager::NormalMenuPanel);
  r.Field("RvMenuPanel", &defendmanager::RvMenuPanel);
  r.Method("CheckWin", &defendmanager::CheckWin);
  r.Method("ReduceHealth", &defendmanager::ReduceHealth);
  r.Method("AddKillWholeCount", &defendmanager::AddKillWholeCount);
  r.Method("DisaBleCombo", &defendmanager::DisaBleCombo);
  r.Method("UpdateHealth", &defendmanager::UpdateHealth);
  r.Method("DestroyGate", &defendmanager::DestroyGate);
  r.Method("SPawnPeople", &defendmanager::SPawnPeople);
  r.Method("SetRvmethod", &defendmanager::SetRvmethod);
  r.Method("SetReward", &defendmanager::SetReward);
  // One setting number indexes several tables, which is why their sizes are tied together: with 5
  // backgrounds, setting 4 also reads sky 4 and gate health 4.
  r.Validate([](defendmanager& m, sg::Validator& v) {
    if (m.Bgs.empty()) v.Error("Bgs", "a defend level needs at least one background");
    if (m.health.empty()) v.Error("health", "needs the gate health of at least one defend level");
    if (m.spawns.empty()) v.Error("spawns", "needs the enemy count of at least one defend level");
    if (m.spawns.size() != m.health.size() || m.enemyVar.size() != m.health.size())
      v.Error("spawns", "spawns, enemyVar and health need one entry for each designed defend level");
    if (m.Bgs.size() > m.health.size()) v.Error("health", "every designed background needs its gate health");
    if (m.skies.size() != m.fogColor.size()) v.Error("fogColor", "needs one fog colour for each sky");
    if (m.Bgs.size() > m.skies.size()) v.Error("skies", "every designed background needs its sky");
    if (m.startPos.empty()) v.Error("startPos", "needs at least one start point");
    if (m.maxSpawnTimer < m.minSpawnTimer) v.Error("maxSpawnTimer", "is below minSpawnTimer");
  });
}

// The index is clamped at both ends, so in a table of 5 entries 7 reads entry 4 and -1 reads entry
// 0. The fallback is returned only for an empty table.
template <typename T>
T defendmanager::Level(const std::vector<T>& table, int i, T fallback) {
  if (table.empty()) return fallback;
  return table[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(table.size()) - 1))];
}

// Fills gM from the global instance on first use and may still return null. Callers that go on to
// use gM directly must call this first.
gamemanager* defendmanager::Session() {
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

// Set-up ---------------------------------------------------------------------------------------

void defendmanager::Awake() {
  sg::World& w = world();
  sg::Random& rnd = w.random();
  const int designed = static_cast<int>(Bgs.size());
  // The count of defend levels won only grows; the level's setting is chosen from it, at
  // random once the designed ones are used up, and kept apart from it.
  defendLevelNoPref = keys::ReadCount(w.prefs(), keys::defendLevelNoPref);
  // A stored number below zero is no designed level; the first one stands in.
  setting_ = std::max(defendLevelNoPref, 0);
  // With 5 backgrounds, 0 to 4 wins play settings 0 to 4 in order; from 5 wins on, a setting from
  // 0 to 4 is drawn.
  if (setting_ > designed - 1) {
    setting_ = rnd.Range(0, designed);
    isRandom = true;
  }
  // A random level draws its sky separately, so sky and background need not share an index.
  sky_ = isRandom ? rnd.Range(0, static_cast<int>(skies.size())) : setting_;
  if (setting_ < designed && Bgs[static_cast<std::size_t>(setting_)])
    w.Instantiate(*Bgs[static_cast<std::size_t>(setting_)], BgParent.get());
  timer_ = 0;
  // A random level takes the last entry of the health and enemy tables, whichever background was
  // drawn.
  int i = isRandom ? static_cast<int>(health.size()) - 1 : setting_;
  baseHealth = damage_ = Level(health, i, 1.0f);
  totalPeople = spawnCount = Level(spawns, i, 0);
}

void defendmanager::ApplySky() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  if (!rs || sky_ < 0 || sky_ >= static_cast<int>(skies.size())) return;
  rs->skybox = skies[static_cast<std::size_t>(sky_)];
  if (sky_ < static_cast<int>(fogColor.size())) rs->fogColor = fogColor[static_cast<std::size_t>(sky_)];
}

void defendmanager::Start() {
  // The sky is drawn on creation but applied here: the scene's own render settings replace
  // the live ones once every object of the scene has been created.
  ApplySky();
  SetRvmethod();
  GunShopView shop(gsM, world());
  // With no gun left, rewardGun_ stays 0, which later keeps WinMethod from marking the level as
  // played for a gun. SetReward removes the unlock panel in this case.
  if (!shop.HasGunLeft(static_cast<int>(guns.size()))) {
    SetReward();
    shop.SetGunIndiPref(-1);
    shop.DestroyRvGunBuyButton();
    gameObject().SetActive(false);
    return;
  }
  rewardGun_ = ChooseRewardGun();
  // SetReward reads rewardGun_ for the names, so the choice has to come first.
  SetReward();
  if (gunUnlockImage && rewardGun_ >= 1 && rewardGun_ <= static_cast<int>(guns.size()))
    gunUnlockImage->SetSprite(guns[static_cast<std::size_t>(rewardGun_ - 1)]);
  // The shop grants its own shopGno on the win; make that the gun the panels promise.
  if (rewardGun_ >= 1) shop.SetShopGno(rewardGun_);
  gameObject().SetActive(false);
}

// Returns the lowest unowned number among the designed guns, or else any unowned one at random.
// With 6 designed guns, {9, 4, 2} gives 2, while {9, 8} gives either and sets randomGun.
int defendmanager::ChooseRewardGun() {
  GunShopView shop(gsM, world());
  std::vector<int> left = shop.AvailableGuns();
  // Without a shop the saved counter names the next designed gun.
  if (left.empty()) return shop.gunSHopNoPref();
  std::sort(left.begin(), left.end());
  const int designed = static_cast<int>(guns.size());
  for (int gun : left)
    if (gun >= 1 && gun <= designed) return gun;
  randomGun = true;
  return left[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(left.size())))];
}

// isRandom is tested as well because a random level can draw setting 0, which would otherwise pass
// for the first level.
void defendmanager::SetRvmethod() {
  // Every defend level after the very first is offered through a rewarded ad.
  if (setting_ != 0 || isRandom) {
    Show(NormalMenuPanel, false);
    Show(RvMenuPanel, true);
  }
}

// Gun numbers start at 1 and the name list at 0, so gun 3 shows entry 2. A number outside the list
// leaves both labels as they are.
void defendmanager::SetReward() {
  GunShopView shop(gsM, world());
  if (!shop.HasGunLeft(static_cast<int>(guns.size()))) {
    if (UnlockPanel) world().Destroy(UnlockPanel.get());
    return;
  }
  const int n = rewardGun_;
  if (n < 1 || n > static_cast<int>(gunNames.size())) return;
  const std::string& name = gunNames[static_cast<std::size_t>(n - 1)];
  if (GunNameText) GunNameText->SetText(name);
  if (StartGunNameText) StartGunNameText->SetText(name);
}

// Spawning -------------------------------------------------------------------------------------

void defendmanager::Update() {
  if (spawnOver || isRespawn) return;
  // Awake leaves the timer at 0, so the first batch goes out on the first update that gets here.
  // Later batches wait for the frame after the timer has run down.
  if (timer_ > 0) {
    timer_ -= world().time().deltaTime;
    return;
  }
  timer_ = world().random().Range(minSpawnTimer, maxSpawnTimer);
  SPawnPeople();
}

// Enemies are taken from the pool in order, each at a randomly drawn start point. Once either stop
// flag is set, the remaining steps of the batch send nobody.
void defendmanager::SPawnPeople() {
  sg::Random& rnd = world().random();
  // The step count is drawn afresh before every step, so a batch goes on while its count
  // stays below a new draw (1, 2, 3 with 1/3, 4/9, 2/9 for the range [1, 4)).
  for (int i = 0; i < rnd.Range(minPeople, maxPeople); ++i) {
    if (!spawnOver && !isRespawn && !eS.empty() && !startPos.empty()) {
      const sg::Ref<sg::Transform>& s = startPos[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(startPos.size())))];
      enemyCount_ = std::clamp(enemyCount_, 0, static_cast<int>(eS.size()) - 1);
      if (enemyscript* e = eS[static_cast<std::size_t>(enemyCount_)].get(); e && s) e->StartFight(s->position());
      // After the last pool entry the index returns to 0 and isRespawn halts spawning, even if
      // totalPeople is not used up; this class does not clear the flag. A pool of 3 is sent as 0,
      // 1, 2 and then stops.
      if (enemyCount_ < static_cast<int>(eS.size()) - 1) {
        ++enemyCount_;
      } else {
        enemyCount_ = 0;
        isRespawn = true;
      }
      totalPeople -= 1;
    }
    if (totalPeople <= 0) spawnOver = true;
  }
}

// Besides returning a draw, this stores the level's highest variant in currentVar. The upper bound
// of Range is exclusive, hence the + 1: a currentVar of 2 gives 0, 1 or 2.
int defendmanager::SetVar() {
  currentVar = isRandom ? kHighestVariant : std::clamp(Level(enemyVar, setting_, 0), 0, kHighestVariant);
  return world().random().Range(0, currentVar + 1);
}

sg::Vector3 defendmanager::SetEnemyPos() {
  if (startPos.empty()) return transform().position();
  const auto& s = startPos[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(startPos.size())))];
  return s ? s->position() : transform().position();
}

// The gate -------------------------------------------------------------------------------------

void defendmanager::HidePlay() {
  if (gamemanager* session = Session()) {
    session->canStart = false;
    Show(session->gameplayPanel, false);
  }
}

// A blow must be smaller than what is left for the gate to stand: with 100 left, 30 leaves 70, and
// a further 70 brings it down. Setting gameEnd first makes the fail sequence run once, though
// later blows still refresh the bar.
void defendmanager::ReduceHealth(float Damage) {
  if (!gameEnd) {
    if (Damage < damage_) {
      damage_ -= Damage;
    } else {
      // The blow that brings the gate down; the bar keeps what was left before it.
      gameEnd = true;
      HidePlay();
      // Session() has to be evaluated before gM->UI, since it may be what fills gM.
      IngameUI* ui = Session() && gM->UI ? gM->UI.get() : IngameUI::Instance.get();
      if (ui) ui->Fail(kFailDelay);
      if (VibrationManager* v = VibrationManager::instance.get()) v->VibrateFail();
      DestroyGate();
    }
  }
  UpdateHealth();
}

// The danger colours start at a share of 0.4 or less, for example 80 left of 200, and changeClr_
// lets them start only once. A base health of 0 counts as an empty bar and avoids the division.
void defendmanager::UpdateHealth() {
  float share = baseHealth > 0 ? damage_ / baseHealth : 0;
  if (healthFiller) sg::TweenFillAmount(*healthFiller, share, kBarSeconds);
  if (!changeClr_ && share <= kDangerShare) {
    changeClr_ = true;
    if (healthFiller) sg::TweenColor(*healthFiller, dangerColr, kDangerSeconds);
    if (bgFiller) sg::TweenColor(*bgFiller, dangerColr1, kDangerSeconds);
  }
}

void defendmanager::DestroyGate() {
  Show(gate, false);
  if (!gatePieces) return;
  sg::Vector3 from = gate ? gate->transform().position() : gatePieces->position();
  for (int i = 0; i < gatePieces->childCount(); ++i) {
    sg::GameObject& piece = gatePieces->GetChild(i)->gameObject();
    if (auto* body = piece.GetComponent<sg::Rigidbody>()) {
      // A kinematic body ignores forces, so this has to be cleared before the blast is applied.
      body->isKinematic = false;
      body->AddExplosionForce(kGateBlast, from, kGateBlastRadius);
    }
    piece.SetActive(true);
  }
}

// Kills ----------------------------------------------------------------------------------------

void defendmanager::CheckWin() {
  if (gameEnd) return;
  spawnCount -= 1;
  if (spawnCount >= 1) return;
  HidePlay();
  StartCoroutine(WinMethod());
  defendLevelNoPref += 1;
  // The new count is saved at once rather than at the end of the win sequence, so leaving during
  // that sequence does not lose the win. The current level keeps its setting_.
  world().prefs().SetInt(keys::defendLevelNoPref.name, defendLevelNoPref);
  gameEnd = true;
}

sg::Sequence defendmanager::WinMethod() {
  if (gamemanager* session = Session()) Show(session->gunObj, false);
  if (tS) {
    tS->ShowAim(false);
  }
  GunShopView shop(gsM, world());
  // The first defend level is played without an ad, yet its banner names the gun too: every
  // win of a level that offers a gun grants it.
  if (rewardGun_ >= 1) shop.MarkPlayedForTheGun();
  // The mark above must be set before this call, because the shop checks it when granting the
  // reward.
  shop.FreeGunDefendReward(kGunRewardDelay);
  IngameUI* ui = Session() && gM->UI ? gM->UI.get() : IngameUI::Instance.get();
  if (ui) ui->Win(kWinDelay);
  co_await sg::Wait(1.5f);
  co_await sg::Wait(0.5f);
  if (lightDir) {
    sg::Vector3 p = lightDir->position();
    sg::Tweens::Of(world()).Rotate(*lightDir, sg::Vector3(p.x, 0, p.z), 0.1f);
  }
}

// Only feeds the displayed total; winning depends on spawnCount, which CheckWin lowers separately.
void defendmanager::AddKillWholeCount(int no) {
  killCount += no;
  std::string text = std::to_string(killCount);
  if (killcountText) killcountText->SetText(text);
  if (killcountCanvasText) killcountCanvasText->SetText(text);
  if (killcountAnim) killcountAnim->SetTrigger("go");
}

// Kills add up while the combo lasts: blasts of 2 and then 3 show x2 and then x5. The colour is
// worked out from the new total and the previous colour index, so comboNo must be raised first.
void defendmanager::ShowBonusBlastKill(int addNo, sg::Vector3 Pos) {
  comboNo += addNo;
  bonusColorNo = AIManager::BlastComboColor(comboNo, bonusColorNo);
  if (ComboTextParent) {
    sg::Camera* cam = MainCam ? MainCam.get() : sg::Camera::main(world());
    sg::Vector3 s = cam ? cam->WorldToScreenPoint(Pos) : Pos;
    // The depth from the projection is dropped, as the label needs only a screen position.
    ComboTextParent->SetPosition({s.x, s.y, 0});
  }
  if (CombocountText) {
    if (bonusColorNo >= 0 && bonusColorNo < static_cast<int>(bonusColors.size()))
      CombocountText->color = bonusColors[static_cast<std::size_t>(bonusColorNo)];
    CombocountText->SetText("x" + std::to_string(comboNo));
  }
  if (CombocountAnim) CombocountAnim->SetTrigger("shake");
  // Cancelling the pending reset restarts the 3 seconds with each blast; otherwise an earlier
  // blast's timer would end the combo too soon.
  CancelInvoke("DisaBleCombo");
  Invoke("DisaBleCombo", kComboSeconds);
}

// Run by name through Invoke, so the name registered in Reflect must match. Only the count is
// reset; bonusColorNo carries over to the next combo.
void defendmanager::DisaBleCombo() { comboNo = 0; }

SG_REGISTER_COMPONENT(defendmanager)

}  // namespace game
