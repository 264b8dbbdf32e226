/*
 * Shows one obstacle, either as a single big object or as a circle of small parts whose number
 * comes from rP. Start picks the style once and does the first layout; later enables lay the same
 * style out again with the current count, and OnDisable hides the parts in between. Parts are
 * moved in place and reused, so LayOut records a holder's designed placement before it touches
 * them. Dead ends a showing and hands back the count LayOut stored.
 */
#include "rocketrun/obs.h"

#include "platform/field_traits.h"
#include "platform/random.h"
#include "platform/world.h"
#include "rocketrun/rings_parent.h"
#include "session/ingame_ui.h"

namespace game {

namespace {
// Style 0 parts lean so; the holder tilts differently in the course's second direction.
constexpr sg::Vector3 kStyle0PartTilt{20.315f, 28.627f, 0};
constexpr float kCurveTiltX = 60;
constexpr sg::Vector3 kStyle0Tilt{0, -30, 0};
constexpr float kShrinkPerPart = 0.25f;
}  // namespace

void obs::Reflect(sg::TypeBuilder<obs>& r) {
  r.Field("smallobsParent", &obs::smallobsParent);
  r.Field("bigObsParent", &obs::bigObsParent);
  r.Field("FirstObjPos", &obs::FirstObjPos);
  r.Field("defaultScale", &obs::defaultScale);
  r.Field("rP", &obs::rP).Required();
  r.Field("UI", &obs::UI);
  r.Field("obsType", &obs::obsType).Range(0, 1);
  r.Field("bigObsNo", &obs::bigObsNo).Min(0);
  r.Field("obsNo", &obs::obsNo).Min(0);
  r.Field("SurrounderObjectCount", &obs::SurrounderObjectCount);
  r.Validate([](obs& o, sg::Validator& v) {
    if (o.smallobsParent.empty()) v.Error("smallobsParent", "an obstacle needs at least one small style");
    // Only the length is checked here; a null entry passes, and LayOut then leaves the lone part
    // where it stands.
    if (o.FirstObjPos.size() < o.smallobsParent.size())
      v.Error("FirstObjPos", "every small style needs the place of a lone part");
  });
}

int obs::StyleFor(int L, int styles, sg::Random& random) {
  if (L <= 4) return 0;
  if (L <= 8) return 1;
  if (L <= 12) return 2;
  return random.Range(0, styles);
}

sg::Transform* obs::Holder() const {
  const auto& list = obsType == 1 ? bigObsParent : smallobsParent;
  int i = obsType == 1 ? bigObsNo : obsNo;
  // An index outside the list gives null, which LayOut takes as nothing to show.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}

// The first call for a holder must come before its parts move, since it records them as they stand
// then; later calls return that same record.
obs::Designed& obs::DesignOf(sg::Transform& holder) {
  for (auto& d : designed_)
    if (d.holder == &holder) return d;
  Designed d{&holder, {}, {}};
  for (int i = 0; i < holder.childCount(); ++i) {
    d.positions.push_back(holder.GetChild(i)->localPosition());
    d.rotations.push_back(holder.GetChild(i)->localRotation());
  }
  designed_.push_back(std::move(d));
  return designed_.back();
}

void obs::Start() {
  startRot = transform().localRotation();
  // OnDisable looks up both lists by obsNo, so a big obstacle needs its index there too.
  if (obsType == 1) obsNo = bigObsNo;
  else {
    // Obstacles sit deep in the row prefab; the scene's interface is the one to ask.
    IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get();
    obsNo = StyleFor(ui ? ui->levelNoPref : 0, static_cast<int>(smallobsParent.size()), world().random());
  }
  int n = rP ? rP->obsCount : 1;
  LayOut(Holder(), n);
  isRepeat = true;
  if (obsNo != 0) transform().SetLocalEulerAngles(sg::Vector3::zero());
  else if (isCurveLevel) transform().SetLocalEulerAngles({kCurveTiltX, 0, startRot.eulerAngles().z});
  else transform().SetLocalEulerAngles(kStyle0Tilt);
}

void obs::OnEnable() {
  // Until Start has chosen a style, there is nothing to lay out.
  if (!isRepeat) return;
  LayOut(Holder(), rP ? rP->obsCount : 1);
}

void obs::LayOut(sg::Transform* holder, int n) {
  OriginalSurrounderObject = holder;
  SurrounderObjectCount = n;
  if (!holder) return;
  if (obsType == 1) {
    holder->gameObject().SetActive(true);
    return;
  }
  Designed& d = DesignOf(*holder);
  if (n == 1) {
    if (sg::Transform* part = holder->GetChild(0)) {
      // Scale first, so the lone part ends exactly on its place.
      transform().SetLocalScale(defaultScale);
      if (obsNo < static_cast<int>(FirstObjPos.size()) && FirstObjPos[obsNo])
        part->SetPosition(FirstObjPos[obsNo]->position());
      part->gameObject().SetActive(true);
    }
    return;
  }
  transform().SetLocalScale(defaultScale);
  // Also keeps the division below from meeting zero.
  if (n <= 0) return;
  const sg::Vector3 centre = transform().position();
  // Integer division: 7 parts stand 51° apart.
  const int step = 360 / n;
  for (int i = 0; i < n && i < holder->childCount(); ++i) {
    sg::Transform* part = holder->GetChild(i);
    part->gameObject().SetActive(true);
    // Every showing starts from the designed place, so the spacing is even each time.
    part->SetLocalPosition(d.positions[i]);
    part->SetLocalRotation(d.rotations[i]);
    part->RotateAround(centre, sg::Vector3::up(), static_cast<float>(step * i));
    // Overwrites the turn RotateAround gave the part, so style 0 keeps only its new position.
    if (obsNo == 0) part->SetEulerAngles(kStyle0PartTilt);
    // The scale drops once per placed part: from x = 2, three parts end at 1.25 on all axes.
    float s = transform().localScale().x - kShrinkPerPart;
    transform().SetLocalScale({s, s, s});
  }
}

void obs::OnDisable() {
  if (obsNo >= 0 && obsNo < static_cast<int>(smallobsParent.size()) && smallobsParent[obsNo]) {
    sg::Transform& h = *smallobsParent[obsNo];
    // Hides every child because LayOut only switches parts on; otherwise a smaller count would
    // leave old ones visible.
    for (int i = 0; i < h.childCount(); ++i) h.GetChild(i)->gameObject().SetActive(false);
  }
  if (obsNo >= 0 && obsNo < static_cast<int>(bigObsParent.size()) && bigObsParent[obsNo])
    bigObsParent[obsNo]->gameObject().SetActive(false);
}

int obs::Dead() {
  gameObject().SetActive(false);
  return SurrounderObjectCount;
}

SG_REGISTER_COMPONENT(obs)

}  // namespace game
