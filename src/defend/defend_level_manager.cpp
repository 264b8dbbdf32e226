/*
 * Runs a level in which enemies walk in by batches and the player guards a gate. Awake turns the
 * count of levels won into a setting with its background, gate health and enemy count; Start
 * applies the sky, settles the reward gun and switches the object off. Once it is active again,
 * Update sends batches until everyone has been sent. CountKill and DamageGate race to end the
 * level, and isOver lets only one of them do so. The gun shop is reached by names through
 * GunShopView.
 */
#include "defend/defend_level_manager.h"

#include <algorithm>

#include "defend/ground_person.h"
#include "defend/missile_launcher.h"
#include "plane/air_wave_manager.h"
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
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

namespace {

// The gun shop as the defend level sees it: through the names the shop registers, or, in a
// scene without one, through the saved keys and the level's own list of reward guns.
class GunShopView {
 public:
  // Holds plain pointers and owns nothing, so each method builds its own view for brief use. shop_
  // is null in a scene without a shop.
  GunShopView(const sg::Ref<sg::GameObject>& shop, sg::World& world)
      : go_(shop.get()), shop_(ComponentNamed(shop.get(), "GunShop")), world_(world) {}

  int RewardCounter() const {
    // A field that can't be read as a whole number falls through to the saved counter, which
    // starts at 1.
    sg::Json v = ReadField(shop_, "rewardCounter");
    if (v.is_number_integer()) return v.get<int>();
    return world_.prefs().GetInt(keys::gunSHopNoPref, 1);
  }
  // The gun the shop grants when the level is won for its reward.
  void SetOfferedGun(int n) { WriteField(shop_, "offeredGun", n); }
  // Gun numbers of the guns still to win.
  std::vector<int> UnownedGuns() const {
    std::vector<int> out;
    sg::Json list = ReadField(shop_, "unownedGuns");
    if (!list.is_array()) return out;
    // The shop lists its guns as scene paths. Each path is resolved to an object whose ShopEntry
    // holds the gun number; entries that lead to no whole number are dropped, so the result can be
    // shorter than the list.
    for (const sg::Json& path : list) {
      if (!path.is_string()) continue;
      sg::Json number = ReadField(ComponentNamed(world_.Find(path.get<std::string>()), "ShopEntry"), "number");
      if (number.is_number_integer()) out.push_back(number.get<int>());
    }
    return out;
  }
  // Without a shop, the designed reward guns are the ones left to win.
  bool HasGunLeft(int designedGuns) const {
    if (shop_) return !UnownedGuns().empty();
    // The counter names the next gun, counted from 1: with six designed guns, 6 still leaves one
    // to win and 7 leaves none.
    return RewardCounter() <= designedGuns;
  }
  void SetBadge(int no) {
    // If the call doesn't go through, the badge number is saved directly under its key.
    if (!CallOn(go_, "SetBadge", sg::MethodArg::Int(no)))
      world_.prefs().SetInt(keys::gunShopindiPref.name, no);
  }
  void DestroyGunAdButton() {
    if (sg::GameObject* b = ReadLink(shop_, "gunAdButton")) world_.Destroy(b);
  }
  void GrantDefendGun(float delay) { CallOn(go_, "GrantDefendGun", sg::MethodArg::Float(delay)); }
  // The shop grants the defend reward only for a level played for it.
  void MarkPlayedForTheGun() { WriteField(shop_, "isAdLevel", true); }

 private:
  sg::GameObject* go_;
  sg::Component* shop_;
  sg::World& world_;
};

void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void DefendLevelManager::Reflect(sg::TypeBuilder<DefendLevelManager>& r) {
  r.Field("enemies", &DefendLevelManager::enemies);
  r.Field("startPoints", &DefendLevelManager::startPoints);
  r.Field("minBatchSize", &DefendLevelManager::minBatchSize).Min(0);
  r.Field("maxBatchSize", &DefendLevelManager::maxBatchSize).Min(0);
  r.Field("minBatchDelay", &DefendLevelManager::minBatchDelay).Min(0);
  r.Field("maxBatchDelay", &DefendLevelManager::maxBatchDelay).Min(0);
  r.Field("isReviving", &DefendLevelManager::isReviving);
  r.Field("killCountText", &DefendLevelManager::killCountText);
  r.Field("killCount", &DefendLevelManager::killCount);
  r.Field("killCountAnimator", &DefendLevelManager::killCountAnimator);
  r.Field("killCountCanvasText", &DefendLevelManager::killCountCanvasText);
  r.Field("comboColors", &DefendLevelManager::comboColors);
  r.Field("combo", &DefendLevelManager::combo);
  r.Field("comboColor", &DefendLevelManager::comboColor);
  r.Field("mainCamera", &DefendLevelManager::mainCamera);
  r.Field("comboAnimator", &DefendLevelManager::comboAnimator);
  r.Field("comboText", &DefendLevelManager::comboText);
  r.Field("comboLabel", &DefendLevelManager::comboLabel);
  r.Field("healthFill", &DefendLevelManager::healthFill);
  r.Field("healthFillBackground", &DefendLevelManager::healthFillBackground);
  r.Field("dangerColor", &DefendLevelManager::dangerColor);
  r.Field("dangerBackgroundColor", &DefendLevelManager::dangerBackgroundColor);
  r.Field("allSent", &DefendLevelManager::allSent);
  r.Field("peopleToSend", &DefendLevelManager::peopleToSend);
  r.Field("isOver", &DefendLevelManager::isOver);
  r.Field("killsToWin", &DefendLevelManager::killsToWin);
  r.Field("gateHealth", &DefendLevelManager::gateHealth).Min(0);
  r.Field("highestVariant", &DefendLevelManager::highestVariant).Range(0, kHighestVariant);
  r.Field("enemyCounts", &DefendLevelManager::enemyCounts).Min(0);
  r.Field("enemyVariants", &DefendLevelManager::enemyVariants).Range(0, kHighestVariant);
  r.Field("gateHealths", &DefendLevelManager::gateHealths).Min(0);
  r.Field("skies", &DefendLevelManager::skies);
  r.Field("fogColors", &DefendLevelManager::fogColors);
  r.Field("backgrounds", &DefendLevelManager::backgrounds);
  r.Field("backgroundParent", &DefendLevelManager::backgroundParent);
  r.Field("gate", &DefendLevelManager::gate);
  r.Field("gatePieces", &DefendLevelManager::gatePieces);
  r.Field("defendLevelsWon", &DefendLevelManager::defendLevelsWon);
  r.Field("sunLight", &DefendLevelManager::sunLight);
  r.Field("unlockPanel", &DefendLevelManager::unlockPanel);
  r.Field("gunShop", &DefendLevelManager::gunShop);
  r.Field("gunNameText", &DefendLevelManager::gunNameText);
  r.Field("startGunNameText", &DefendLevelManager::startGunNameText);
  r.Field("gunNames", &DefendLevelManager::gunNames);
  r.Field("session", &DefendLevelManager::session);
  r.Field("launcher", &DefendLevelManager::launcher);
  r.Field("isRandomSetting", &DefendLevelManager::isRandomSetting);
  r.Field("gunUnlockImage", &DefendLevelManager::gunUnlockImage);
  r.Field("gunSprites", &DefendLevelManager::gunSprites);
  r.Field("isRandomGun", &DefendLevelManager::isRandomGun);
  r.Field("normalMenuPanel", &DefendLevelManager::normalMenuPanel);
  r.Field("adMenuPanel", &DefendLevelManager::adMenuPanel);
  r.Method("CountKill", &DefendLevelManager::CountKill);
  r.Method("DamageGate", &DefendLevelManager::DamageGate);
  r.Method("AddKills", &DefendLevelManager::AddKills);
  r.Method("ClearCombo", &DefendLevelManager::ClearCombo);
  r.Method("UpdateHealthBar", &DefendLevelManager::UpdateHealthBar);
  r.Method("DestroyGate", &DefendLevelManager::DestroyGate);
  r.Method("SendBatch", &DefendLevelManager::SendBatch);
  r.Method("ChooseMenuPanel", &DefendLevelManager::ChooseMenuPanel);
  r.Method("ShowRewardGun", &DefendLevelManager::ShowRewardGun);
  // Awake indexes several tables with one setting, so these checks hold their lengths together
  // before a level is played.
  r.Validate([](DefendLevelManager& m, sg::Validator& v) {
    if (m.backgrounds.empty()) v.Error("backgrounds", "a defend level needs at least one background");
    if (m.gateHealths.empty()) v.Error("gateHealths", "needs the gate health of at least one defend level");
    if (m.enemyCounts.empty()) v.Error("enemyCounts", "needs the enemy count of at least one defend level");
    if (m.enemyCounts.size() != m.gateHealths.size() || m.enemyVariants.size() != m.gateHealths.size())
      v.Error("enemyCounts",
              "enemyCounts, enemyVariants and gateHealths need one entry for each designed defend level");
    // The number of backgrounds decides how many designed levels there are, so the gate table must
    // reach at least that far.
    if (m.backgrounds.size() > m.gateHealths.size())
      v.Error("gateHealths", "every designed background needs its gate health");
    if (m.skies.size() != m.fogColors.size()) v.Error("fogColors", "needs one fog colour for each sky");
    if (m.backgrounds.size() > m.skies.size()) v.Error("skies", "every designed background needs its sky");
    if (m.startPoints.empty()) v.Error("startPoints", "needs at least one start point");
    if (m.maxBatchDelay < m.minBatchDelay) v.Error("maxBatchDelay", "is below minBatchDelay");
  });
}

template <typename T>
T DefendLevelManager::Level(const std::vector<T>& table, int i, T fallback) {
  // An index outside the table uses its nearest end: in a table of five, 9 reads entry 4 and -1
  // reads entry 0. The fallback is for an empty table only.
  if (table.empty()) return fallback;
  return table[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(table.size()) - 1))];
}

LevelSession* DefendLevelManager::Session() {
  if (!session) session = LevelSession::Instance;
  return session.get();
}

// Set-up ---------------------------------------------------------------------------------------

void DefendLevelManager::Awake() {
  sg::World& w = world();
  sg::Random& rnd = w.random();
  // Each background stands for one designed level.
  const int designed = static_cast<int>(backgrounds.size());
  // The count of defend levels won only grows; the level's setting is chosen from it, at
  // random once the designed ones are used up, and kept apart from it.
  defendLevelsWon = keys::ReadCount(w.prefs(), keys::defendLevelNoPref);
  // A stored number below zero is no designed level; the first one stands in.
  setting_ = std::max(defendLevelsWon, 0);
  // With ten backgrounds, 0 to 9 wins play settings 0 to 9 in order, and from 10 wins on the
  // setting is drawn from those ten.
  if (setting_ > designed - 1) {
    setting_ = rnd.Range(0, designed);
    isRandomSetting = true;
  }
  // A random level draws its sky apart from its background, so the two may come from different
  // designed levels.
  sky_ = isRandomSetting ? rnd.Range(0, static_cast<int>(skies.size())) : setting_;
  if (setting_ < designed && backgrounds[static_cast<std::size_t>(setting_)])
    w.Instantiate(*backgrounds[static_cast<std::size_t>(setting_)], backgroundParent.get());
  batchTimer_ = 0;
  // Random levels take gate health and enemy count from the last designed entry, whatever
  // background was drawn.
  int i = isRandomSetting ? static_cast<int>(gateHealths.size()) - 1 : setting_;
  // gateHealth stays as the full amount that the bar is measured against; healthLeft_ is what
  // blows reduce.
  gateHealth = healthLeft_ = Level(gateHealths, i, 1.0f);
  // Both counts start equal but fall separately: one with each enemy sent, the other with each
  // kill.
  peopleToSend = killsToWin = Level(enemyCounts, i, 0);
}

void DefendLevelManager::ApplySky() {
  auto* rs = world().TryGet<sg::RenderSettings>();
  // Without render settings, or with a sky outside the list, the scene's own sky and fog stay.
  if (!rs || sky_ < 0 || sky_ >= static_cast<int>(skies.size())) return;
  rs->skybox = skies[static_cast<std::size_t>(sky_)];
  if (sky_ < static_cast<int>(fogColors.size())) rs->fogColor = fogColors[static_cast<std::size_t>(sky_)];
}

void DefendLevelManager::Start() {
  // The sky is drawn on creation but applied here: the scene's own render settings replace
  // the live ones once every object of the scene has been created.
  ApplySky();
  ChooseMenuPanel();
  GunShopView shop(gunShop, world());
  if (!shop.HasGunLeft(static_cast<int>(gunSprites.size()))) {
    // With no gun left this call only removes the unlock panel.
    ShowRewardGun();
    shop.SetBadge(-1);
    shop.DestroyGunAdButton();
    gameObject().SetActive(false);
    return;
  }
  // Has to come before ShowRewardGun, which reads rewardGun_ to pick the name.
  rewardGun_ = ChooseRewardGun();
  ShowRewardGun();
  // Gun numbers start at 1, so gun 3 uses sprite 2.
  if (gunUnlockImage && rewardGun_ >= 1 && rewardGun_ <= static_cast<int>(gunSprites.size()))
    gunUnlockImage->SetSprite(gunSprites[static_cast<std::size_t>(rewardGun_ - 1)]);
  // The shop grants its own offeredGun on the win; make that the gun the panels promise.
  if (rewardGun_ >= 1) shop.SetOfferedGun(rewardGun_);
  // Both ways out of Start switch the object off, so no enemies are sent until something activates
  // it.
  gameObject().SetActive(false);
}

int DefendLevelManager::ChooseRewardGun() {
  GunShopView shop(gunShop, world());
  std::vector<int> left = shop.UnownedGuns();
  // Without a shop the saved counter names the next designed gun.
  if (left.empty()) return shop.RewardCounter();
  // Sorting makes the first match below the lowest designed gun still to win: from 8, 3 and 5 with
  // six designed guns, 3 is chosen.
  std::sort(left.begin(), left.end());
  const int designed = static_cast<int>(gunSprites.size());
  for (int gun : left)
    if (gun >= 1 && gun <= designed) return gun;
  // Reached when the guns left all lie beyond the designed ones; any of them may be drawn.
  isRandomGun = true;
  return left[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(left.size())))];
}

void DefendLevelManager::ChooseMenuPanel() {
  // Every defend level after the very first is offered through a rewarded ad.
  if (setting_ != 0 || isRandomSetting) {
    // A random level can also draw setting 0, so isRandomSetting is tested as well; otherwise such
    // a level would get the normal panel.
    Show(normalMenuPanel, false);
    Show(adMenuPanel, true);
  }
}

void DefendLevelManager::ShowRewardGun() {
  GunShopView shop(gunShop, world());
  // Checked again here because the method is also registered to be called by name, outside Start.
  if (!shop.HasGunLeft(static_cast<int>(gunSprites.size()))) {
    if (unlockPanel) world().Destroy(unlockPanel.get());
    return;
  }
  const int n = rewardGun_;
  // A number without a name leaves both labels as they are.
  if (n < 1 || n > static_cast<int>(gunNames.size())) return;
  const std::string& name = gunNames[static_cast<std::size_t>(n - 1)];
  if (gunNameText) gunNameText->SetText(name);
  if (startGunNameText) startGunNameText->SetText(name);
}

// Spawning -------------------------------------------------------------------------------------

void DefendLevelManager::Update() {
  // isReviving is raised by SendBatch when the enemy list has been used to its end; sending waits
  // until it is cleared.
  if (allSent || isReviving) return;
  if (batchTimer_ > 0) {
    batchTimer_ -= world().time().deltaTime;
    return;
  }
  // The timer starts at 0, so the first batch leaves on the first active frame; the drawn delay
  // applies to the batch after it.
  batchTimer_ = world().random().Range(minBatchDelay, maxBatchDelay);
  SendBatch();
}

void DefendLevelManager::SendBatch() {
  sg::Random& rnd = world().random();
  // The step count is drawn afresh before every step, so a batch goes on while its count
  // stays below a new draw (1, 2, 3 with 1/3, 4/9, 2/9 for the range [1, 4)).
  for (int i = 0; i < rnd.Range(minBatchSize, maxBatchSize); ++i) {
    // Tested at each step, because a step earlier in the same batch may have sent the last person
    // or reached the end of the list.
    if (!allSent && !isReviving && !enemies.empty() && !startPoints.empty()) {
      const sg::Ref<sg::Transform>& s = startPoints[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(startPoints.size())))];
      // Keeps the index valid should the list have become shorter since the last batch.
      sentCount_ = std::clamp(sentCount_, 0, static_cast<int>(enemies.size()) - 1);
      if (GroundPerson* e = enemies[static_cast<std::size_t>(sentCount_)].get(); e && s) e->StartWalk(s->position());
      // The enemies are reused in a ring: with ten of them the index runs from 0 to 9, then
      // returns to 0 and raises isReviving, which holds back the rest of the batch.
      if (sentCount_ < static_cast<int>(enemies.size()) - 1) {
        ++sentCount_;
      } else {
        sentCount_ = 0;
        isReviving = true;
      }
      peopleToSend -= 1;
    }
    // Ends the sending for good: Update returns early from then on.
    if (peopleToSend <= 0) allSent = true;
  }
}

int DefendLevelManager::DrawVariant() {
  // Random levels allow every variant, while designed ones read their limit from the table. The
  // upper bound of Range is left out, hence the + 1: a limit of 2 draws 0, 1 or 2.
  highestVariant = isRandomSetting ? kHighestVariant : std::clamp(Level(enemyVariants, setting_, 0), 0, kHighestVariant);
  return world().random().Range(0, highestVariant + 1);
}

sg::Vector3 DefendLevelManager::StartPoint() {
  // Falls back to the manager's own position when there is no start point or the drawn one is
  // unset.
  if (startPoints.empty()) return transform().position();
  const auto& s = startPoints[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(startPoints.size())))];
  return s ? s->position() : transform().position();
}

// The gate -------------------------------------------------------------------------------------

void DefendLevelManager::HidePlay() {
  if (LevelSession* session = Session()) {
    // Shared by the win and the loss, so play stops the same way in both.
    session->canStart = false;
    Show(session->gameplayPanel, false);
  }
}

void DefendLevelManager::DamageGate(float damage) {
  if (!isOver) {
    // A blow equal to what is left already brings the gate down: 30 damage against 30 goes to the
    // other branch.
    if (damage < healthLeft_) {
      healthLeft_ -= damage;
    } else {
      // The blow that brings the gate down; the bar keeps what was left before it.
      isOver = true;
      HidePlay();
      // The session's own interface is preferred; the global instance serves when there is none.
      LevelInterface* ui = Session() && session->interface ? session->interface.get() : LevelInterface::Instance.get();
      if (ui) ui->Fail(kFailDelay);
      if (VibrationManager* v = VibrationManager::instance.get()) v->VibrateFail();
      DestroyGate();
    }
  }
  // Runs after the end as well, which only redraws the same share.
  UpdateHealthBar();
}

void DefendLevelManager::UpdateHealthBar() {
  // A gate with no full health counts as empty rather than dividing by 0. With 50 left of 200 the
  // share is 0.25.
  float share = gateHealth > 0 ? healthLeft_ / gateHealth : 0;
  if (healthFill) sg::TweenFillAmount(*healthFill, share, kBarSeconds);
  // inDanger_ is never lowered here, so the colour change starts once and isn't restarted by each
  // further blow.
  if (!inDanger_ && share <= kDangerShare) {
    inDanger_ = true;
    if (healthFill) sg::TweenColor(*healthFill, dangerColor, kDangerSeconds);
    if (healthFillBackground) sg::TweenColor(*healthFillBackground, dangerBackgroundColor, kDangerSeconds);
  }
}

void DefendLevelManager::DestroyGate() {
  Show(gate, false);
  if (!gatePieces) return;
  // The blast spreads from the gate's position, or from the parent of the pieces when no gate is
  // set.
  sg::Vector3 from = gate ? gate->transform().position() : gatePieces->position();
  for (int i = 0; i < gatePieces->childCount(); ++i) {
    sg::GameObject& piece = gatePieces->GetChild(i)->gameObject();
    // A kinematic body ignores forces, so that flag is cleared before the push. Pieces without a
    // body are still shown, just not thrown.
    if (auto* body = piece.GetComponent<sg::Rigidbody>()) {
      body->isKinematic = false;
      body->AddExplosionForce(kGateBlast, from, kGateBlastRadius);
    }
    piece.SetActive(true);
  }
}

// Kills ----------------------------------------------------------------------------------------

void DefendLevelManager::CountKill() {
  // A kill after the gate has fallen, or after the win, no longer counts.
  if (isOver) return;
  killsToWin -= 1;
  // With three kills to go, the first two return here and the third wins.
  if (killsToWin >= 1) return;
  HidePlay();
  StartCoroutine(WinSequence());
  defendLevelsWon += 1;
  // Saved at once instead of at the end of the win sequence, so leaving during its waits doesn't
  // lose the win.
  world().prefs().SetInt(keys::defendLevelNoPref.name, defendLevelsWon);
  // From here DamageGate can't fail a level that has been won.
  isOver = true;
}

sg::Sequence DefendLevelManager::WinSequence() {
  if (LevelSession* session = Session()) Show(session->gun, false);
  if (launcher) {
    launcher->ShowAim(false);
  }
  GunShopView shop(gunShop, world());
  // The first defend level is played without an ad, yet its banner names the gun too: every
  // win of a level that offers a gun grants it.
  if (rewardGun_ >= 1) shop.MarkPlayedForTheGun();
  // The mark must be written before this call, since the shop grants the gun only for a level
  // marked as played for it.
  shop.GrantDefendGun(kGunRewardDelay);
  LevelInterface* ui = Session() && session->interface ? session->interface.get() : LevelInterface::Instance.get();
  if (ui) ui->Win(kWinDelay);
  // The gun, the reward and the win screen are dealt with before the first wait; the light follows
  // two seconds later.
  co_await sg::Wait(1.5f);
  co_await sg::Wait(0.5f);
  if (sunLight) {
    sg::Vector3 p = sunLight->position();
    sg::Tweens::Of(world()).Rotate(*sunLight, sg::Vector3(p.x, 0, p.z), 0.1f);
  }
}

void DefendLevelManager::AddKills(int kills) {
  // This is the tally shown on screen. The win hangs on killsToWin, which CountKill lowers, so
  // calling this alone never ends a level.
  killCount += kills;
  std::string text = std::to_string(killCount);
  if (killCountText) killCountText->SetText(text);
  if (killCountCanvasText) killCountCanvasText->SetText(text);
  if (killCountAnimator) killCountAnimator->SetTrigger("go");
}

void DefendLevelManager::ShowBlastCombo(int kills, sg::Vector3 position) {
  // Kills add up across blasts that follow closely: 3 and then 2 show as "x5".
  combo += kills;
  // The colour in use is passed in along with the new total, so the choice can depend on both.
  comboColor = AirWaveManager::BlastComboColor(combo, comboColor);
  if (comboLabel) {
    sg::Camera* cam = mainCamera ? mainCamera.get() : sg::Camera::main(world());
    // Turns the blast's world position into screen coordinates for the label. With no camera at
    // all the world position is used unchanged.
    sg::Vector3 s = cam ? cam->WorldToScreenPoint(position) : position;
    comboLabel->SetPosition({s.x, s.y, 0});
  }
  if (comboText) {
    // A colour index outside the list keeps the text's present colour.
    if (comboColor >= 0 && comboColor < static_cast<int>(comboColors.size()))
      comboText->color = comboColors[static_cast<std::size_t>(comboColor)];
    comboText->SetText("x" + std::to_string(combo));
  }
  if (comboAnimator) comboAnimator->SetTrigger("shake");
  // Restarts the countdown with each blast. Without the cancel, the clear left from an earlier
  // blast would zero the combo in the middle of a chain.
  CancelInvoke("ClearCombo");
  Invoke("ClearCombo", kComboSeconds);
}

// Only the count is reset; comboColor keeps its value and is passed to the next BlastComboColor
// call.
void DefendLevelManager::ClearCombo() { combo = 0; }

SG_REGISTER_COMPONENT(DefendLevelManager)

}  // namespace game
