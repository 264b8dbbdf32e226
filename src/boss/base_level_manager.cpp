/*
 * Picks the base for the level and dresses the scene to match. Awake settles the base index, its
 * data record and the boss number; Start then builds the background copy, throwables, sky and boss
 * picture from them, while scrolling, the boss and the circling wait for later calls. The loop
 * position lives in the preferences, and once set it decides the base in place of the level
 * number. Scene lists are read by index through a range check, so a list that is too short costs a
 * warning and that one piece of dressing.
 */
#include "boss/base_level_manager.h"

#include <algorithm>

#include "boss/boss.h"
#include "plane/player_plane.h"
#include "plane/scroller.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/prefs_keys.h"

namespace game {

void BaseLevelManager::Reflect(sg::TypeBuilder<BaseLevelManager>& r) {
  r.Field("baseDesigns", &BaseLevelManager::baseDesigns);
  r.Field("backgrounds", &BaseLevelManager::backgrounds);
  r.Field("backgroundRoot", &BaseLevelManager::backgroundRoot);
  r.Field("scroller", &BaseLevelManager::scroller);
  r.Field("bosses", &BaseLevelManager::bosses);
  r.Field("bossSprites", &BaseLevelManager::bossSprites);
  r.Field("bossImage", &BaseLevelManager::bossImage);
  r.Field("circlings", &BaseLevelManager::circlings);
  r.Field("circlingRider", &BaseLevelManager::circlingRider);
  r.Field("throwableGroups", &BaseLevelManager::throwableGroups);
  r.Field("skies", &BaseLevelManager::skies);
  r.Field("fogColors", &BaseLevelManager::fogColors);
  r.Field("platformColors", &BaseLevelManager::platformColors);
  r.Field("platformMaterial", &BaseLevelManager::platformMaterial);
  r.Field("secondBaseExtras", &BaseLevelManager::secondBaseExtras);
  r.Field("spawners", &BaseLevelManager::spawners);
  r.Field("baseNumber", &BaseLevelManager::baseNumber);
  r.Field("loopBase", &BaseLevelManager::loopBase);
  r.Field("bossNumber", &BaseLevelManager::bossNumber);
  r.Field("isLooping", &BaseLevelManager::isLooping);
  r.Field("session", &BaseLevelManager::session);
  r.Method("ChooseBase", &BaseLevelManager::ChooseBase);
  r.Method("BuildBase", &BaseLevelManager::BuildBase);
  r.Method("SetSky", &BaseLevelManager::SetSky);
  r.Method("StartScrolling", &BaseLevelManager::StartScrolling);
  // A call by the name RevealBoss or MountOnCircling lands on a void wrapper, not on the member
  // function of that name, which returns a pointer.
  r.Method("RevealBoss", &BaseLevelManager::ActivateBoss);
  r.Method("MountOnCircling", &BaseLevelManager::HandCirclingToPlane);
  r.Method("AdvanceLoop", &BaseLevelManager::AdvanceLoop);
}

namespace {

// Scene arrays are designer data: an index past the end is reported and skipped rather than read.
template <typename T>
const T* At(const std::vector<T>& v, int i, const sg::Component& owner, const char* what) {
  // The pointer refers into the vector itself, so it holds only while the vector is not resized.
  if (i >= 0 && i < static_cast<int>(v.size())) return &v[i];
  sg::log::Warn("{}: BaseLevelManager.{} has no entry {} ({} entries)", owner.gameObject().path(), what, i, v.size());
  return nullptr;
}

// Takes the pointer that At returns, so a missing entry (null) and an empty reference are both
// passed over here and callers need no check.
void Show(const sg::Ref<sg::GameObject>* go, bool on) {
  if (go && *go) (*go)->SetActive(on);
}

}  // namespace

// The loop index names a base: -1 (not looping yet) up to the last base. A save outside that
// (a longer base list once, or a foreign value) reads as the nearest end, so the +1 of the
// next loop cannot overflow.
int BaseLevelManager::ReadLoop(const sg::Prefs& prefs) const {
  // With no backgrounds, size minus one would be -1; the max keeps the upper bound at 0.
  const int last = std::max(static_cast<int>(backgrounds.size()) - 1, 0);
  return prefs.GetIntClamped(keys::bossRandomLevelNoPref.name, keys::bossRandomLevelNoPref.def, -1, last);
}

LevelSession* BaseLevelManager::Session() const { return session ? session.get() : LevelSession::Instance.get(); }

int BaseLevelManager::BaseFor(int n, int loop, int bases, bool& loops) {
  loops = false;
  if (loop != -1) {
    loops = true;
    return loop;
  }
  // Integer division gives five levels to a base: n from 10 to 14 gives base 1. The case for n up
  // to 4 is needed because 4 / 5 - 1 would be -1. With three bases, n = 20 gives 3, past the last
  // index 2, so the loop starts at base 0.
  int base = n <= 4 ? 0 : n / 5 - 1;
  if (base > bases - 1) {
    loops = true;
    return 0;
  }
  return base;
}

void BaseLevelManager::Awake() {
  // The order matters: the base index selects the record, and the boss number and platform colour
  // are read from that record. If the list has no such record, currentBase_ keeps its zeros.
  ChooseBase();
  if (const BaseDesign* bs = At(baseDesigns, baseNumber, *this, "baseDesigns")) currentBase_ = *bs;
  bossNumber = currentBase_.boss;
  Show(At(spawners, baseNumber, *this, "spawners"), true);
  if (platformMaterial) {
    if (const sg::Color* c = At(platformColors, currentBase_.boss, *this, "platformColors")) platformMaterial->color = *c;
  }
}

void BaseLevelManager::ChooseBase() {
  sg::Prefs& prefs = world().prefs();
  int n = keys::ReadCount(prefs, keys::levelNoPref) + 1;
  loopBase = ReadLoop(prefs);
  bool loops = false;
  int wasLoop = loopBase;
  baseNumber = BaseFor(n, loopBase, static_cast<int>(backgrounds.size()), loops);
  isLooping = loops;
  // The save is written here only while it still reads -1, on the first looping level. After that
  // BaseFor returns the saved index, so the same base comes back until AdvanceLoop moves it.
  if (loops && wasLoop == -1) {
    loopBase = 0;
    prefs.SetInt(keys::bossRandomLevelNoPref.name, 0);
  }
  if (LevelSession* levelSession = Session()) levelSession->baseLevelNumber = baseNumber;
}

void BaseLevelManager::Start() {
  bossNumber = currentBase_.boss;
  BuildBase();
}

void BaseLevelManager::BuildBase() {
  if (const sg::Ref<sg::GameObject>* model = At(backgrounds, baseNumber, *this, "backgrounds"); model && *model) {
    currentBackground_ = world().Instantiate(**model, backgroundRoot.get());
    // The copy takes the model's local position, now relative to backgroundRoot, and is switched
    // on explicitly so the model itself may stay inactive.
    currentBackground_->transform().SetLocalPosition((*model)->transform().localPosition());
    currentBackground_->SetActive(true);
  }
  Show(At(throwableGroups, bossNumber, *this, "throwableGroups"), true);
  SetSky(currentBase_.sky);
  if (baseNumber == 1)
    for (auto& e : secondBaseExtras) Show(&e, true);
  if (bossImage) {
    if (const std::string* s = At(bossSprites, bossNumber, *this, "bossSprites")) bossImage->SetSprite(*s);
  }
}

void BaseLevelManager::SetSky(int no) {
  auto* rs = world().TryGet<sg::RenderSettings>();
  // Both lists are looked up before the render settings are tested, so a missing entry is reported
  // even in a world without them. Sky and fog are applied independently of each other.
  const std::shared_ptr<sg::Material>* sky = At(skies, no, *this, "skies");
  const sg::Color* fog = At(fogColors, no, *this, "fogColors");
  if (!rs) return;
  if (sky) rs->skybox = *sky;
  if (fog) rs->fogColor = *fog;
}

void BaseLevelManager::StartScrolling() {
  if (scroller) scroller->speed = kScrollSpeed;
  // The last child of the background copy is hidden and remembered for HiddenPiece. BuildBase must
  // have made the copy first; without one, or with a childless one, only the scroll speed changes.
  if (currentBackground_ && currentBackground_->transform().childCount() > 0) {
    sg::Transform* last = currentBackground_->transform().GetChild(currentBackground_->transform().childCount() - 1);
    hiddenPiece_ = &last->gameObject();
    hiddenPiece_->SetActive(false);
  }
}

Boss* BaseLevelManager::RevealBoss() {
  const sg::Ref<Boss>* boss = At(bosses, bossNumber, *this, "bosses");
  if (!boss || !*boss) return nullptr;
  (*boss)->gameObject().SetActive(true);
  return boss->get();
}

sg::Animator* BaseLevelManager::MountOnCircling() {
  const BaseDesign* record = isLooping ? &currentBase_ : At(baseDesigns, bossNumber, *this, "baseDesigns");
  if (!record) return nullptr;
  const sg::Ref<sg::Animator>* a = At(circlings, record->circling, *this, "circlings");
  // The rider is reparented only once an animator is found, so a null result leaves it under its
  // old parent.
  if (!a || !*a) return nullptr;
  if (circlingRider) circlingRider->SetParent(&(*a)->transform(), false);
  return a->get();
}

void BaseLevelManager::ActivateBoss() { RevealBoss(); }
void BaseLevelManager::HandCirclingToPlane() {
  sg::Animator* circling = MountOnCircling();
  // The plane asks by name and keeps no answer: it is handed the circling it starts at the boss.
  LevelSession* levelSession = Session();
  // The rider has already been moved by this point; without a session or a player plane only the
  // hand-over is left out.
  if (!circling || !levelSession || !levelSession->playerPlane) return;
  if (auto* plane = levelSession->playerPlane->GetComponent<PlayerPlane>()) plane->circlingAnimator = circling;
}

void BaseLevelManager::AdvanceLoop() {
  sg::Prefs& prefs = world().prefs();
  // Works from the save, not from loopBase, and leaves -1 alone, so a loop that has not begun is
  // not begun here. With three bases the index runs 0, 1, 2 and back to 0.
  int loop = ReadLoop(prefs);
  if (loop == -1) return;
  int bases = static_cast<int>(backgrounds.size());
  loop = loop + 1 > bases - 1 ? 0 : loop + 1;
  loopBase = loop;
  prefs.SetInt(keys::bossRandomLevelNoPref.name, loop);
}

int BaseLevelManager::NextBossNumber() const {
  const int bases = static_cast<int>(backgrounds.size());
  // Counts from baseNumber, not from the saved loop, so the answer is the same before and after
  // AdvanceLoop. With three bases, base 2 is followed by 0. A base with no record answers with its
  // own index.
  const int next = baseNumber + 1 > bases - 1 ? 0 : baseNumber + 1;
  return next < static_cast<int>(baseDesigns.size()) ? baseDesigns[static_cast<std::size_t>(next)].boss : next;
}

SG_REGISTER_COMPONENT(BaseLevelManager)

}  // namespace game
