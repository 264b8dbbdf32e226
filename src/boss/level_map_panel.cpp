/*
 * Fills the map panel from the saved map level and the boss of the current base. Awake saves the
 * raised level at once, while mapLevel_ keeps the old one for display until ChangeLevel catches
 * up. ShowBoss looks up the boss and whether it died, and ActivateUpgrade turns that into
 * pictures, names and the strike-through. Map levels start at 1 and the lists at 0, hence the
 * offsets of 1 and 2 in the lookups.
 */
#include "boss/level_map_panel.h"

#include <limits>

#include "boss/base_level_manager.h"
#include "boss/boss.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/prefs_keys.h"

namespace game {

void LevelMapPanel::Reflect(sg::TypeBuilder<LevelMapPanel>& r) {
  r.Field("bossSprites", &LevelMapPanel::bossSprites);
  r.Field("bossNames", &LevelMapPanel::bossNames);
  r.Field("rankNames", &LevelMapPanel::rankNames);
  r.Field("currentBossImage", &LevelMapPanel::currentBossImage);
  r.Field("currentBossIdleImage", &LevelMapPanel::currentBossIdleImage);
  r.Field("nextBossImage", &LevelMapPanel::nextBossImage);
  r.Field("nextBossIdleImage", &LevelMapPanel::nextBossIdleImage);
  r.Field("currentBossName", &LevelMapPanel::currentBossName);
  r.Field("nextBossName", &LevelMapPanel::nextBossName);
  r.Field("mapLevelText", &LevelMapPanel::mapLevelText);
  r.Field("rankText", &LevelMapPanel::rankText);
  r.Field("previousRankText", &LevelMapPanel::previousRankText);
  r.Field("lockedMedals", &LevelMapPanel::lockedMedals);
  r.Field("unlockedMedals", &LevelMapPanel::unlockedMedals);
  r.Field("nextLockedMedals", &LevelMapPanel::nextLockedMedals);
  r.Field("earnedMedals", &LevelMapPanel::earnedMedals);
  r.Field("mainMedalAnimator", &LevelMapPanel::mainMedalAnimator);
  r.Field("upgradeAnimator", &LevelMapPanel::upgradeAnimator);
  r.Field("cross", &LevelMapPanel::cross);
  r.Field("eliminatedLabel", &LevelMapPanel::eliminatedLabel);
  r.Field("effects", &LevelMapPanel::effects);
  r.Field("mapAudio", &LevelMapPanel::mapAudio);
  r.Field("baseLevel", &LevelMapPanel::baseLevel);
  r.Field("isLooping", &LevelMapPanel::isLooping);
  r.Field("loopBoss", &LevelMapPanel::loopBoss);
  r.Method("SetImages", &LevelMapPanel::SetImages);
  r.Method("SetText", &LevelMapPanel::SetText);
  r.Method("SetMedals", &LevelMapPanel::SetMedals);
  r.Method("ChangeLevel", &LevelMapPanel::ChangeLevel);
  r.Method("PlayEffects", &LevelMapPanel::PlayEffects);
  r.Method("ShowBoss", &LevelMapPanel::ShowBoss);
}

namespace {

// Gives null for an index outside the list, so callers need no range check of their own. The
// pointer leads into the vector and must not be kept across a change to it.
template <typename T>
const T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[i] : nullptr;
}

void ActivateChild(const sg::Ref<sg::Transform>& parent, int i) {
  if (!parent) return;
  if (sg::Transform* c = parent->GetChild(i)) c->gameObject().SetActive(true);
}

// A missing entry leaves the picture already shown; SetLabel treats text the same way.
void SetSprite(const sg::Ref<sg::Image>& img, const std::string* s) {
  if (img && s) img->SetSprite(*s);
}

void SetLabel(const sg::Ref<sg::Text>& t, const std::string* s) {
  if (t && s) t->SetText(*s);
}

}  // namespace

void LevelMapPanel::Awake() {
  // With 4 saved, the panel goes on showing 4 while the saved value becomes 5. At the largest int
  // the saved value stays, since adding 1 would overflow.
  mapLevel_ = world().prefs().GetInt(keys::maplevelPref.name, keys::maplevelPref.def);
  // The panel wakes with the win card: the win raises the saved map level at once, whatever
  // the player taps before the panel's animation shows the new level (ChangeLevel).
  if (mapLevel_ < std::numeric_limits<int>::max())
    world().prefs().SetInt(keys::maplevelPref.name, mapLevel_ + 1);
}

// NextBoss asks the manager whenever there is one, so these copies count there only when baseLevel
// is unset.
void LevelMapPanel::Start() {
  if (baseLevel && baseLevel->isLooping) {
    isLooping = true;
    loopBoss = baseLevel->baseNumber;
  }
}

int LevelMapPanel::NextBoss(int boss) const {
  // The base level manager knows the next base, looping or not (the loop index names this one).
  if (baseLevel) return baseLevel->NextBossNumber();
  if (isLooping) return loopBoss;
  int n = static_cast<int>(bossSprites.size());
  // Wraps after the last boss: with five sprites, boss 3 leads to 4 and boss 4 to 0. An empty list
  // gives boss + 1, which the lookups then skip.
  return n > 0 && boss + 1 >= n ? 0 : boss + 1;
}

// Without a manager this shows boss 0 as not killed. A boss number outside the list, or an unset
// entry, also counts as not killed.
void LevelMapPanel::ShowBoss() {
  int boss = baseLevel ? baseLevel->bossNumber : 0;
  bool killed = false;
  if (baseLevel)
    if (const sg::Ref<Boss>* b = At(baseLevel->bosses, boss); b && *b) killed = (*b)->isDead();
  ActivateUpgrade(boss, killed);
}

void LevelMapPanel::ActivateUpgrade(int boss, bool killed) {
  if (mapAudio) mapAudio->Play();
  if (upgradeAnimator) upgradeAnimator->SetEnabled(true);
  SetImages(boss);
  SetText(boss);
  if (killed) {
    if (cross) cross->SetEnabled(true);
  } else if (eliminatedLabel) {
    eliminatedLabel->SetActive(false);
  }
}

void LevelMapPanel::SetImages(int boss) {
  SetSprite(currentBossImage, At(bossSprites, boss));
  SetSprite(currentBossIdleImage, At(bossSprites, boss));
  const std::string* next = At(bossSprites, NextBoss(boss));
  SetSprite(nextBossImage, next);
  SetSprite(nextBossIdleImage, next);
  // The next medal sits at index mapLevel_, so there must be more children than that: map level 3
  // needs at least four and lights 2 and 3. This reads the level before ChangeLevel raises it; run
  // afterwards, it would light the following pair.
  if (lockedMedals && lockedMedals->childCount() > mapLevel_) {
    ActivateChild(lockedMedals, mapLevel_ - 1);
    ActivateChild(unlockedMedals, mapLevel_ - 1);
    ActivateChild(nextLockedMedals, mapLevel_);
  }
}

void LevelMapPanel::SetText(int boss) {
  SetLabel(currentBossName, At(bossNames, boss));
  SetLabel(nextBossName, At(bossNames, NextBoss(boss)));
  if (mapLevelText) mapLevelText->SetText(std::to_string(mapLevel_));
  if (mapLevel_ < static_cast<int>(rankNames.size())) SetLabel(rankText, At(rankNames, mapLevel_ - 1));
}

void LevelMapPanel::SetMedals() {
  if (mainMedalAnimator) mainMedalAnimator->SetEnabled(true);
  // Lights the medals of the levels already passed, not the current one: map level 4 lights
  // children 0 to 2, and level 1 lights none. With fewer children than the level, none are lit.
  if (earnedMedals && earnedMedals->childCount() >= mapLevel_)
    for (int i = 0; i <= mapLevel_ - 2; ++i) ActivateChild(earnedMedals, i);
  if (mapLevel_ < static_cast<int>(rankNames.size()) && previousRankText) {
    // Map level 1 has no rank before it: the label stays empty.
    const std::string* before = At(rankNames, mapLevel_ - 2);
    previousRankText->SetText(before ? *before : std::string());
  }
}

// Raises only the panel's copy, as Awake has already saved the new level. levelRaised_ lets this
// happen once, so a second call from the animation or a button cannot show a level beyond the
// saved one.
void LevelMapPanel::ChangeLevel() {
  if (levelRaised_ || mapLevel_ == std::numeric_limits<int>::max()) return;
  levelRaised_ = true;
  ++mapLevel_;
  if (mapLevelText) mapLevelText->SetText(std::to_string(mapLevel_));
  // The rank shown goes up with the level (it was set for the level before).
  if (mapLevel_ < static_cast<int>(rankNames.size())) SetLabel(rankText, At(rankNames, mapLevel_ - 1));
}

// An effect number outside the list, or an unset entry, is ignored.
void LevelMapPanel::PlayEffects(int no) {
  if (const sg::Ref<sg::GameObject>* e = At(effects, no); e && *e) (*e)->SetActive(true);
}

SG_REGISTER_COMPONENT(LevelMapPanel)

}  // namespace game
