/*
 * Decides which base the level shows and sets up the scene from that base's record. Awake must run
 * first, since it fixes baseLevelNo, the record copy and currentLevelNo, which the later steps use
 * as indexes. Start builds the background, throwables, sky and boss picture; MoveBg, the boss and
 * the rotation parent follow when they are called. The loop index is kept in the preferences
 * between levels, and StartLoopBoss moves it on by one base.
 */
#include "boss/basemanager.h"

#include <algorithm>

#include "boss/boss.h"
#include "plane/plane_cntrlr.h"
#include "plane/scroll_bg.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/prefs_keys.h"

namespace game {

void basemanager::Reflect(sg::TypeBuilder<basemanager>& r) {
  r.Field("baseLevels", &basemanager::baseLevels);
  r.Field("bg", &basemanager::bg);
  r.Field("bgParent", &basemanager::bgParent);
  r.Field("BgMove", &basemanager::BgMove);
  r.Field("bossList", &basemanager::bossList);
  r.Field("bossPrite", &basemanager::bossPrite);
  r.Field("bossImg", &basemanager::bossImg);
  r.Field("rotAnim", &basemanager::rotAnim);
  r.Field("rotObj", &basemanager::rotObj);
  r.Field("throwObjects", &basemanager::throwObjects);
  r.Field("skies", &basemanager::skies);
  r.Field("fogColor", &basemanager::fogColor);
  r.Field("platFormColor", &basemanager::platFormColor);
  r.Field("platColr", &basemanager::platColr);
  r.Field("extraObj", &basemanager::extraObj);
  r.Field("spawners", &basemanager::spawners);
  r.Field("baseLevelNo", &basemanager::baseLevelNo);
  r.Field("bossRandomLevelNoPref", &basemanager::bossRandomLevelNoPref);
  r.Field("currentLevelNo", &basemanager::currentLevelNo);
  r.Field("isRandom", &basemanager::isRandom);
  r.Field("gM", &basemanager::gM);
  r.Method("SetBaseLevel", &basemanager::SetBaseLevel);
  r.Method("SetBg", &basemanager::SetBg);
  r.Method("SetSky", &basemanager::SetSky);
  r.Method("MoveBg", &basemanager::MoveBg);
  // The registered names SetBoss and SetRotParent run the void versions ActivateBoss and
  // ParentRotObj; the functions that really bear those names return pointers and are for direct
  // calls.
  r.Method("SetBoss", &basemanager::ActivateBoss);
  r.Method("SetRotParent", &basemanager::ParentRotObj);
  r.Method("StartLoopBoss", &basemanager::StartLoopBoss);
}

namespace {

// Scene arrays are designer data: an index past the end is reported and skipped rather than read.
template <typename T>
const T* At(const std::vector<T>& v, int i, const sg::Component& owner, const char* what) {
  // A negative index is refused as well, so a bad value in a record ends in a warning and null.
  if (i >= 0 && i < static_cast<int>(v.size())) return &v[i];
  sg::log::Warn("{}: basemanager.{} has no entry {} ({} entries)", owner.gameObject().path(), what, i, v.size());
  return nullptr;
}

void Show(const sg::Ref<sg::GameObject>* go, bool on) {
  // The first test covers a null from At, the second a list entry that refers to no object.
  if (go && *go) (*go)->SetActive(on);
}

}  // namespace

// The loop index names a base: -1 (not looping yet) up to the last base. A save outside that
// (a longer base list once, or a foreign value) reads as the nearest end, so the +1 of the
// next loop cannot overflow.
int basemanager::ReadLoop(const sg::Prefs& prefs) const {
  // An empty bg list still yields a valid range, -1 to 0.
  const int last = std::max(static_cast<int>(bg.size()) - 1, 0);
  return prefs.GetIntClamped(keys::bossRandomLevelNoPref.name, keys::bossRandomLevelNoPref.def, -1, last);
}

// The linked gM wins; the shared instance serves only when the field is empty.
gamemanager* basemanager::Session() const { return gM ? gM.get() : gamemanager::Instance.get(); }

int basemanager::BaseFor(int n, int loop, int bases, bool& loops) {
  loops = false;
  // Any saved index other than -1 wins outright, and the level number n is then ignored.
  if (loop != -1) {
    loops = true;
    return loop;
  }
  // Levels 1 to 9 all give base 0: up to 4 by the first case, and 5 to 9 because 9 / 5 - 1 is 0.
  // With four bases, n = 24 gives 3, the last one, and n = 25 gives 4, which starts the loop at 0.
  int base = n <= 4 ? 0 : n / 5 - 1;
  if (base > bases - 1) {
    loops = true;
    return 0;
  }
  return base;
}

void basemanager::Awake() {
  SetBaseLevel();
  if (const basespawner* bs = At(baseLevels, baseLevelNo, *this, "baseLevels")) currentBs_ = *bs;
  // currentLevelNo holds the record's bgNo, not a level number. It picks the throwables, the boss
  // and the boss picture, while baseLevelNo picks the background and the spawner.
  currentLevelNo = currentBs_.bgNo;
  Show(At(spawners, baseLevelNo, *this, "spawners"), true);
  if (platColr) {
    // The colour goes into the shared material, so everything drawn with that material changes
    // with it.
    if (const sg::Color* c = At(platFormColor, currentBs_.bgNo, *this, "platFormColor")) platColr->color = *c;
  }
}

void basemanager::SetBaseLevel() {
  sg::Prefs& prefs = world().prefs();
  int n = keys::ReadCount(prefs, keys::levelNoPref) + 1;
  bossRandomLevelNoPref = ReadLoop(prefs);
  bool loops = false;
  int wasLoop = bossRandomLevelNoPref;
  baseLevelNo = BaseFor(n, bossRandomLevelNoPref, static_cast<int>(bg.size()), loops);
  // isRandom means that the base came from the loop. The loop goes through the bases in order;
  // nothing is drawn by chance.
  isRandom = loops;
  // wasLoop keeps the value read before the choice, so the save is set to 0 just once, when the
  // loop begins, and a position already reached is not reset.
  if (loops && wasLoop == -1) {
    bossRandomLevelNoPref = 0;
    prefs.SetInt(keys::bossRandomLevelNoPref.name, 0);
  }
  if (gamemanager* gm = Session()) gm->baseLevelNo = baseLevelNo;
}

void basemanager::Start() {
  // Taken from the record again, so a value written to this public field between Awake and Start
  // does not last.
  currentLevelNo = currentBs_.bgNo;
  SetBg();
}

void basemanager::SetBg() {
  if (const sg::Ref<sg::GameObject>* model = At(bg, baseLevelNo, *this, "bg"); model && *model) {
    currentBg_ = world().Instantiate(**model, bgParent.get());
    // The position is copied after parenting because it is local: the copy sits in bgParent as the
    // model sits in its own parent.
    currentBg_->transform().SetLocalPosition((*model)->transform().localPosition());
    currentBg_->SetActive(true);
  }
  Show(At(throwObjects, currentLevelNo, *this, "throwObjects"), true);
  SetSky(currentBs_.skyNo);
  if (baseLevelNo == 1)
    for (auto& e : extraObj) Show(&e, true);
  if (bossImg) {
    if (const std::string* s = At(bossPrite, currentLevelNo, *this, "bossPrite")) bossImg->SetSprite(*s);
  }
}

void basemanager::SetSky(int no) {
  auto* rs = world().TryGet<sg::RenderSettings>();
  const std::shared_ptr<sg::Material>* sky = At(skies, no, *this, "skies");
  const sg::Color* fog = At(fogColor, no, *this, "fogColor");
  // Tested after the lookups, so gaps in either list are still logged when there are no render
  // settings.
  if (!rs) return;
  if (sky) rs->skybox = *sky;
  if (fog) rs->fogColor = *fog;
}

void basemanager::MoveBg() {
  if (BgMove) BgMove->speed = kScrollSpeed;
  // The child count is tested first because the last child is at count minus one, which would be
  // -1 for an empty background.
  if (currentBg_ && currentBg_->transform().childCount() > 0) {
    sg::Transform* last = currentBg_->transform().GetChild(currentBg_->transform().childCount() - 1);
    MovebgObj_ = &last->gameObject();
    MovebgObj_->SetActive(false);
  }
}

Boss* basemanager::SetBoss() {
  const sg::Ref<Boss>* boss = At(bossList, currentLevelNo, *this, "bossList");
  // Null means that the list is too short or the entry is empty, and no boss has been switched on.
  if (!boss || !*boss) return nullptr;
  (*boss)->gameObject().SetActive(true);
  return boss->get();
}

sg::Animator* basemanager::SetRotParent() {
  const basespawner* record = isRandom ? &currentBs_ : At(baseLevels, currentLevelNo, *this, "baseLevels");
  if (!record) return nullptr;
  const sg::Ref<sg::Animator>* a = At(rotAnim, record->animNo, *this, "rotAnim");
  if (!a || !*a) return nullptr;
  // Reached only with a valid animator, so a failed lookup leaves rotObj where it was.
  if (rotObj) rotObj->SetParent(&(*a)->transform(), false);
  return a->get();
}

void basemanager::ActivateBoss() { SetBoss(); }
void basemanager::ParentRotObj() {
  sg::Animator* circling = SetRotParent();
  // The plane asks by name and keeps no answer: it is handed the circling it starts at the boss.
  gamemanager* gm = Session();
  if (!circling || !gm || !gm->pC) return;
  if (auto* plane = gm->pC->GetComponent<planeCntrlr>()) plane->bossFightRotateAnim = circling;
}

void basemanager::StartLoopBoss() {
  sg::Prefs& prefs = world().prefs();
  int loop = ReadLoop(prefs);
  // Before the loop has begun there is nothing to move on; SetBaseLevel is what begins it.
  if (loop == -1) return;
  int bases = static_cast<int>(bg.size());
  // With four bases, 2 becomes 3 and 3 becomes 0. ReadLoop has already limited the index to the
  // list, so one step and one wrap are enough.
  loop = loop + 1 > bases - 1 ? 0 : loop + 1;
  bossRandomLevelNoPref = loop;
  prefs.SetInt(keys::bossRandomLevelNoPref.name, loop);
}

int basemanager::NextBossNo() const {
  const int bases = static_cast<int>(bg.size());
  const int next = baseLevelNo + 1 > bases - 1 ? 0 : baseLevelNo + 1;
  // When baseLevels is shorter than bg, the base index itself stands in for the boss number.
  return next < static_cast<int>(baseLevels.size()) ? baseLevels[static_cast<std::size_t>(next)].bgNo : next;
}

SG_REGISTER_COMPONENT(basemanager)

}  // namespace game
