/*
 * Fills and animates the panel that shows the current boss, the next boss, the map level, rank
 * names and medals. Two copies of the level are in play: Awake saves the raised number at once,
 * while the private field keeps the old one for display until ChangeLevel raises it. ShowBoss
 * reads the scene's boss and hands over to ActivateUpgrade, which fills images and texts through
 * SetImg and SetText. Unset references and indexes outside the lists are skipped, so a partly
 * wired panel still works.
 */
#include "boss/map_update.h"

#include <limits>

#include "boss/basemanager.h"
#include "boss/boss.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/prefs_keys.h"

namespace game {

void mapUpdate::Reflect(sg::TypeBuilder<mapUpdate>& r) {
  r.Field("BossSprite", &mapUpdate::BossSprite);
  r.Field("BossNames", &mapUpdate::BossNames);
  r.Field("RanksNames", &mapUpdate::RanksNames);
  r.Field("currentBossUI", &mapUpdate::currentBossUI);
  r.Field("currentBossImg", &mapUpdate::currentBossImg);
  r.Field("NextBossImg", &mapUpdate::NextBossImg);
  r.Field("NextBossImgIdle", &mapUpdate::NextBossImgIdle);
  r.Field("currentBossName", &mapUpdate::currentBossName);
  r.Field("nextBossName", &mapUpdate::nextBossName);
  r.Field("mapleveltext", &mapUpdate::mapleveltext);
  r.Field("RankText", &mapUpdate::RankText);
  r.Field("rankIUtext", &mapUpdate::rankIUtext);
  r.Field("DisableMedalParent", &mapUpdate::DisableMedalParent);
  r.Field("EnabledMedalParent", &mapUpdate::EnabledMedalParent);
  r.Field("DisableNextMedalParent", &mapUpdate::DisableNextMedalParent);
  r.Field("medalParent", &mapUpdate::medalParent);
  r.Field("mainMedal", &mapUpdate::mainMedal);
  r.Field("UpgradeANim", &mapUpdate::UpgradeANim);
  r.Field("cross", &mapUpdate::cross);
  r.Field("EliminatedObj", &mapUpdate::EliminatedObj);
  r.Field("effects", &mapUpdate::effects);
  r.Field("MapAudio", &mapUpdate::MapAudio);
  r.Field("bsM", &mapUpdate::bsM);
  r.Field("isRandom", &mapUpdate::isRandom);
  r.Field("randomNo", &mapUpdate::randomNo);
  // The panel's animation and buttons reach these operations by name, so a renamed string breaks
  // their calls. ActivateUpgrade is not registered; ShowBoss is its entry by name.
  r.Method("SetImg", &mapUpdate::SetImg);
  r.Method("SetText", &mapUpdate::SetText);
  r.Method("SetMedal", &mapUpdate::SetMedal);
  r.Method("ChangeLevel", &mapUpdate::ChangeLevel);
  r.Method("PlayEffects", &mapUpdate::PlayEffects);
  r.Method("ShowBoss", &mapUpdate::ShowBoss);
}

namespace {

// Gives a pointer into the vector, or null for an index out of range. SetSprite and SetLabel take
// that null as "leave the widget as it is".
template <typename T>
const T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[i] : nullptr;
}

void ActivateChild(const sg::Ref<sg::Transform>& parent, int i) {
  if (!parent) return;
  if (sg::Transform* c = parent->GetChild(i)) c->gameObject().SetActive(true);
}

void SetSprite(const sg::Ref<sg::Image>& img, const std::string* s) {
  if (img && s) img->SetSprite(*s);
}

void SetLabel(const sg::Ref<sg::Text>& t, const std::string* s) {
  if (t && s) t->SetText(*s);
}

}  // namespace

void mapUpdate::Awake() {
  // The field keeps the level before the win: with 3 stored, the panel starts on 3 while 4 is
  // saved. The check against the largest int keeps the sum from overflowing.
  maplevelPref_ = world().prefs().GetInt(keys::maplevelPref.name, keys::maplevelPref.def);
  // The panel wakes with the win card: the win raises the saved map level at once, whatever
  // the player taps before the panel's animation shows the new level (ChangeLevel).
  if (maplevelPref_ < std::numeric_limits<int>::max())
    world().prefs().SetInt(keys::maplevelPref.name, maplevelPref_ + 1);
}

void mapUpdate::Start() {
  if (bsM && bsM->isRandom) {
    isRandom = true;
    randomNo = bsM->baseLevelNo;
  }
}

int mapUpdate::NextBoss(int bNo) const {
  // The base manager knows the next base, looping or not (the loop index names this one).
  if (bsM) return bsM->NextBossNo();
  if (isRandom) return randomNo;
  int n = static_cast<int>(BossSprite.size());
  // With five sprites, boss 3 leads to 4 and boss 4 wraps to 0. With no sprites the result is just
  // bNo + 1, which At turns into null.
  return n > 0 && bNo + 1 >= n ? 0 : bNo + 1;
}

void mapUpdate::ShowBoss() {
  int boss = bsM ? bsM->currentLevelNo : 0;
  bool killed = false;
  // Both the index and the reference found there are checked; a boss that can't be found counts as
  // not killed.
  if (bsM)
    if (const sg::Ref<Boss>* b = At(bsM->bossList, boss); b && *b) killed = (*b)->isDead();
  ActivateUpgrade(boss, killed);
}

void mapUpdate::ActivateUpgrade(int bossNo, bool killed) {
  if (MapAudio) MapAudio->Play();
  if (UpgradeANim) UpgradeANim->SetEnabled(true);
  SetImg(bossNo);
  SetText(bossNo);
  // Only one of the two widgets is touched: a kill enables the stroke and leaves EliminatedObj as
  // the scene set it, and a survival hides EliminatedObj without touching the stroke.
  if (killed) {
    if (cross) cross->SetEnabled(true);
  } else if (EliminatedObj) {
    EliminatedObj->SetActive(false);
  }
}

void mapUpdate::SetImg(int bNo) {
  SetSprite(currentBossUI, At(BossSprite, bNo));
  SetSprite(currentBossImg, At(BossSprite, bNo));
  const std::string* next = At(BossSprite, NextBoss(bNo));
  SetSprite(NextBossImg, next);
  SetSprite(NextBossImgIdle, next);
  // Medal children count from 0 and levels from 1. At level 3 the first two parents show child 2
  // and the third shows child 3, the medal to come, so DisableMedalParent must have at least four
  // children.
  if (DisableMedalParent && DisableMedalParent->childCount() > maplevelPref_) {
    ActivateChild(DisableMedalParent, maplevelPref_ - 1);
    ActivateChild(EnabledMedalParent, maplevelPref_ - 1);
    ActivateChild(DisableNextMedalParent, maplevelPref_);
  }
}

void mapUpdate::SetText(int bNo) {
  SetLabel(currentBossName, At(BossNames, bNo));
  SetLabel(nextBossName, At(BossNames, NextBoss(bNo)));
  if (mapleveltext) mapleveltext->SetText(std::to_string(maplevelPref_));
  // Rank names count from 0, so level 1 shows entry 0.
  if (maplevelPref_ < static_cast<int>(RanksNames.size())) SetLabel(RankText, At(RanksNames, maplevelPref_ - 1));
}

void mapUpdate::SetMedal() {
  if (mainMedal) mainMedal->SetEnabled(true);
  // Shows one medal fewer than the level: at level 4 children 0, 1 and 2, at level 1 none.
  if (medalParent && medalParent->childCount() >= maplevelPref_)
    for (int i = 0; i <= maplevelPref_ - 2; ++i) ActivateChild(medalParent, i);
  if (maplevelPref_ < static_cast<int>(RanksNames.size()) && rankIUtext) {
    // Map level 1 has no rank before it: the label stays empty.
    const std::string* before = At(RanksNames, maplevelPref_ - 2);
    rankIUtext->SetText(before ? *before : std::string());
  }
}

void mapUpdate::ChangeLevel() {
  // Awake raised the saved level by one, so the shown level may rise only once; a second call
  // would run ahead of the saved number. At the largest int Awake saved nothing, and the field
  // stays put too.
  if (levelRaised_ || maplevelPref_ == std::numeric_limits<int>::max()) return;
  levelRaised_ = true;
  ++maplevelPref_;
  if (mapleveltext) mapleveltext->SetText(std::to_string(maplevelPref_));
  // The rank shown goes up with the level (it was set for the level before).
  if (maplevelPref_ < static_cast<int>(RanksNames.size())) SetLabel(RankText, At(RanksNames, maplevelPref_ - 1));
}

// An index out of range or an empty entry does nothing.
void mapUpdate::PlayEffects(int no) {
  if (const sg::Ref<sg::GameObject>* e = At(effects, no); e && *e) (*e)->SetActive(true);
}

SG_REGISTER_COMPONENT(mapUpdate)

}  // namespace game
