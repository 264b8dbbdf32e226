/*
 * Spreads the parts of an obstacle at equal angles around its centre, or shows one big obstacle
 * instead. Start picks the style once, lays the parts out and tilts the ring; later enablings only
 * lay it out again, with the row's current part count. LayOut works on the transform that Holder
 * selects and begins from the poses DesignOf remembered, so repeated showings do not add up.
 * OnDisable hides the parts again, which lets the next showing use fewer of them.
 */
#include "rocketrun/obstacle_ring.h"

#include "platform/field_traits.h"
#include "platform/random.h"
#include "platform/world.h"
#include "rocketrun/course_row.h"
#include "session/level_interface.h"

namespace game {

namespace {
// Style 0 parts lean so; the holder tilts differently in the course's second direction.
constexpr sg::Vector3 kStyle0PartTilt{20.315f, 28.627f, 0};
constexpr float kCurveTiltX = 60;
constexpr sg::Vector3 kStyle0Tilt{0, -30, 0};
// Taken off the ring's own scale once per placed part: from a scale of 1, two parts leave 0.5 and
// three leave 0.25.
constexpr float kShrinkPerPart = 0.25f;
}  // namespace

void ObstacleRing::Reflect(sg::TypeBuilder<ObstacleRing>& r) {
  r.Field("smallStyles", &ObstacleRing::smallStyles);
  r.Field("bigStyles", &ObstacleRing::bigStyles);
  r.Field("lonePartPlaces", &ObstacleRing::lonePartPlaces);
  r.Field("defaultScale", &ObstacleRing::defaultScale);
  r.Field("row", &ObstacleRing::row).Required();
  r.Field("interface", &ObstacleRing::interface);
  r.Field("kind", &ObstacleRing::kind).Range(0, 1);
  r.Field("bigStyle", &ObstacleRing::bigStyle).Min(0);
  r.Field("style", &ObstacleRing::style).Min(0);
  r.Field("partCount", &ObstacleRing::partCount);
  r.Validate([](ObstacleRing& o, sg::Validator& v) {
    if (o.smallStyles.empty()) v.Error("smallStyles", "an obstacle needs at least one small style");
    // The same style number indexes both lists, so a shorter list of places would leave some style
    // without one.
    if (o.lonePartPlaces.size() < o.smallStyles.size())
      v.Error("lonePartPlaces", "every small style needs the place of a lone part");
  });
}

// Level 0, which Start passes when it finds no interface, falls in the first band and gives style
// 0. The fixed bands do not look at the number of styles; only the random draw does.
int ObstacleRing::StyleFor(int levelNumber, int styles, sg::Random& random) {
  if (levelNumber <= 4) return 0;
  if (levelNumber <= 8) return 1;
  if (levelNumber <= 12) return 2;
  return random.Range(0, styles);
}

// An index outside the chosen list gives null, which LayOut accepts: it records the part count and
// shows nothing.
sg::Transform* ObstacleRing::Holder() const {
  const auto& list = kind == 1 ? bigStyles : smallStyles;
  int i = kind == 1 ? bigStyle : style;
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}

// The returned reference points into designed_, so it holds only until another holder is added.
// The first call for a holder must come before its parts are moved, since the poses found then
// become the designed ones.
ObstacleRing::Designed& ObstacleRing::DesignOf(sg::Transform& holder) {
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

void ObstacleRing::Start() {
  // Read before the angles are overwritten below, because the curve tilt keeps the original z
  // angle.
  startRotation_ = transform().localRotation();
  // Copying bigStyle into style lets the tilt below and OnDisable work from one index for both
  // kinds.
  if (kind == 1) style = bigStyle;
  else {
    // Obstacles sit deep in the row prefab; the scene's interface is the one to ask.
    LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get();
    style = StyleFor(ui ? ui->levelNumber : 0, static_cast<int>(smallStyles.size()), world().random());
  }
  int n = row ? row->obstacleParts : 1;
  LayOut(Holder(), n);
  laidOut_ = true;
  // Only style 0 is tilted; other styles stand upright, whatever the course direction.
  if (style != 0) transform().SetLocalEulerAngles(sg::Vector3::zero());
  else if (inCurve) transform().SetLocalEulerAngles({kCurveTiltX, 0, startRotation_.eulerAngles().z});
  else transform().SetLocalEulerAngles(kStyle0Tilt);
}

void ObstacleRing::OnEnable() {
  // Before Start has run no style is chosen, so there is nothing right to lay out yet.
  if (!laidOut_) return;
  LayOut(Holder(), row ? row->obstacleParts : 1);
}

void ObstacleRing::LayOut(sg::Transform* holder, int n) {
  partsHolder = holder;
  partCount = n;
  if (!holder) return;
  if (kind == 1) {
    holder->gameObject().SetActive(true);
    return;
  }
  Designed& d = DesignOf(*holder);
  if (n == 1) {
    if (sg::Transform* part = holder->GetChild(0)) {
      // Scale first, so the lone part ends exactly on its place.
      transform().SetLocalScale(defaultScale);
      if (style < static_cast<int>(lonePartPlaces.size()) && lonePartPlaces[style])
        part->SetPosition(lonePartPlaces[style]->position());
      part->gameObject().SetActive(true);
    }
    return;
  }
  // Starts again from the full scale; otherwise the shrinking in the loop would carry over from
  // one showing to the next.
  transform().SetLocalScale(defaultScale);
  if (n <= 0) return;
  const sg::Vector3 centre = transform().position();
  // Integer division: 7 parts stand 51° apart.
  const int step = 360 / n;
  // The angle step comes from n even when the holder has fewer children, so the missing parts
  // leave a gap in the circle.
  for (int i = 0; i < n && i < holder->childCount(); ++i) {
    sg::Transform* part = holder->GetChild(i);
    part->gameObject().SetActive(true);
    // Every showing starts from the designed place, so the spacing is even each time.
    part->SetLocalPosition(d.positions[i]);
    part->SetLocalRotation(d.rotations[i]);
    part->RotateAround(centre, sg::Vector3::up(), static_cast<float>(step * i));
    // Sets the angles outright, replacing the turn from RotateAround; the position it gave the
    // part stays.
    if (style == 0) part->SetEulerAngles(kStyle0PartTilt);
    float s = transform().localScale().x - kShrinkPerPart;
    transform().SetLocalScale({s, s, s});
  }
}

void ObstacleRing::OnDisable() {
  if (style >= 0 && style < static_cast<int>(smallStyles.size()) && smallStyles[style]) {
    sg::Transform& h = *smallStyles[style];
    for (int i = 0; i < h.childCount(); ++i) h.GetChild(i)->gameObject().SetActive(false);
  }
  if (style >= 0 && style < static_cast<int>(bigStyles.size()) && bigStyles[style])
    bigStyles[style]->gameObject().SetActive(false);
}

// Switching the object off leaves partCount untouched, so the count is still right when it is
// returned.
int ObstacleRing::Break() {
  gameObject().SetActive(false);
  return partCount;
}

SG_REGISTER_COMPONENT(ObstacleRing)

}  // namespace game
