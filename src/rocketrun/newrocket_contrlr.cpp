/*
 * Moves a swarm of rockets along the course and keeps its numbers: rocket count, level, the model
 * chosen from the level, and power as level times count. Update grows new rockets in, steers the
 * rocket parent sideways, moves the controller and re-lays the rings while the pointer is held;
 * LateUpdate then places the board from the extents the layout left in extent_. The count and the
 * rocket objects are separate, because objects stop at kMaxRocketObjects while spawnCount goes on.
 * Contacts and pickups change count or level, then refresh power. RotateBombEnd sets
 * stopCircleMovement, which ends steering and board following.
 */
#include "rocketrun/newrocket_contrlr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/big_obs.h"
#include "rocketrun/extras_manager.h"
#include "rocketrun/obs.h"
#include "rocketrun/rocket_obs.h"
#include "rocketrun/saturating.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

namespace {

// Board caption at the end of the course.
constexpr const char* kPowerCaption = "POWER";
// Swarm travel speed rules after the end hand-over.
constexpr float kSlowSpeedFloor = 30;
constexpr float kSlowSpeedGain = 15;
// End hand-over formation.
constexpr float kEndRadiusX = 0.8f;
constexpr float kEndRadiusZ = 0.25f;
// With these values one ring step is 0.8 × 0.96 = 0.768 along x and (2 - 0.96) × 0.25 = 0.26 along
// z, before any spacing limit.
constexpr float kEndRadiusValue = 0.96f;

// A saved number the economy read on creation; fallback when there is no economy.
int EconomyValue(const sg::Ref<sg::GameObject>& eM, const char* field, int fallback) {
  // The economy is reached by component and field name, so a renamed field there does not fail the
  // build: the read stops being a number and the fallback is used.
  sg::Json v = ReadField(ComponentNamed(eM.get(), "EconomyManager"), field);
  return v.is_number() ? v.get<int>() : fallback;
}

}  // namespace

void newrocketContrlr::Reflect(sg::TypeBuilder<newrocketContrlr>& r) {
  r.Field("swipeSpeed", &newrocketContrlr::swipeSpeed);
  r.Field("xMin", &newrocketContrlr::xMin);
  r.Field("xMax", &newrocketContrlr::xMax);
  r.Field("moveSpeed", &newrocketContrlr::moveSpeed).Min(0);
  r.Field("isForward", &newrocketContrlr::isForward);
  r.Field("stopMovement", &newrocketContrlr::stopMovement);
  r.Field("rocketParent", &newrocketContrlr::rocketParent).Required();
  r.Field("MultiplyBombCount", &newrocketContrlr::MultiplyBombCount).Min(1);
  r.Field("radiusX", &newrocketContrlr::radiusX);
  r.Field("radiusZ", &newrocketContrlr::radiusZ);
  r.Field("radiusClamp", &newrocketContrlr::radiusClamp).Min(0);
  r.Field("formationHalfWidth", &newrocketContrlr::formationHalfWidth).Min(0);
  r.Field("formationHull", &newrocketContrlr::formationHull);
  r.Field("hullPadding", &newrocketContrlr::hullPadding).Min(0);
  r.Field("boardClearance", &newrocketContrlr::boardClearance).Min(0);
  r.Field("endBoardPosition", &newrocketContrlr::endBoardPosition);
  r.Field("endBoardScale", &newrocketContrlr::endBoardScale).Min(0.1f);
  r.Field("rocketPrefab", &newrocketContrlr::rocketPrefab).Required();
  r.Field("upgradeValList", &newrocketContrlr::upgradeValList).Required();
  // Run-time numbers, registered so that dumps and the other parts of the game that reach the
  // swarm by name can read them; scenes leave them at their defaults.
  r.Field("isMobile", &newrocketContrlr::isMobile);
  r.Field("slowRocket", &newrocketContrlr::slowRocket);
  r.Field("_radiusValue", &newrocketContrlr::_radiusValue);
  r.Field("activeRocketList", &newrocketContrlr::activeRocketList);
  r.Field("totalRockets", &newrocketContrlr::totalRockets);
  r.Field("spawnCount", &newrocketContrlr::spawnCount);
  r.Field("PrevUpgradeVal", &newrocketContrlr::PrevUpgradeVal);
  r.Field("nextUpgradeVal", &newrocketContrlr::nextUpgradeVal);
  r.Field("currentLevel", &newrocketContrlr::currentLevel);
  r.Field("startCount", &newrocketContrlr::startCount);
  r.Field("currentLevelNo", &newrocketContrlr::currentLevelNo);
  r.Field("currentRocketNo", &newrocketContrlr::currentRocketNo);
  r.Field("powerLevel", &newrocketContrlr::powerLevel);
  r.Field("currentPowerNo", &newrocketContrlr::currentPowerNo);
  r.Field("partDestroyed", &newrocketContrlr::partDestroyed);
  r.Field("isEndPart", &newrocketContrlr::isEndPart);
  r.Field("finalMoveSpeed", &newrocketContrlr::finalMoveSpeed);
  r.Field("startDisplay", &newrocketContrlr::startDisplay);
  r.Field("collectParticles", &newrocketContrlr::collectParticles);
  r.Field("smokePart", &newrocketContrlr::smokePart);
  r.Field("obsHitParticle", &newrocketContrlr::obsHitParticle);
  r.Field("obsBreakParticle", &newrocketContrlr::obsBreakParticle);
  r.Field("LevelDisplayObj", &newrocketContrlr::LevelDisplayObj);
  r.Field("DisplayText", &newrocketContrlr::DisplayText);
  r.Field("LevelNoText", &newrocketContrlr::LevelNoText);
  r.Field("levelIndiSlider", &newrocketContrlr::levelIndiSlider);
  r.Field("upgradeUIAnim", &newrocketContrlr::upgradeUIAnim);
  r.Field("nextRocketText", &newrocketContrlr::nextRocketText);
  r.Field("textColors", &newrocketContrlr::textColors);
  r.Field("borderImg", &newrocketContrlr::borderImg);
  r.Field("PowerBorder", &newrocketContrlr::PowerBorder);
  r.Field("ringparent", &newrocketContrlr::ringparent);
  r.Field("BgParent", &newrocketContrlr::BgParent);
  r.Field("endCam", &newrocketContrlr::endCam);
  r.Field("gM", &newrocketContrlr::gM);
  r.Field("UI", &newrocketContrlr::UI);
  r.Field("eM", &newrocketContrlr::eM);
  r.Field("exM", &newrocketContrlr::exM);

  // These strings are the names by which the methods can be called from elsewhere, so they have to
  // stay in step with such callers.
  r.Method("StartRocket", &newrocketContrlr::StartRocket);
  r.Method("CalculateValues", &newrocketContrlr::CalculateValues);
  r.Method("RotateLevel", &newrocketContrlr::RotateLevel);
  r.Method("RotateBombEnd", &newrocketContrlr::RotateBombEnd);
  r.Method("SetLevelSlider", &newrocketContrlr::SetLevelSlider);
  r.Method("ReducePower", &newrocketContrlr::ReducePower);
  r.Method("DisplayLevelText", &newrocketContrlr::DisplayLevelText);
  r.Method("AdjustBombPos", &newrocketContrlr::AdjustBombPos);
  r.Method("SetPower", &newrocketContrlr::SetPower);
  r.Method("UpdateRocketCount", &newrocketContrlr::UpdateRocketCount);
  r.Method("UpdateRocketLevel", &newrocketContrlr::UpdateRocketLevel);

  r.Validate([](newrocketContrlr& c, sg::Validator& v) {
    const auto& t = c.upgradeValList;
    // One entry more than there are models, ascending, and every positive level has a model.
    if (t.size() < 2) v.Error("upgradeValList", "needs at least two thresholds (one model)");
    else if (t[0] > 1) v.Error("upgradeValList", "the first threshold must be at most 1");
    // Equal neighbours are an error too: in {1, 10, 10} the second model would cover no level. One
    // report is enough, hence the break.
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i] <= t[i - 1]) {
        v.Error("upgradeValList", "thresholds must rise");
        break;
      }
    if (c.xMin > c.xMax) v.Error("xMin", "xMin must not be above xMax");
    // The chain tests for a first child before the later branch reads GetChild(0). Thresholds mark
    // the borders between models, so {1, 10, 25} needs two model objects.
    if (c.rocketPrefab && c.rocketPrefab->transform().childCount() < 1)
      v.Error("rocketPrefab", "the rocket's first child holds its model objects");
    else if (c.rocketPrefab && t.size() >= 2 &&
             c.rocketPrefab->transform().GetChild(0)->childCount() < static_cast<int>(t.size()) - 1)
      v.Error("rocketPrefab", "the rocket needs one model object per threshold step of upgradeValList");
  });
}

// ---------------------------------------------------------------------------------------------
// Pure rules.

float newrocketContrlr::SwarmScale(int count) {
  // The swarm shrinks as it grows in number: 20 rockets past kScaleFromCount give 1.5 - 20/80 =
  // 1.25, and from 40 past it the scale stays at 1.
  return std::max(1.5f - static_cast<float>(count - kScaleFromCount) / 80.0f, 1.0f);
}

float newrocketContrlr::Squeeze(float x, float clamp) {
  // t runs from 1 at the centre to 0 at the clamp distance. With clamp 2 and x = 1 it is (1 - 2) /
  // -2 = 0.5, giving 0.8; at x = 2 or beyond the result is 0.6. A zero clamp would divide by zero,
  // so it counts as fully squeezed.
  float t = clamp == 0 ? 0.0f : sg::Mathf::Clamp01((std::fabs(x) - clamp) / (0.0f - clamp));
  return 0.6f + 0.4f * t;
}

// M must be at least 1, or the filled count would not grow and the loop would not end normally;
// the callers here clamp it. With M = 6, indices 0 to 5 land on ring 1 and 6 to 17 on ring 2, and
// index 6 starts at 2π × 6/12 = π.
void newrocketContrlr::RingOf(int i, int M, int& ring, float& angle) {
  // Ring j holds M × j rockets; rings 1..j hold M × j(j+1)/2 in all.
  int j = 1;
  // The running total is 64-bit, so a large M cannot overflow it before it passes i.
  long long filled = M;
  while (i >= filled) {
    ++j;
    filled += static_cast<long long>(M) * j;
  }
  ring = j;
  // The angle steps by the index in the whole list, not within the ring.
  angle = 2.0f * sg::Mathf::PI * static_cast<float>(i) / static_cast<float>(M * j);
}

float newrocketContrlr::RingSpacing(int outerRing, float rx, float scale, float halfWidth) {
  const float reach = rx * static_cast<float>(outerRing) * scale;
  if (halfWidth <= 0 || reach <= halfWidth) return 1.0f;
  return halfWidth / reach;
}

// Finds the first threshold above the level and takes the model just below it. With {1, 10, 25},
// level 5 gives model 0 and level 12 gives model 1. Levels under 1 and levels from 25 up give -1,
// on which callers keep the present model.
int newrocketContrlr::ModelForLevel(const std::vector<int>& t, int level) {
  for (std::size_t k = 0; k < t.size(); ++k)
    if (level < t[k]) return static_cast<int>(k) - 1;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle.

void newrocketContrlr::Awake() { isMobile = true; }

void newrocketContrlr::Start() {
  aM = AudioManager::instance;
  vM = VibrationManager::instance;
  // The economy has read its saved count and level on creation; without one, read the keys.
  auto& prefs = world().prefs();
  currentLevel = EconomyValue(eM, "currentLevelPref", prefs.GetInt(keys::currentLevelPref.name, keys::currentLevelPref.def));
  startCount = EconomyValue(eM, "currentCountPref", prefs.GetInt(keys::currentCountPref.name, keys::currentCountPref.def));
  // The rockets have to exist before the level step below, since a model change walks
  // activeRocketList.
  AddRocket(startCount, transform().position(), true);
  CalculateValues();
  // CalculateValues has just written the slider's value on the board, so the loaded level is put
  // back over it.
  ShowBoardNumber(currentLevel);
  // Adding zero levels brings the model up to the saved level; a zero Val skips the punch, smoke
  // and gain effects.
  AddLevels(0, transform().position(), false);
  // Whoever read the level before this set-up (the course's slider, the economy's panel)
  // read a stale number: the slider and the panel take the settled level now.
  if (levelIndiSlider) levelIndiSlider->SetValue(static_cast<float>(currentLevel));
  CallOn(eM, "DisplayInfo");
}

// Scales each new rocket by the time since it was added, so growth takes kGrowSeconds at any frame
// rate. OutBack overshoots on the way, which is why the end value is set to exactly 1.
void newrocketContrlr::Grow() {
  const double now = world().time().time;
  for (auto it = growing_.begin(); it != growing_.end();) {
    sg::GameObject* g = it->second.rocket.get();
    // A rocket destroyed while growing counts as finished, so its entry is erased rather than kept
    // for good.
    float t = g ? static_cast<float>((now - it->second.start) / kGrowSeconds) : 1.0f;
    if (g) {
      float s = t >= 1 ? 1.0f : sg::Evaluate(sg::Ease::OutBack, t);
      g->transform().SetLocalScale({s, s, s});
    }
    if (t >= 1) it = growing_.erase(it);
    else ++it;
  }
}

void newrocketContrlr::Update() {
  // Rockets bought on the menu grow in before the run starts too.
  if (!growing_.empty()) Grow();
  // With movement stopped, nothing below runs: no steering, travel, layout or board count-up.
  if (stopMovement) return;
  sg::Input* input = world().TryGet<sg::Input>();
  bool held = input && input->primaryPointerHeld();
  // Steering comes before travel because it snaps the rocket parent to the controller's y and z;
  // the layout comes last so that the squeeze uses the x reached in this frame.
  if (held && !stopCircleMovement) {
    Steer();
  } else if (!held) {
    MouseX = 0;
  }
  Travel();
  if (held && !stopCircleMovement) AdjustBombPos();
  if (slowRocket) {
    if (moveSpeed > kSlowSpeedFloor) {
      moveSpeed += kSlowSpeedGain * world().time().deltaTime;
    } else {
      moveSpeed = kSlowSpeedFloor;
      slowRocket = false;
    }
  }
  // While MoveSlider runs its count-up, the board follows the slider, cut to a whole number each
  // frame.
  if (startDisplay && levelIndiSlider) ShowBoardNumber(static_cast<int>(levelIndiSlider->value()));
}

sg::Vector3 newrocketContrlr::ParentPosition() const {
  // Read through the controller, so that the rocket parent's own cache (and with it every
  // rocket's) stays stale: moving it then costs nothing however many rockets it carries.
  sg::Transform& p = *rocketParent;
  // As a direct child the parent's world position follows from its local position and the
  // controller's transform alone; under another parent the ordinary lookup is used.
  if (p.parent() == &transform()) return transform().TransformPoint(p.localPosition());
  return p.position();
}

// Needs an input service. Update calls it after seeing the pointer held, which already proves
// there is one.
void newrocketContrlr::Steer() {
  sg::Input& input = *world().TryGet<sg::Input>();
  float step = 0;
  // A finger held still leaves the step at 0. A deltaPosition.x of 9 with swipeSpeed 20 gives 9 ×
  // 20 / 18 = 10, times π/180, a step of about 0.175.
  if (input.touchCount() > 0 && input.GetTouch(0).phase == sg::TouchPhase::Moved)
    step = input.GetTouch(0).deltaPosition.x * swipeSpeed / 18.0f * (sg::Mathf::PI / 180.0f);
  MouseX = step;
  if (!rocketParent) return;
  sg::Transform& p = *rocketParent;
  // The step along the rocket parent's own x axis, then the clamp, in one move.
  sg::Quaternion rot = p.parent() == &transform() ? transform().rotation() * p.localRotation() : p.rotation();
  sg::Vector3 moved = ParentPosition() + rot * sg::Vector3{step, 0, 0};
  sg::Vector3 me = transform().position();
  // Taking y and z from the controller stops a turned parent axis from carrying the rockets off
  // the track; x alone is free, between xMin and xMax.
  p.SetPosition({sg::Mathf::Clamp(moved.x, xMin, xMax), me.y, me.z});
}

void newrocketContrlr::Travel() {
  // The axis is taken in world space and then applied in the controller's own frame, so the
  // controller's rotation turns it twice: pitched 45° the swarm falls straight down.
  sg::Vector3 dir = isForward ? transform().forward() : -transform().up();
  // With isForward off and a pitch of -45°, -up points ahead and 45° down; applying the same pitch
  // again turns it level, so the swarm runs along +z.
  transform().Translate(dir * (moveSpeed * world().time().deltaTime), sg::Space::Self);
}

// ---------------------------------------------------------------------------------------------
// Formation.

void newrocketContrlr::AdjustBombPos() {
  // Near the sides the formation narrows along x and lengthens along z, and it returns to its full
  // width at the centre.
  _radiusValue = Squeeze(rocketParent ? ParentPosition().x : 0.0f, radiusClamp);
  PlaceFormation(false);
}

// Caches each rocket's place in units of one ring step. It depends on the index and M alone, so a
// bigger swarm just appends, and the radii can change every frame without new sines and cosines.
void newrocketContrlr::EnsureOffsets(int n) {
  const int M = std::max(MultiplyBombCount, 1);
  // Another M moves the ring borders, which makes the earlier entries wrong as well.
  if (cachedM_ != M) {
    ringOffsets_.clear();
    cachedM_ = M;
  }
  for (int i = static_cast<int>(ringOffsets_.size()); i < n; ++i) {
    int ring;
    float a;
    RingOf(i, M, ring, a);
    ringOffsets_.push_back({static_cast<float>(ring) * std::cos(a), static_cast<float>(ring) * std::sin(a)});
  }
}

// Rebuilds the plain transform pointers behind the layout loop. Code that changes activeRocketList
// must set placedDirty_: one rocket removed and another added leaves the size equal, and the size
// and first-entry checks could miss it.
void newrocketContrlr::EnsurePlaced() {
  const std::size_t n = activeRocketList.size();
  if (!placedDirty_ && placed_.size() == n &&
      (n == 0 || (activeRocketList.front().get() && placed_.front() == &activeRocketList.front()->transform())))
    return;
  placed_.clear();
  placed_.reserve(n);
  // Empty references keep their slot as null, so index i still matches ringOffsets_[i].
  for (auto& r : activeRocketList) placed_.push_back(r ? &r->transform() : nullptr);
  placedDirty_ = false;
}

void newrocketContrlr::PlaceFormation(bool smooth) {
  const int n = static_cast<int>(activeRocketList.size());
  // A lone rocket forms no ring. The extents fall to zero so that the hull shrinks to its padding.
  if (n < 2) {
    spacing_ = 1;
    extent_ = sg::Vector2{0, 0};
    FitHullAndBoard();
    return;
  }
  EnsureOffsets(n);
  EnsurePlaced();
  int outer;
  float a;
  // The last index lies on the outermost ring, which decides how far the whole formation reaches.
  RingOf(n - 1, std::max(MultiplyBombCount, 1), outer, a);
  // The scale the swarm is growing or shrinking to, so the limit holds once it settles.
  const float scale = spawnCount > kScaleFromCount ? SwarmScale(spawnCount)
                                                   : (rocketParent ? rocketParent->localScale().x : 1.0f);
  // The larger radius is tested, so both axes are held back by one common factor and the shape
  // keeps its proportions.
  spacing_ = RingSpacing(outer, std::max(radiusX, radiusZ), scale, formationHalfWidth);
  // At _radiusValue 0.6 the x step is 0.6 of radiusX and the z step 1.4 of radiusZ; at 1 both keep
  // their designed radius.
  const float sx = radiusX * _radiusValue * spacing_;
  const float sz = (2.0f - _radiusValue) * radiusZ * spacing_;
  extent_ = {sx * static_cast<float>(outer), sz * static_cast<float>(outer)};
  FitHullAndBoard();
  sg::Tweens* tw = smooth ? &sg::Tweens::Of(world()) : nullptr;
  const sg::Vector2* off = ringOffsets_.data();
  sg::Transform* const* rockets = placed_.data();
  for (int i = 0; i < n; ++i) {
    sg::Transform* t = rockets[i];
    if (!t) continue;
    sg::Vector3 local{sx * off[i].x, t->localPosition().y, sz * off[i].y};
    // The one-second move serves the end formation. During steering the layout runs each frame, so
    // positions are set directly.
    if (tw) tw->LocalMove(*t, local, 1.0f);
    else t->SetLocalPosition(local);
  }
}

void newrocketContrlr::FitHullAndBoard() {
  // Extents are measured from the centre, hence the doubling, and extent_.y holds the z reach.
  // Extents 2 and 3 with padding 0.5 give a box of 4.5 × 0.5 × 6.5.
  if (formationHull) formationHull->size = {2 * extent_.x + hullPadding, hullPadding, 2 * extent_.y + hullPadding};
}

void newrocketContrlr::LateUpdate() {
  // From the end hand-over on the end sequence moves the board.
  if (!LevelDisplayObj || !LevelDisplayObj->activeInHierarchy() || stopCircleMovement || boardClearance <= 0 ||
      !rocketParent)
    return;
  sg::Camera* cam = sg::Camera::main(world());
  if (!cam) return;
  sg::Transform& b = LevelDisplayObj->transform();
  // The designed local position is saved once, before SetPosition below overwrites it; read again
  // later, it would feed the board's own offset back into the reach.
  if (!boardBaseKnown_) {
    boardBase_ = b.localPosition();
    boardBaseKnown_ = true;
  }
  // The board stands on the side of the swarm the player sees behind it (up on the screen
  // while the course falls away, down while it runs ahead), beyond the formation's edge, and
  // faces the camera: ahead lie the rows, and over the swarm it would hide the rockets.
  const sg::Quaternion camRot = cam->transform().rotation();
  const sg::Vector3 fwd = camRot * sg::Vector3::forward();
  // This has to mirror the axis in Travel, including the double rotation, or the board would stand
  // on the wrong side.
  const sg::Vector3 travel = transform().rotation() * (isForward ? transform().forward() : -transform().up());
  // Taking out the part along the view direction leaves what the player sees as sideways movement
  // on the screen.
  sg::Vector3 behind = -travel - fwd * sg::Vector3::Dot(-travel, fwd);
  // When the camera looks along the path almost nothing is left to normalize, so the camera's up
  // direction is used.
  if (behind.magnitude() < 1e-3f) behind = camRot * sg::Vector3::up();
  const float scale = rocketParent->localScale().x;
  // With extents 2 and 1, clearance 1, a base length of 0.5 and scale 1.2, the board stands (2 + 1
  // + 0.5) × 1.2 = 4.2 away.
  const float reach = (std::max(extent_.x, extent_.y) + boardClearance + boardBase_.magnitude()) * scale;
  b.SetPosition(ParentPosition() + behind.normalized() * reach);
  b.SetRotation(camRot);
}

// Up to kScaleFromCount the scale is left as it is, which is why PlaceFormation reads the parent's
// actual scale in that range.
void newrocketContrlr::SetSwarmSize() {
  if (spawnCount <= kScaleFromCount || !rocketParent) return;
  sg::Tweens::Of(world()).Scale(*rocketParent, SwarmScale(spawnCount), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Rockets.

int newrocketContrlr::modelIndex() const { return gM ? gM->rocketNoPref : localModel_; }

// The local copy is written even with a game manager present; modelIndex prefers the manager's
// number and falls back on this one.
void newrocketContrlr::SetModelIndex(int n) {
  localModel_ = n;
  if (gM) gM->rocketNoPref = n;
}

// Model objects are children of the rocket's first child, in index order. An index without a child
// changes nothing.
void newrocketContrlr::ShowModel(sg::GameObject& rocket, int model, bool on) {
  sg::Transform* models = rocket.transform().GetChild(0);
  if (!models) return;
  if (sg::Transform* m = models->GetChild(model)) m->gameObject().SetActive(on);
}

sg::Transform& newrocketContrlr::RocketHolder() {
  // The rockets sit one level below the rocket parent, under a node that stays where it is:
  // the contact volume on the rocket parent is read every physics step, and a move of the
  // rocket parent then stops at this node instead of visiting every rocket.
  if (!holder_) {
    sg::GameObject* h = world().CreateGameObject("Rockets", rocketParent.get());
    holder_ = &h->transform();
  }
  return *holder_;
}

// Reuses hidden rockets from the front of totalRockets, dropping entries whose object is gone, and
// instantiates one when the list runs out. The result is null without a prefab or a rocket parent.
sg::GameObject* newrocketContrlr::TakeRocket() {
  while (!totalRockets.empty()) {
    sg::GameObject* g = totalRockets.front().get();
    totalRockets.erase(totalRockets.begin());
    if (g) return g;
  }
  if (!rocketPrefab || !rocketParent) return nullptr;
  sg::GameObject* g = world().Instantiate(*rocketPrefab, &RocketHolder());
  // A fresh rocket shows no model until the swarm picks one.
  if (sg::Transform* models = g->transform().GetChild(0))
    for (int k = 0; k < models->childCount(); ++k) models->GetChild(k)->gameObject().SetActive(false);
  return g;
}

void newrocketContrlr::AddRocket(int Count, sg::Vector3 Pos, bool isStart) {
  const int add = std::max(Count, 0);
  // Objects are capped but the count is not: with room for 5, adding 8 shows 5 more rockets while
  // spawnCount still rises by 8.
  const int room = kMaxRocketObjects - static_cast<int>(activeRocketList.size());
  const int make = std::min(add, std::max(room, 0));
  const int model = modelIndex();
  for (int k = 0; k < make; ++k) {
    sg::GameObject* g = TakeRocket();
    if (!g) break;
    activeRocketList.emplace_back(g);
    placedDirty_ = true;
    ShowModel(*g, model, true);
    g->transform().SetLocalScale(sg::Vector3::zero());
    // Assigning by key replaces an entry left from an earlier life, so a reused rocket starts its
    // growth afresh.
    growing_[g] = Growth{g, world().time().time};
    // Switched on last, when the model is chosen and the scale is zero, so it does not flash up at
    // full size.
    g->SetActive(true);
  }
  spawnCount = sat::Add(spawnCount, add);
  // currentRocketNo leaves out the starting rockets and counts what is added afterwards.
  if (!isStart) currentRocketNo = sat::Add(currentRocketNo, add);
  // Has to follow the new spawnCount, because the layout takes the target scale from it.
  AdjustBombPos();
  if (!isStart) PlayCollectParticle(3, Pos);
  SetPower();
  SetSwarmSize();
}

void newrocketContrlr::RemoveRocket(int Count, sg::Vector3 Pos) {
  // The swarm never drops below one rocket.
  const int remove = std::clamp(Count, 0, std::max(spawnCount - 1, 0));
  spawnCount -= remove;
  const int model = modelIndex();
  // Objects go when there are more of them than the count needs: 100 objects standing for 150
  // rockets stay as they are when 20 are lost, since 130 remain.
  while (static_cast<int>(activeRocketList.size()) > std::max(spawnCount, 1)) {
    sg::Ref<sg::GameObject> last = activeRocketList.back();
    activeRocketList.pop_back();
    placedDirty_ = true;
    if (!last) continue;
    totalRockets.push_back(last);
    // The model is hidden before pooling because the swarm may have changed model by the time the
    // rocket returns; otherwise it would show two.
    ShowModel(*last, model, false);
    last->SetActive(false);
  }
  AdjustBombPos();
  PlayCollectParticle(1, Pos);
  SetPower();
  SetSwarmSize();
}

void newrocketContrlr::UpdateRocketCount() { AddRocket(1, transform().position(), false); }

void newrocketContrlr::UpdateRocketLevel(int Val) { AddLevels(Val, transform().position(), true); }

// ---------------------------------------------------------------------------------------------
// Levels and models.

void newrocketContrlr::RefreshThresholds() {
  if (upgradeValList.size() < 2) return;
  // A stored model index past the table (an older save, a shorter table) reads as the last.
  int m = std::clamp(modelIndex(), 0, static_cast<int>(upgradeValList.size()) - 2);
  PrevUpgradeVal = upgradeValList[m];
  nextUpgradeVal = upgradeValList[m + 1];
}

void newrocketContrlr::CalculateValues() {
  startCount = EconomyValue(eM, "currentCountPref", startCount);
  RefreshThresholds();
  if (levelIndiSlider) ShowBoardNumber(static_cast<int>(levelIndiSlider->value()));
}

void newrocketContrlr::AddLevels(int Val, sg::Vector3 Pos, bool IsMenu) {
  // The model index may have been changed through the game manager, so the borders are read again
  // before the level is compared with them.
  RefreshThresholds();
  currentLevel = sat::Add(currentLevel, Val);
  currentLevelNo = sat::Add(currentLevelNo, Val);
  // With {1, 10, 25} and model 0, level 8 plus 4 makes 12, which passes 10 and selects model 1.
  if (currentLevel >= nextUpgradeVal) {
    int n = ModelForLevel(upgradeValList, currentLevel);
    if (n >= 0 && n != modelIndex()) {
      UpgradeModel(n, Val == 0, Pos);
      // The name is built after UpgradeModel, since SetRocketName reads the index stored there.
      if (IsMenu) CallOn(eM, "UpdateDisplayText", sg::MethodArg::String(SetRocketName()));
    }
  }
  SetPower();
  if (Val != 0) {
    PlayCollectParticle(0, Pos);
    DisplayLevelText(0);
  }
}

void newrocketContrlr::ReduceLevels(int Val, sg::Vector3 Pos) {
  RefreshThresholds();
  currentLevel = sat::Sub(currentLevel, Val);
  currentLevelNo = sat::Sub(currentLevelNo, Val);
  // A level equal to the lower border still belongs to the present model; ModelForLevel then
  // returns the same index and DowngradeModel leaves early. At level 0 or below the model stays as
  // it is.
  if (currentLevel > 0 && PrevUpgradeVal >= currentLevel) {
    int n = ModelForLevel(upgradeValList, currentLevel);
    if (n >= 0) DowngradeModel(n);
  }
  PlayCollectParticle(1, Pos);
  DisplayLevelText(1);
  SetPower();
}

void newrocketContrlr::SwapModels(int from, int to) {
  for (auto& r : activeRocketList) {
    if (!r) continue;
    ShowModel(*r, from, false);
    ShowModel(*r, to, true);
  }
}

void newrocketContrlr::UpgradeModel(int n, bool isStart, sg::Vector3 Pos) {
  // The old index must be taken before SetModelIndex, or the rockets' former model could not be
  // found and switched off.
  int o = modelIndex();
  SetModelIndex(n);
  // The new model has new borders, and the next level gain is measured against them.
  RefreshThresholds();
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& r : activeRocketList) {
    if (!r) continue;
    ShowModel(*r, o, false);
    ShowModel(*r, n, true);
    if (isStart) continue;
    tw.PunchScale(r->transform(), {1.1f, 1.1f, 1.1f}, 0.5f, 3, 0.35f);
    if (!smokePart.empty()) {
      // The smoke effects are handed out in turn and moved from rocket to rocket: starting at 0
      // with 3 effects and 5 rockets, the fourth and fifth take over those of the first and
      // second. The position in the turn carries over to the next upgrade.
      if (smokePartNo >= static_cast<int>(smokePart.size())) smokePartNo = 0;
      if (sg::ParticleSystem* smoke = smokePart[smokePartNo].get()) {
        smoke->transform().SetParent(&r->transform(), false);
        smoke->transform().SetLocalPosition(sg::Vector3::zero());
        smoke->Play();
      }
      smokePartNo = (smokePartNo + 1) % static_cast<int>(smokePart.size());
    }
  }
  if (!isStart) PlayCollectParticle(2, Pos);
  if (n > 0 && nextRocketText) nextRocketText->text = SetRocketName();
  if (upgradeUIAnim) upgradeUIAnim->SetTrigger("Upgrade");
  if (exM) exM->SetNeutralVariant();
}

void newrocketContrlr::DowngradeModel(int n) {
  int o = modelIndex();
  if (o == n) return;
  SetModelIndex(n);
  RefreshThresholds();
  SwapModels(o, n);
}

const std::vector<std::string>* newrocketContrlr::rocketNames() const { return UI ? &UI->rocketName : nullptr; }

// Changes nothing despite its name: it returns the name for the current model. Model 1 takes entry
// 0 of the table.
std::string newrocketContrlr::SetRocketName() const {
  const auto* names = rocketNames();
  int m = modelIndex();
  // Model 0 has no display name; a short name table shows nothing rather than failing.
  if (!names || m < 1 || m - 1 >= static_cast<int>(names->size())) return {};
  return (*names)[m - 1];
}

// Must run after each change of count or level, as both powers are stored products: level 12 with
// 30 rockets gives 360. currentPowerNo multiplies the amounts tracked without the starting rockets
// and loaded level. The stars are refreshed once both are set.
void newrocketContrlr::SetPower() {
  powerLevel = sat::Mul(currentLevel, spawnCount);
  currentPowerNo = sat::Mul(currentLevelNo, currentRocketNo);
  RefreshStars();
}

void newrocketContrlr::RefreshStars() {
  if (UI) UI->SetSliderValue();
}

// ---------------------------------------------------------------------------------------------
// Feedback.

void newrocketContrlr::PlaySound(const char* name) {
  if (aM) aM->Play(name);
}
void newrocketContrlr::VibratePeek() {
  if (vM) vM->VibratePeek();
}
void newrocketContrlr::VibrateCollect() {
  if (vM) vM->VibrateCollect();
}
void newrocketContrlr::VibrateSuccess() {
  if (vM) vM->VibrateSuccess();
}

// The number picks both particle and feedback: 0 for gained levels, 1 for a loss, 2 for a model
// upgrade, 3 for gained rockets. Sound and vibration still come when the particle entry is
// missing.
void newrocketContrlr::PlayCollectParticle(int no, sg::Vector3 Pos) {
  if (no >= 0 && no < static_cast<int>(collectParticles.size()))
    if (sg::ParticleSystem* p = collectParticles[no].get()) {
      p->transform().SetPosition(Pos);
      p->Play();
    }
  switch (no) {
    case 0:
    case 3:
      PlaySound("correct");
      VibrateCollect();
      break;
    case 1:
      PlaySound("wrong");
      VibratePeek();
      break;
    case 2:
      PlaySound("evolve");
      VibrateSuccess();
      break;
    default:
      break;
  }
}

void newrocketContrlr::HitEffect(sg::Vector3 pos, int breakNo) {
  if (obsHitParticle) {
    obsHitParticle->transform().SetPosition(pos);
    obsHitParticle->Play();
  }
  // A breakNo outside the list leaves out the break particle; the hit particle, shake and
  // vibration are unaffected.
  if (breakNo >= 0 && breakNo < static_cast<int>(obsBreakParticle.size()))
    if (sg::ParticleSystem* b = obsBreakParticle[breakNo].get()) {
      b->transform().SetPosition(pos);
      b->Play();
    }
  if (gM) gM->Shake(pos);
  VibratePeek();
}

// ---------------------------------------------------------------------------------------------
// Contacts.

void newrocketContrlr::OnTriggerEnter(sg::Collider& other) {
  if (other.CompareTag("Rocket")) {
    sg::Vector3 here = rocketParent ? rocketParent->position() : transform().position();
    RemoveRocket(1, here);
    if (UI) UI->Rocket(false);
    HitEffect(here, 1);
    // The collider may sit below the missile's component, so the search goes up through its
    // parents.
    if (auto* missile = other.GetComponentInParent<rocketObs>()) missile->DestroyRocket();
    VibratePeek();
    PlaySound("blast");
  } else if (other.CompareTag("obs")) {
    ObstacleContact(other);
  } else if (other.CompareTag("disable")) {
    if (auto* big = other.GetComponentInParent<bigObs>()) big->DisableColl();
  }
}

void newrocketContrlr::ObstacleContact(sg::Collider& other) {
  if (!other.CompareTag("obs")) return;
  {
    sg::Transform* t = &other.transform();
    // A ring's component is expected exactly three levels above the collider. With a shorter chain
    // t ends as null, and the contact is tried as a big obstacle.
    for (int up = 0; up < 3 && t; ++up) t = t->parent();
    obs* ring = t ? t->gameObject().GetComponent<obs>() : nullptr;
    // The swarm's volume and the formation's hull may both touch it in one step.
    if (ring && !ring->gameObject().activeInHierarchy()) return;
    auto* big = ring ? nullptr : other.GetComponent<bigObs>();
    // An inactive parent object means the obstacle is already out of play, so a second contact
    // costs no further rocket.
    if (big && big->parentObj && !big->parentObj->activeInHierarchy()) return;
    if (ring) {
      // Dead returns how many rockets the ring costs, and that number drives both the removal and
      // the effects.
      int n = ring->Dead();
      RemoveRocket(n, other.transform().position());
      if (ring->OriginalSurrounderObject) {
        sg::Transform& holder = *ring->OriginalSurrounderObject;
        // One hit effect for each rocket charged, as far as the holder has children: n = 3 with 5
        // children plays at the first 3. The last-rocket rule in RemoveRocket does not lower this
        // number.
        for (int i = 0; i < n && i < holder.childCount(); ++i) HitEffect(holder.GetChild(i)->position(), ring->obsNo);
      }
    } else if (big) {
      RemoveRocket(1, other.transform().position());
      // The effect position is read before Dead is called, while the obstacle is still as it was
      // hit.
      HitEffect(big->particlePos ? big->particlePos->position() : other.transform().position(), 3);
      big->Dead();
    }
    VibratePeek();
    PlaySound("blast");
  }
}

// ---------------------------------------------------------------------------------------------
// Start, board, course orientation and the end hand-over.

void newrocketContrlr::StartRocket() {
  if (LevelDisplayObj) LevelDisplayObj->SetActive(true);
  if (rocketParent) {
    // The old world pose is dropped and the parent centred on the controller. Its -45° pitch
    // cancels a controller pitch of 45°, so the rockets then stand level.
    rocketParent->SetParent(&transform(), false);
    rocketParent->SetLocalPosition(sg::Vector3::zero());
    rocketParent->SetLocalEulerAngles({-45, 0, 0});
  }
  // Cleared last, as this is what lets Update begin steering and travelling.
  stopMovement = false;
}

void newrocketContrlr::ShowBoardNumber(int value) {
  if (LevelNoText) LevelNoText->text = std::to_string(value);
}

void newrocketContrlr::MoveSlider(int value) {
  if (!levelIndiSlider) return;
  startDisplay = true;
  sg::Slider* s = levelIndiSlider.get();
  // A count-up still running would finish on its own, older number after this one.
  sg::Tweens::Of(world()).KillTarget(*s);
  sg::Tweens::Of(world())
      .To<float>(*s, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, static_cast<float>(value), 0.3f)
      .OnComplete([this, s, value] {
        // The exact target is written at the end because the running display cuts fractions: 11.9
        // would still read 11.
        s->SetValue(static_cast<float>(value));
        startDisplay = false;
        ShowBoardNumber(value);
      });
}

void newrocketContrlr::FlashNumber(int colorNo) {
  if (!LevelNoText) return;
  sg::Text* text = LevelNoText.get();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A colour number outside the list flashes white, the resting colour, so nothing is seen.
  sg::Color flash = colorNo >= 0 && colorNo < static_cast<int>(textColors.size()) ? textColors[colorNo]
                                                                                  : sg::Color::white();
  auto get = [text] { return text->color; };
  auto set = [text](sg::Color c) { text->color = c; };
  // A flash still running would fight the new one over the same colour. The way back to white
  // starts on completion, so a full flash lasts half a second.
  tw.KillTarget(*text);
  tw.To<sg::Color>(*text, get, set, flash, 0.25f).OnComplete([&tw, text, get, set] {
    tw.To<sg::Color>(*text, get, set, sg::Color::white(), 0.25f);
  });
}

void newrocketContrlr::DisplayLevelText(int ActionNo) {
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (LevelNoText) {
    sg::Text* text = LevelNoText.get();
    FlashNumber(ActionNo);
    sg::Transform* tt = &text->transform();
    // The running punch is stopped and the scale reset first; otherwise quick repeated gains would
    // start from an already enlarged text.
    tw.KillTarget(*tt);
    tt->SetLocalScale(sg::Vector3::one());
    tw.PunchScale(*tt, {0.5f, 0.5f, 0.5f}, 0.5f, 3, 0.45f).OnComplete([tt] { tt->SetLocalScale(sg::Vector3::one()); });
  }
  // In the end part the board and slider stand for power instead of level.
  MoveSlider(isEndPart ? powerLevel : currentLevel);
}

// The argument is ignored; the slider takes currentLevel.
void newrocketContrlr::SetLevelSlider(float) {
  if (levelIndiSlider) levelIndiSlider->SetValue(static_cast<float>(currentLevel));
}

// Lowers the stored power alone. A later SetPower would compute it again from level and count and
// undo the reduction.
void newrocketContrlr::ReducePower(int Value) {
  powerLevel = sat::Sub(powerLevel, Value);
  FlashNumber(1);
  MoveSlider(powerLevel);
}

// Each call switches between the two travel directions. The flags and the course's rotation change
// at once, while the controller tilts over 1.5 seconds. Time runs at 1.1 until the one-second turn
// of upgradeUIAnim ends; without that object it returns to 1 immediately.
void newrocketContrlr::RotateLevel() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  world().time().timeScale = 1.1f;
  sg::Transform* me = &transform();
  if (!isfront) {
    isfront = true;
    isForward = false;
    if (ringparent) ringparent->SetEulerAngles({-90, 0, 0});
    if (upgradeUIAnim)
      tw.LocalRotate(upgradeUIAnim->transform(), sg::Vector3{130, 0, 0}, 1.0f).OnComplete([this] {
        world().time().timeScale = 1;
      });
    else
      world().time().timeScale = 1;
    PlaySound("slideup");
    sg::Transform* course = ringparent.get();
    // While the controller tilts, the course follows its y, so the rows stay level with the swarm;
    // the other branch follows z for the same reason.
    tw.Rotate(*me, sg::Vector3{-45, 0, 0}, 1.5f).OnUpdate([me, course] {
      if (course) course->SetPosition({course->position().x, me->position().y, course->position().z});
    });
    if (endCam) endCam->SetActive(true);
  } else {
    isfront = false;
    isForward = true;
    if (ringparent) ringparent->SetEulerAngles({0, 0, 0});
    // The background's starting x and y are kept by value, so the chase below changes its depth
    // without drifting. At 60 frames a second it moves at most 300/60 = 5 units a frame.
    sg::Vector3 P = BgParent ? BgParent->position() : sg::Vector3::zero();
    if (upgradeUIAnim)
      tw.LocalRotate(upgradeUIAnim->transform(), sg::Vector3{65, 0, 0}, 1.0f).OnComplete([this] {
        world().time().timeScale = 1;
      });
    else
      world().time().timeScale = 1;
    PlaySound("slidedown");
    sg::Transform* course = ringparent.get();
    sg::Transform* bg = BgParent.get();
    sg::World* w = &world();
    tw.Rotate(*me, sg::Vector3{45, 0, 0}, 1.5f).OnUpdate([me, course, bg, P, w] {
      if (course) course->SetPosition({course->position().x, course->position().y, me->position().z});
      if (bg)
        bg->SetPosition(sg::Vector3::MoveTowards(bg->position(), {P.x, P.y, me->position().z},
                                                 300.0f * w->time().deltaTime));
    });
    if (endCam) endCam->SetActive(false);
  }
}

void newrocketContrlr::RotateBombEnd() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (isForward) {
    sg::Vector3 e = transform().eulerAngles();
    // Levels the pitch and keeps the present yaw and roll as the target.
    tw.Rotate(transform(), sg::Vector3{0, e.y, e.z}, 2.0f);
    if (rocketParent) {
      sg::Vector3 pe = rocketParent->eulerAngles();
      tw.Rotate(*rocketParent, sg::Vector3{-90, pe.y, pe.z}, 2.0f);
      tw.LocalMoveX(*rocketParent, 0, 2.0f);
    }
    slowRocket = true;
  }
  // Set before the formation changes: from here Update no longer re-lays the rings for steering,
  // which would overwrite the end radii's squeeze, and LateUpdate leaves the board to the tweens
  // below.
  stopCircleMovement = true;
  radiusZ = kEndRadiusZ;
  _radiusValue = kEndRadiusValue;
  radiusX = kEndRadiusX;
  // Uses the three radius values just set, so it has to come after them; the rockets glide to
  // their end places.
  PlaceFormation(true);
  if (LevelDisplayObj) {
    sg::Transform& b = LevelDisplayObj->transform();
    sg::Vector3 le = b.localEulerAngles();
    tw.LocalRotate(b, sg::Vector3{135, le.y, le.z}, 2.0f);
    tw.LocalMove(b, endBoardPosition, 1.0f);
    // The target scale is worked out before the board is set to zero size, or it would pop up to
    // nothing.
    sg::Vector3 s = b.localScale() * endBoardScale;
    b.SetLocalScale(sg::Vector3::zero());
    tw.Scale(b, s, 0.5f).SetEase(sg::Ease::OutBack);
  }
  if (borderImg && !PowerBorder.empty()) borderImg->SetSprite(PowerBorder);
  ShowBoardNumber(powerLevel);
  if (DisplayText) DisplayText->text = kPowerCaption;
}

SG_REGISTER_COMPONENT(newrocketContrlr)

}  // namespace game
