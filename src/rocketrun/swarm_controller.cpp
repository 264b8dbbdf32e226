/*
 * Runs the player's rocket swarm through a course: it steers and moves the group, keeps its rocket
 * count, level and model, and drives the board, slider, effects and sounds. Contacts and purchases
 * end in the add and remove methods, which change the numbers first and then refresh the
 * formation, the model and the power, which is level times count. The layout leaves its
 * half-extents in extent_, from which the contact hull and the board's distance are worked out.
 * Start builds the saved swarm, StartRun releases the movement in Update, and TurnForEnd locks
 * steering so that tweens can take over the formation and the board.
 */
#include "rocketrun/swarm_controller.h"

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
#include "rocketrun/big_obstacle.h"
#include "rocketrun/course_extras.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/enemy_missile.h"
#include "rocketrun/saturating.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"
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
// At the end each ring adds 0.8 × 0.96 = 0.768 to the half-width and (2 - 0.96) × 0.25 = 0.26 to
// the half-depth, before any narrowing by RingSpacing.
constexpr float kEndRadiusZ = 0.25f;
constexpr float kEndRadiusValue = 0.96f;

// A saved number the economy read on creation; fallback when there is no economy.
int EconomyValue(const sg::Ref<sg::GameObject>& economy, const char* field, int fallback) {
  // The economy is read by component and field name rather than by type, so a result that is not a
  // number gives the fallback instead of an error.
  sg::Json v = ReadField(ComponentNamed(economy.get(), "EconomyManager"), field);
  return v.is_number() ? v.get<int>() : fallback;
}

}  // namespace

// The names given here are how scenes, dumps and calls by name find the members, so renaming a
// string breaks whoever uses the old one even though the C++ still compiles.
void SwarmController::Reflect(sg::TypeBuilder<SwarmController>& r) {
  r.Field("swipeSpeed", &SwarmController::swipeSpeed);
  r.Field("xMin", &SwarmController::xMin);
  r.Field("xMax", &SwarmController::xMax);
  r.Field("moveSpeed", &SwarmController::moveSpeed).Min(0);
  r.Field("isForward", &SwarmController::isForward);
  r.Field("stopMovement", &SwarmController::stopMovement);
  r.Field("rocketParent", &SwarmController::rocketParent).Required();
  r.Field("rocketsPerRing", &SwarmController::rocketsPerRing).Min(1);
  r.Field("radiusX", &SwarmController::radiusX);
  r.Field("radiusZ", &SwarmController::radiusZ);
  r.Field("squeezeFrom", &SwarmController::squeezeFrom).Min(0);
  r.Field("formationHalfWidth", &SwarmController::formationHalfWidth).Min(0);
  r.Field("formationHull", &SwarmController::formationHull);
  r.Field("hullPadding", &SwarmController::hullPadding).Min(0);
  r.Field("boardClearance", &SwarmController::boardClearance).Min(0);
  r.Field("endBoardPosition", &SwarmController::endBoardPosition);
  r.Field("endBoardScale", &SwarmController::endBoardScale).Min(0.1f);
  r.Field("rocketPrefab", &SwarmController::rocketPrefab).Required();
  r.Field("modelThresholds", &SwarmController::modelThresholds).Required();
  // Run-time numbers, registered so that dumps and the other parts of the game that reach the
  // swarm by name can read them; scenes leave them at their defaults.
  r.Field("isMobile", &SwarmController::isMobile);
  r.Field("speedingUp", &SwarmController::speedingUp);
  r.Field("squeeze", &SwarmController::squeeze);
  r.Field("activeRockets", &SwarmController::activeRockets);
  r.Field("spareRockets", &SwarmController::spareRockets);
  r.Field("rocketCount", &SwarmController::rocketCount);
  r.Field("modelThreshold", &SwarmController::modelThreshold);
  r.Field("nextModelThreshold", &SwarmController::nextModelThreshold);
  r.Field("rocketLevel", &SwarmController::rocketLevel);
  r.Field("startCount", &SwarmController::startCount);
  r.Field("levelsGained", &SwarmController::levelsGained);
  r.Field("rocketsGained", &SwarmController::rocketsGained);
  r.Field("power", &SwarmController::power);
  r.Field("gainedPower", &SwarmController::gainedPower);
  r.Field("targetsDestroyed", &SwarmController::targetsDestroyed);
  r.Field("inEndSequence", &SwarmController::inEndSequence);
  r.Field("endMoveSpeed", &SwarmController::endMoveSpeed);
  r.Field("countingUp", &SwarmController::countingUp);
  r.Field("collectParticles", &SwarmController::collectParticles);
  r.Field("upgradeSmokes", &SwarmController::upgradeSmokes);
  r.Field("obstacleHitParticle", &SwarmController::obstacleHitParticle);
  r.Field("obstacleBreakParticles", &SwarmController::obstacleBreakParticles);
  r.Field("board", &SwarmController::board);
  r.Field("boardCaption", &SwarmController::boardCaption);
  r.Field("boardNumber", &SwarmController::boardNumber);
  r.Field("levelSlider", &SwarmController::levelSlider);
  r.Field("boardAnimator", &SwarmController::boardAnimator);
  r.Field("nextModelText", &SwarmController::nextModelText);
  r.Field("flashColors", &SwarmController::flashColors);
  r.Field("boardBorder", &SwarmController::boardBorder);
  r.Field("powerBorderSprite", &SwarmController::powerBorderSprite);
  r.Field("courseRoot", &SwarmController::courseRoot);
  r.Field("backgrounds", &SwarmController::backgrounds);
  r.Field("endCamera", &SwarmController::endCamera);
  r.Field("session", &SwarmController::session);
  r.Field("interface", &SwarmController::interface);
  r.Field("economy", &SwarmController::economy);
  r.Field("extras", &SwarmController::extras);

  r.Method("StartRun", &SwarmController::StartRun);
  r.Method("ReadUpgrades", &SwarmController::ReadUpgrades);
  r.Method("TurnCourse", &SwarmController::TurnCourse);
  r.Method("TurnForEnd", &SwarmController::TurnForEnd);
  r.Method("SyncLevelSlider", &SwarmController::SyncLevelSlider);
  r.Method("ReducePower", &SwarmController::ReducePower);
  r.Method("ShowLevelChange", &SwarmController::ShowLevelChange);
  r.Method("UpdateFormation", &SwarmController::UpdateFormation);
  r.Method("UpdatePower", &SwarmController::UpdatePower);
  r.Method("BuyRocket", &SwarmController::BuyRocket);
  r.Method("BuyLevels", &SwarmController::BuyLevels);

  r.Validate([](SwarmController& c, sg::Validator& v) {
    const auto& t = c.modelThresholds;
    // One entry more than there are models, ascending, and every positive level has a model.
    if (t.size() < 2) v.Error("modelThresholds", "needs at least two thresholds (one model)");
    else if (t[0] > 1) v.Error("modelThresholds", "the first threshold must be at most 1");
    // ModelForLevel takes the first threshold above the level, which finds the right step only in
    // a strictly rising table. One error is reported however many steps are out of order.
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i] <= t[i - 1]) {
        v.Error("modelThresholds", "thresholds must rise");
        break;
      }
    if (c.xMin > c.xMax) v.Error("xMin", "xMin must not be above xMax");
    if (c.rocketPrefab && c.rocketPrefab->transform().childCount() < 1)
      v.Error("rocketPrefab", "the rocket's first child holds its model objects");
    else if (c.rocketPrefab && t.size() >= 2 &&
             c.rocketPrefab->transform().GetChild(0)->childCount() < static_cast<int>(t.size()) - 1)
      v.Error("rocketPrefab", "the rocket needs one model object per threshold step of modelThresholds");
  });
}

// ---------------------------------------------------------------------------------------------
// Pure rules.

float SwarmController::SwarmScale(int count) {
  // Just above kScaleFromCount the swarm is drawn at nearly 1.5 times its size, and it shrinks to
  // 1 over the next 40 rockets, since 40 / 80 = 0.5. Smaller counts would give more than 1.5, so
  // callers test the count against kScaleFromCount first.
  return std::max(1.5f - static_cast<float>(count - kScaleFromCount) / 80.0f, 1.0f);
}

// Gives 1 at the centre of the course and falls in a straight line to 0.6 once |x| reaches clamp.
// With clamp 4 and x = 1, t = (1 - 4) / -4 = 0.75 and the result is 0.9. A clamp of 0 would divide
// by zero, so it takes t = 0 and gives 0.6 everywhere.
float SwarmController::Squeeze(float x, float clamp) {
  float t = clamp == 0 ? 0.0f : sg::Mathf::Clamp01((std::fabs(x) - clamp) / (0.0f - clamp));
  return 0.6f + 0.4f * t;
}

// With M = 5, indices 0 to 4 lie on ring 1 and 5 to 14 on ring 2, so index 5 gets the angle 2π × 5
// / 10 = π. M must be at least 1: with 0 the filled total never grows and the loop does not end,
// which is why callers pass max(rocketsPerRing, 1).
void SwarmController::RingAndAngle(int i, int M, int& ring, float& angle) {
  // Ring j holds M × j rockets; rings 1..j hold M × j(j+1)/2 in all.
  int j = 1;
  // The running total is 64 bits wide so that it does not overflow before it passes a large index.
  long long filled = M;
  while (i >= filled) {
    ++j;
    filled += static_cast<long long>(M) * j;
  }
  ring = j;
  // The angle steps by the index in the whole list, not within the ring.
  angle = 2.0f * sg::Mathf::PI * static_cast<float>(i) / static_cast<float>(M * j);
}

// Returns the factor that brings the outermost ring back inside halfWidth, or 1 when it already
// fits. For rx = 0.5, ring 10 and scale 1 the reach is 5, so a half-width of 4 gives 0.8. A
// half-width of 0 or less turns the limit off.
float SwarmController::RingSpacing(int outerRing, float rx, float scale, float halfWidth) {
  const float reach = rx * static_cast<float>(outerRing) * scale;
  if (halfWidth <= 0 || reach <= halfWidth) return 1.0f;
  return halfWidth / reach;
}

// Entry k is the lowest level of model k, and the last entry only closes the range. With {1, 10,
// 25}, levels 1 to 9 give model 0 and 10 to 24 give model 1. Level 0 and level 25 both give -1, on
// which the callers keep the model they have.
int SwarmController::ModelForLevel(const std::vector<int>& t, int level) {
  for (std::size_t k = 0; k < t.size(); ++k)
    if (level < t[k]) return static_cast<int>(k) - 1;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle.

void SwarmController::Awake() { isMobile = true; }

void SwarmController::Start() {
  // Either manager may be absent, so sounds and vibrations go through the small wrappers further
  // down, which test these pointers.
  audio_ = AudioManager::instance;
  haptics_ = VibrationManager::instance;
  // The economy has read its saved count and level on creation; without one, read the keys.
  auto& prefs = world().prefs();
  // The level has to be known before AddRockets runs, because that call multiplies it into power.
  rocketLevel = EconomyValue(economy, "startLevel", prefs.GetInt(keys::currentLevelPref.name, keys::currentLevelPref.def));
  startCount = EconomyValue(economy, "startCount", prefs.GetInt(keys::currentCountPref.name, keys::currentCountPref.def));
  // Passing true keeps the saved rockets out of rocketsGained and plays no collect effect for
  // them.
  AddRockets(startCount, transform().position(), true);
  ReadUpgrades();
  // ReadUpgrades has just put the slider's value on the board, so the real level is written after
  // it.
  ShowBoardNumber(rocketLevel);
  // Adding zero levels changes no number but picks the model that fits the saved level, without
  // smoke, punch or sound.
  AddLevels(0, transform().position(), false);
  // Whoever read the level before this set-up (the course's slider, the economy's panel)
  // read a stale number: the slider and the panel take the settled level now.
  if (levelSlider) levelSlider->SetValue(static_cast<float>(rocketLevel));
  CallOn(economy, "DisplayInfo");
}

// Scales new rockets up from zero over kGrowSeconds. An entry whose rocket has been destroyed
// counts as finished, so it is dropped without being touched.
void SwarmController::Grow() {
  const double now = world().time().time;
  for (auto it = growing_.begin(); it != growing_.end();) {
    sg::GameObject* g = it->second.rocket.get();
    float t = g ? static_cast<float>((now - it->second.start) / kGrowSeconds) : 1.0f;
    if (g) {
      // OutBack overshoots 1 before it settles, so the last step sets exactly 1 instead of
      // evaluating the curve.
      float s = t >= 1 ? 1.0f : sg::Evaluate(sg::Ease::OutBack, t);
      g->transform().SetLocalScale({s, s, s});
    }
    if (t >= 1) it = growing_.erase(it);
    else ++it;
  }
}

void SwarmController::Update() {
  // Rockets bought on the menu grow in before the run starts too.
  if (!growing_.empty()) Grow();
  // Nothing below runs while the swarm is stopped, including the count on the board; a slider
  // tween that ends meanwhile still writes its final number itself.
  if (stopMovement) return;
  sg::Input* input = world().TryGet<sg::Input>();
  bool held = input && input->primaryPointerHeld();
  if (held && !steeringLocked_) {
    Steer();
  } else if (!held) {
    lastSteer_ = 0;
  }
  Travel();
  // The squeeze depends on the swarm's x, so the rockets are laid out again after steering has
  // moved it. Without a held pointer x does not change here and this pass over all rockets is
  // saved.
  if (held && !steeringLocked_) UpdateFormation();
  if (speedingUp) {
    if (moveSpeed > kSlowSpeedFloor) {
      moveSpeed += kSlowSpeedGain * world().time().deltaTime;
    } else {
      moveSpeed = kSlowSpeedFloor;
      speedingUp = false;
    }
  }
  // The cast cuts off the fraction, so the number shown can trail the slider by one while it
  // climbs; MoveSlider's completion writes the exact value.
  if (countingUp && levelSlider) ShowBoardNumber(static_cast<int>(levelSlider->value()));
}

sg::Vector3 SwarmController::ParentPosition() const {
  // Read through the controller, so that the rocket parent's own cache (and with it every
  // rocket's) stays stale: moving it then costs nothing however many rockets it carries.
  sg::Transform& p = *rocketParent;
  if (p.parent() == &transform()) return transform().TransformPoint(p.localPosition());
  return p.position();
}

void SwarmController::Steer() {
  sg::Input& input = *world().TryGet<sg::Input>();
  float step = 0;
  // Only a moving first touch gives a step: 18 units of finger travel at swipeSpeed 10 make 10 × π
  // / 180, about 0.17. A pointer held still leaves the step at 0, but the position is still
  // clamped below.
  if (input.touchCount() > 0 && input.GetTouch(0).phase == sg::TouchPhase::Moved)
    step = input.GetTouch(0).deltaPosition.x * swipeSpeed / 18.0f * (sg::Mathf::PI / 180.0f);
  lastSteer_ = step;
  if (!rocketParent) return;
  sg::Transform& p = *rocketParent;
  // The step along the rocket parent's own x axis, then the clamp, in one move.
  sg::Quaternion rot = p.parent() == &transform() ? transform().rotation() * p.localRotation() : p.rotation();
  sg::Vector3 moved = ParentPosition() + rot * sg::Vector3{step, 0, 0};
  sg::Vector3 me = transform().position();
  // Only x comes from the steering step. Taking y and z from the controller keeps the rocket
  // parent level with it even when its own x axis is tilted.
  p.SetPosition({sg::Mathf::Clamp(moved.x, xMin, xMax), me.y, me.z});
}

void SwarmController::Travel() {
  // The axis is taken in world space and then applied in the controller's own frame, so the
  // controller's rotation turns it twice: pitched 45° the swarm falls straight down.
  sg::Vector3 dir = isForward ? transform().forward() : -transform().up();
  transform().Translate(dir * (moveSpeed * world().time().deltaTime), sg::Space::Self);
}

// ---------------------------------------------------------------------------------------------
// Formation.

void SwarmController::UpdateFormation() {
  // A missing rocket parent counts as standing at the centre, which gives no squeeze as long as
  // squeezeFrom is above 0.
  squeeze = Squeeze(rocketParent ? ParentPosition().x : 0.0f, squeezeFrom);
  PlaceFormation(false);
}

// Keeps each index's place on unit-spaced rings, so a layout pass needs no sines or cosines. The
// places depend only on the index and rocketsPerRing: the list just grows as the swarm does, and
// is thrown away when rocketsPerRing changes.
void SwarmController::EnsureOffsets(int n) {
  const int M = std::max(rocketsPerRing, 1);
  if (cachedPerRing_ != M) {
    ringOffsets_.clear();
    cachedPerRing_ = M;
  }
  for (int i = static_cast<int>(ringOffsets_.size()); i < n; ++i) {
    int ring;
    float a;
    RingAndAngle(i, M, ring, a);
    ringOffsets_.push_back({static_cast<float>(ring) * std::cos(a), static_cast<float>(ring) * std::sin(a)});
  }
}

// Keeps bare transform pointers in the order of activeRockets. Besides the dirty flag only the
// size and the first entry are compared, so code that replaces a rocket further back must set
// placedDirty_.
void SwarmController::EnsurePlaced() {
  const std::size_t n = activeRockets.size();
  if (!placedDirty_ && placed_.size() == n &&
      (n == 0 || (activeRockets.front().get() && placed_.front() == &activeRockets.front()->transform())))
    return;
  placed_.clear();
  placed_.reserve(n);
  for (auto& r : activeRockets) placed_.push_back(r ? &r->transform() : nullptr);
  placedDirty_ = false;
}

// Lays the active rockets out in elliptical rings from the current radii and squeeze, either at
// once or, when smooth, with a one-second tween for each. The offsets and pointers must be brought
// up to date first, because the loop indexes both up to n.
void SwarmController::PlaceFormation(bool smooth) {
  const int n = static_cast<int>(activeRockets.size());
  // A single rocket or none is not moved; the extents drop to zero so that the hull shrinks to its
  // padding.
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
  // The last index lies on the outermost ring, so its ring number gives the reach of the whole
  // formation.
  RingAndAngle(n - 1, std::max(rocketsPerRing, 1), outer, a);
  // The scale the swarm is growing or shrinking to, so the limit holds once it settles.
  const float scale = rocketCount > kScaleFromCount ? SwarmScale(rocketCount)
                                                   : (rocketParent ? rocketParent->localScale().x : 1.0f);
  spacing_ = RingSpacing(outer, std::max(radiusX, radiusZ), scale, formationHalfWidth);
  // What the swarm loses in width it gains in depth: at a squeeze of 0.6 the rings are 0.6 ×
  // radiusX wide and 1.4 × radiusZ deep, while at 1 both radii apply unchanged.
  const float sx = radiusX * squeeze * spacing_;
  const float sz = (2.0f - squeeze) * radiusZ * spacing_;
  extent_ = {sx * static_cast<float>(outer), sz * static_cast<float>(outer)};
  FitHullAndBoard();
  sg::Tweens* tw = smooth ? &sg::Tweens::Of(world()) : nullptr;
  const sg::Vector2* off = ringOffsets_.data();
  sg::Transform* const* rockets = placed_.data();
  for (int i = 0; i < n; ++i) {
    sg::Transform* t = rockets[i];
    if (!t) continue;
    // The rocket's own height is kept, as the layout only covers x and z.
    sg::Vector3 local{sx * off[i].x, t->localPosition().y, sz * off[i].y};
    if (tw) tw->LocalMove(*t, local, 1.0f);
    else t->SetLocalPosition(local);
  }
}

void SwarmController::FitHullAndBoard() {
  // The extents are half-sizes, hence the doubling, while the padding is added once to the whole
  // length. Extents of 2 and 3 with a padding of 1 give a box of 5 × 1 × 7.
  if (formationHull) formationHull->size = {2 * extent_.x + hullPadding, hullPadding, 2 * extent_.y + hullPadding};
}

void SwarmController::LateUpdate() {
  // From the end hand-over on the end sequence moves the board.
  if (!board || !board->activeInHierarchy() || steeringLocked_ || boardClearance <= 0 ||
      !rocketParent)
    return;
  sg::Camera* cam = sg::Camera::main(world());
  if (!cam) return;
  sg::Transform& b = board->transform();
  // The board's designed offset is read once, before the first SetPosition below overwrites it;
  // reading it again each frame would feed the computed distance back into itself.
  if (!boardBaseKnown_) {
    boardBase_ = b.localPosition();
    boardBaseKnown_ = true;
  }
  // The board stands on the side of the swarm the player sees behind it (up on the screen
  // while the course falls away, down while it runs ahead), beyond the formation's edge, and
  // faces the camera: ahead lie the rows, and over the swarm it would hide the rockets.
  const sg::Quaternion camRot = cam->transform().rotation();
  const sg::Vector3 fwd = camRot * sg::Vector3::forward();
  // Repeats the double rotation used in Travel, so that this is the direction in which the swarm
  // really moves.
  const sg::Vector3 travel = transform().rotation() * (isForward ? transform().forward() : -transform().up());
  // Removing the part along the camera's view leaves a direction that lies flat on the screen. If
  // the swarm travels almost straight along the view, hardly anything remains to normalize, and
  // the camera's up is used instead.
  sg::Vector3 behind = -travel - fwd * sg::Vector3::Dot(-travel, fwd);
  if (behind.magnitude() < 1e-3f) behind = camRot * sg::Vector3::up();
  const float scale = rocketParent->localScale().x;
  // The extents are in the rocket parent's local units, so its scale is applied. With extents 3
  // and 2, clearance 1, a designed offset 2 long and scale 1.5, the board stands (3 + 1 + 2) × 1.5
  // = 9 away.
  const float reach = (std::max(extent_.x, extent_.y) + boardClearance + boardBase_.magnitude()) * scale;
  b.SetPosition(ParentPosition() + behind.normalized() * reach);
  b.SetRotation(camRot);
}

void SwarmController::SetSwarmSize() {
  // At or below kScaleFromCount the rocket parent keeps whatever scale it has.
  if (rocketCount <= kScaleFromCount || !rocketParent) return;
  sg::Tweens::Of(world()).Scale(*rocketParent, SwarmScale(rocketCount), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Rockets.

int SwarmController::modelIndex() const { return session ? session->rocketModel : localModel_; }

// The session's copy is the one modelIndex reads when there is a session; the local copy serves
// when there is none.
void SwarmController::SetModelIndex(int n) {
  localModel_ = n;
  if (session) session->rocketModel = n;
}

void SwarmController::ShowModel(sg::GameObject& rocket, int model, bool on) {
  sg::Transform* models = rocket.transform().GetChild(0);
  if (!models) return;
  if (sg::Transform* m = models->GetChild(model)) m->gameObject().SetActive(on);
}

sg::Transform& SwarmController::RocketHolder() {
  // The rockets sit one level below the rocket parent, under a node that stays where it is:
  // the contact volume on the rocket parent is read every physics step, and a move of the
  // rocket parent then stops at this node instead of visiting every rocket.
  if (!holder_) {
    sg::GameObject* h = world().CreateGameObject("Rockets", rocketParent.get());
    holder_ = &h->transform();
  }
  return *holder_;
}

// Retired rockets are used again before new ones are made, and spares destroyed in the meantime
// are dropped on the way. Returns null when there is neither a spare nor a prefab and parent to
// build from; otherwise the caller has to pick the model and activate the rocket.
sg::GameObject* SwarmController::TakeRocket() {
  while (!spareRockets.empty()) {
    sg::GameObject* g = spareRockets.front().get();
    spareRockets.erase(spareRockets.begin());
    if (g) return g;
  }
  if (!rocketPrefab || !rocketParent) return nullptr;
  sg::GameObject* g = world().Instantiate(*rocketPrefab, &RocketHolder());
  // A fresh rocket shows no model until the swarm picks one.
  if (sg::Transform* models = g->transform().GetChild(0))
    for (int k = 0; k < models->childCount(); ++k) models->GetChild(k)->gameObject().SetActive(false);
  return g;
}

// rocketCount is the number that counts, and the objects only show it up to kMaxRocketObjects.
// With room for 10 more objects, adding 25 makes 10 rockets and still raises rocketCount by 25. A
// negative count adds nothing.
void SwarmController::AddRockets(int count, sg::Vector3 pos, bool isStart) {
  const int add = std::max(count, 0);
  const int room = kMaxRocketObjects - static_cast<int>(activeRockets.size());
  const int make = std::min(add, std::max(room, 0));
  const int model = modelIndex();
  for (int k = 0; k < make; ++k) {
    sg::GameObject* g = TakeRocket();
    if (!g) break;
    activeRockets.emplace_back(g);
    placedDirty_ = true;
    ShowModel(*g, model, true);
    // The scale goes to zero before the rocket is activated, so it never shows at full size before
    // Grow takes over. Writing the entry again restarts the growth of a rocket that was retired
    // while still growing.
    g->transform().SetLocalScale(sg::Vector3::zero());
    growing_[g] = Growth{g, world().time().time};
    g->SetActive(true);
  }
  // The count changes before the layout, the power and the swarm size are refreshed, because all
  // three read it.
  rocketCount = sat::Add(rocketCount, add);
  if (!isStart) rocketsGained = sat::Add(rocketsGained, add);
  UpdateFormation();
  if (!isStart) PlayChangeEffect(3, pos);
  UpdatePower();
  SetSwarmSize();
}

void SwarmController::RemoveRockets(int count, sg::Vector3 pos) {
  // The swarm never drops below one rocket.
  const int remove = std::clamp(count, 0, std::max(rocketCount - 1, 0));
  // With 5 rockets and a loss of 10, only 4 are removed.
  rocketCount -= remove;
  const int model = modelIndex();
  // Objects retire only once there are more of them than rockets. If 500 objects stand for 800
  // rockets, losing 100 leaves 700 and no object goes.
  while (static_cast<int>(activeRockets.size()) > std::max(rocketCount, 1)) {
    sg::Ref<sg::GameObject> last = activeRockets.back();
    activeRockets.pop_back();
    placedDirty_ = true;
    if (!last) continue;
    spareRockets.push_back(last);
    // The model is hidden on the way out, because a spare may come back after the swarm has
    // changed model and would then show two at once.
    ShowModel(*last, model, false);
    last->SetActive(false);
  }
  UpdateFormation();
  PlayChangeEffect(1, pos);
  UpdatePower();
  SetSwarmSize();
}

void SwarmController::BuyRocket() { AddRockets(1, transform().position(), false); }

void SwarmController::BuyLevels(int levels) { AddLevels(levels, transform().position(), true); }

// ---------------------------------------------------------------------------------------------
// Levels and models.

void SwarmController::RefreshThresholds() {
  // A table too short to hold one model leaves the two thresholds as they were. Otherwise the
  // index stops at size - 2, so that the entry after it exists.
  if (modelThresholds.size() < 2) return;
  // A stored model index past the table (an older save, a shorter table) reads as the last.
  int m = std::clamp(modelIndex(), 0, static_cast<int>(modelThresholds.size()) - 2);
  modelThreshold = modelThresholds[m];
  nextModelThreshold = modelThresholds[m + 1];
}

void SwarmController::ReadUpgrades() {
  startCount = EconomyValue(economy, "startCount", startCount);
  RefreshThresholds();
  if (levelSlider) ShowBoardNumber(static_cast<int>(levelSlider->value()));
}

// Raises the level and, when it reaches the next threshold, goes straight to the fitting model,
// passing over any in between. With {1, 10, 25}, level 8 plus 4 is 12, which brings model 1. The
// thresholds are refreshed first because the session may hold another model than the one they were
// read for.
void SwarmController::AddLevels(int levels, sg::Vector3 pos, bool fromMenu) {
  RefreshThresholds();
  rocketLevel = sat::Add(rocketLevel, levels);
  levelsGained = sat::Add(levelsGained, levels);
  if (rocketLevel >= nextModelThreshold) {
    int n = ModelForLevel(modelThresholds, rocketLevel);
    if (n >= 0 && n != modelIndex()) {
      UpgradeModel(n, levels == 0, pos);
      if (fromMenu) CallOn(economy, "ShowRocketName", sg::MethodArg::String(ModelName()));
    }
  }
  // The power has to be current before ShowLevelChange, which sends it to the slider during the
  // end sequence.
  UpdatePower();
  if (levels != 0) {
    PlayChangeEffect(0, pos);
    ShowLevelChange(0);
  }
}

void SwarmController::RemoveLevels(int levels, sg::Vector3 pos) {
  RefreshThresholds();
  rocketLevel = sat::Sub(rocketLevel, levels);
  levelsGained = sat::Sub(levelsGained, levels);
  // The test also passes when the level lands exactly on the model's own threshold; ModelForLevel
  // then returns the same model and DowngradeModel does nothing. At level 0 or below no model
  // fits, so the current one stays.
  if (rocketLevel > 0 && modelThreshold >= rocketLevel) {
    int n = ModelForLevel(modelThresholds, rocketLevel);
    if (n >= 0) DowngradeModel(n);
  }
  PlayChangeEffect(1, pos);
  ShowLevelChange(1);
  UpdatePower();
}

void SwarmController::SwapModels(int from, int to) {
  for (auto& r : activeRockets) {
    if (!r) continue;
    ShowModel(*r, from, false);
    ShowModel(*r, to, true);
  }
}

void SwarmController::UpgradeModel(int n, bool isStart, sg::Vector3 pos) {
  // The old index is taken before SetModelIndex overwrites it, since each rocket has to hide that
  // model.
  int o = modelIndex();
  SetModelIndex(n);
  RefreshThresholds();
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& r : activeRockets) {
    if (!r) continue;
    ShowModel(*r, o, false);
    ShowModel(*r, n, true);
    if (isStart) continue;
    tw.PunchScale(r->transform(), {1.1f, 1.1f, 1.1f}, 0.5f, 3, 0.35f);
    if (!upgradeSmokes.empty()) {
      // The smokes are handed out in turn, and a large swarm moves each of them several times:
      // with 3 smokes and 10 rockets, the last 3 rockets end up with them. The index survives
      // between upgrades, so it is checked again in case the list has become shorter.
      if (nextSmoke_ >= static_cast<int>(upgradeSmokes.size())) nextSmoke_ = 0;
      if (sg::ParticleSystem* smoke = upgradeSmokes[nextSmoke_].get()) {
        smoke->transform().SetParent(&r->transform(), false);
        smoke->transform().SetLocalPosition(sg::Vector3::zero());
        smoke->Play();
      }
      nextSmoke_ = (nextSmoke_ + 1) % static_cast<int>(upgradeSmokes.size());
    }
  }
  if (!isStart) PlayChangeEffect(2, pos);
  if (n > 0 && nextModelText) nextModelText->text = ModelName();
  if (boardAnimator) boardAnimator->SetTrigger("Upgrade");
  if (extras) extras->ReskinNeutralBombs();
}

// Unlike an upgrade, a downgrade swaps the models without smoke, punch or a sound of its own.
void SwarmController::DowngradeModel(int n) {
  int o = modelIndex();
  if (o == n) return;
  SetModelIndex(n);
  RefreshThresholds();
  SwapModels(o, n);
}

const std::vector<std::string>* SwarmController::ModelNames() const { return interface ? &interface->rocketModelNames : nullptr; }

std::string SwarmController::ModelName() const {
  const auto* names = ModelNames();
  int m = modelIndex();
  // Model 0 has no display name; a short name table shows nothing rather than failing.
  if (!names || m < 1 || m - 1 >= static_cast<int>(names->size())) return {};
  // The table starts at model 1, so model 1 reads entry 0.
  return (*names)[m - 1];
}

void SwarmController::UpdatePower() {
  // Level 12 with 50 rockets gives a power of 600. The gained power multiplies only what was won,
  // so it stays 0 until both levels and rockets have been gained.
  power = sat::Mul(rocketLevel, rocketCount);
  gainedPower = sat::Mul(levelsGained, rocketsGained);
  RefreshStars();
}

void SwarmController::RefreshStars() {
  if (interface) interface->UpdateStars();
}

// ---------------------------------------------------------------------------------------------
// Feedback.

void SwarmController::PlaySound(const char* name) {
  if (audio_) audio_->Play(name);
}
void SwarmController::VibratePeek() {
  if (haptics_) haptics_->VibratePeek();
}
void SwarmController::VibrateCollect() {
  if (haptics_) haptics_->VibrateCollect();
}
void SwarmController::VibrateSuccess() {
  if (haptics_) haptics_->VibrateSuccess();
}

// The number selects both the particle and the feedback: 0 for levels gained, 1 for a loss, 2 for
// a new model and 3 for rockets gained. Sound and vibration still play when the particle list has
// no entry for it.
void SwarmController::PlayChangeEffect(int no, sg::Vector3 pos) {
  if (no >= 0 && no < static_cast<int>(collectParticles.size()))
    if (sg::ParticleSystem* p = collectParticles[no].get()) {
      p->transform().SetPosition(pos);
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

// A breakEffect outside the list leaves just the general hit particle, the camera shake and the
// vibration.
void SwarmController::HitEffect(sg::Vector3 pos, int breakEffect) {
  if (obstacleHitParticle) {
    obstacleHitParticle->transform().SetPosition(pos);
    obstacleHitParticle->Play();
  }
  if (breakEffect >= 0 && breakEffect < static_cast<int>(obstacleBreakParticles.size()))
    if (sg::ParticleSystem* b = obstacleBreakParticles[breakEffect].get()) {
      b->transform().SetPosition(pos);
      b->Play();
    }
  if (session) session->Shake(pos);
  VibratePeek();
}

// ---------------------------------------------------------------------------------------------
// Contacts.

void SwarmController::OnTriggerEnter(sg::Collider& other) {
  // Despite the tag's name, this is an enemy missile reaching the swarm, and it costs one rocket.
  if (other.CompareTag("Rocket")) {
    sg::Vector3 here = rocketParent ? rocketParent->position() : transform().position();
    RemoveRockets(1, here);
    if (interface) interface->ShowMissileWarning(false);
    HitEffect(here, 1);
    if (auto* missile = other.GetComponentInParent<EnemyMissile>()) missile->DestroyMissile();
    VibratePeek();
    PlaySound("blast");
  } else if (other.CompareTag("obs")) {
    ObstacleContact(other);
  } else if (other.CompareTag("disable")) {
    if (auto* big = other.GetComponentInParent<BigObstacle>()) big->DisableColliders();
  }
}

void SwarmController::ObstacleContact(sg::Collider& other) {
  if (!other.CompareTag("obs")) return;
  {
    sg::Transform* t = &other.transform();
    // The ring component sits three parents above the collider that was touched. The walk stops
    // early at the top of the hierarchy, and the obstacle is then tried as a big one.
    for (int up = 0; up < 3 && t; ++up) t = t->parent();
    ObstacleRing* ring = t ? t->gameObject().GetComponent<ObstacleRing>() : nullptr;
    // The swarm's volume and the formation's hull may both touch it in one step.
    if (ring && !ring->gameObject().activeInHierarchy()) return;
    auto* big = ring ? nullptr : other.GetComponent<BigObstacle>();
    if (big && big->obstacleRoot && !big->obstacleRoot->activeInHierarchy()) return;
    if (ring) {
      // Break decides how many rockets the ring costs. The same number limits the hit effects
      // below, one for each part, as far as there are parts.
      int n = ring->Break();
      RemoveRockets(n, other.transform().position());
      if (ring->partsHolder) {
        sg::Transform& holder = *ring->partsHolder;
        for (int i = 0; i < n && i < holder.childCount(); ++i) HitEffect(holder.GetChild(i)->position(), ring->style);
      }
    } else if (big) {
      RemoveRockets(1, other.transform().position());
      HitEffect(big->hitPoint ? big->hitPoint->position() : other.transform().position(), 3);
      big->Break();
    }
    VibratePeek();
    PlaySound("blast");
  }
}

// ---------------------------------------------------------------------------------------------
// Start, board, course orientation and the end hand-over.

void SwarmController::StartRun() {
  if (board) board->SetActive(true);
  if (rocketParent) {
    // Once it is a child of the controller, ParentPosition and Steer can work from its local pose
    // without filling its position cache. Its local position and angles are both set afresh, so
    // its pose from the menu does not carry over.
    rocketParent->SetParent(&transform(), false);
    rocketParent->SetLocalPosition(sg::Vector3::zero());
    rocketParent->SetLocalEulerAngles({-45, 0, 0});
  }
  stopMovement = false;
}

void SwarmController::ShowBoardNumber(int value) {
  if (boardNumber) boardNumber->text = std::to_string(value);
}

// Runs the slider to value in 0.3 seconds while Update copies it to the board. Without a slider
// nothing happens, and the board keeps its number.
void SwarmController::MoveSlider(int value) {
  if (!levelSlider) return;
  countingUp = true;
  sg::Slider* s = levelSlider.get();
  // A count-up still running would finish on its own, older number after this one.
  sg::Tweens::Of(world()).KillTarget(*s);
  sg::Tweens::Of(world())
      .To<float>(*s, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, static_cast<float>(value), 0.3f)
      .OnComplete([this, s, value] {
        s->SetValue(static_cast<float>(value));
        countingUp = false;
        ShowBoardNumber(value);
      });
}

void SwarmController::FlashNumber(int colorIndex) {
  if (!boardNumber) return;
  sg::Text* text = boardNumber.get();
  sg::Tweens& tw = sg::Tweens::Of(world());
  sg::Color flash = colorIndex >= 0 && colorIndex < static_cast<int>(flashColors.size()) ? flashColors[colorIndex]
                                                                                  : sg::Color::white();
  auto get = [text] { return text->color; };
  auto set = [text](sg::Color c) { text->color = c; };
  // A flash still running is stopped first, so that two tweens do not write the colour at once.
  tw.KillTarget(*text);
  tw.To<sg::Color>(*text, get, set, flash, 0.25f).OnComplete([&tw, text, get, set] {
    tw.To<sg::Color>(*text, get, set, sg::Color::white(), 0.25f);
  });
}

void SwarmController::ShowLevelChange(int colorIndex) {
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (boardNumber) {
    sg::Text* text = boardNumber.get();
    FlashNumber(colorIndex);
    sg::Transform* tt = &text->transform();
    // The last punch is stopped and the scale put back to one, or quick changes in a row would
    // each start from a half-finished size.
    tw.KillTarget(*tt);
    tt->SetLocalScale(sg::Vector3::one());
    tw.PunchScale(*tt, {0.5f, 0.5f, 0.5f}, 0.5f, 3, 0.45f).OnComplete([tt] { tt->SetLocalScale(sg::Vector3::one()); });
  }
  MoveSlider(inEndSequence ? power : rocketLevel);
}

void SwarmController::SyncLevelSlider(float) {
  if (levelSlider) levelSlider->SetValue(static_cast<float>(rocketLevel));
}

void SwarmController::ReducePower(int amount) {
  // The amount comes off power directly, with level and count untouched, so the next UpdatePower
  // sets power back to their product.
  power = sat::Sub(power, amount);
  FlashNumber(1);
  MoveSlider(power);
}

// Each call switches between falling and running ahead. Time runs at 1.1 until the board's
// one-second turn ends, or returns to 1 at once when there is no board animator.
void SwarmController::TurnCourse() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  world().time().timeScale = 1.1f;
  sg::Transform* me = &transform();
  if (!facingAhead_) {
    facingAhead_ = true;
    isForward = false;
    if (courseRoot) courseRoot->SetEulerAngles({-90, 0, 0});
    if (boardAnimator)
      tw.LocalRotate(boardAnimator->transform(), sg::Vector3{130, 0, 0}, 1.0f).OnComplete([this] {
        world().time().timeScale = 1;
      });
    else
      world().time().timeScale = 1;
    PlaySound("slideup");
    sg::Transform* course = courseRoot.get();
    // Travel applies the pitch twice, so at -45° the controller's downward axis points straight
    // ahead. During the turn the course follows the swarm's height, and it stays where it is once
    // the tween ends.
    tw.Rotate(*me, sg::Vector3{-45, 0, 0}, 1.5f).OnUpdate([me, course] {
      if (course) course->SetPosition({course->position().x, me->position().y, course->position().z});
    });
    if (endCamera) endCamera->SetActive(true);
  } else {
    facingAhead_ = false;
    isForward = true;
    if (courseRoot) courseRoot->SetEulerAngles({0, 0, 0});
    // The background's x and y are held at their values from the start of the turn, and only its z
    // follows the swarm, by at most 300 units a second, or 5 in a frame of 1/60 second.
    sg::Vector3 P = backgrounds ? backgrounds->position() : sg::Vector3::zero();
    if (boardAnimator)
      tw.LocalRotate(boardAnimator->transform(), sg::Vector3{65, 0, 0}, 1.0f).OnComplete([this] {
        world().time().timeScale = 1;
      });
    else
      world().time().timeScale = 1;
    PlaySound("slidedown");
    sg::Transform* course = courseRoot.get();
    sg::Transform* bg = backgrounds.get();
    sg::World* w = &world();
    tw.Rotate(*me, sg::Vector3{45, 0, 0}, 1.5f).OnUpdate([me, course, bg, P, w] {
      if (course) course->SetPosition({course->position().x, course->position().y, me->position().z});
      if (bg)
        bg->SetPosition(sg::Vector3::MoveTowards(bg->position(), {P.x, P.y, me->position().z},
                                                 300.0f * w->time().deltaTime));
    });
    if (endCamera) endCamera->SetActive(false);
  }
}

void SwarmController::TurnForEnd() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A falling swarm is levelled so that it flies straight ahead, and the rocket parent is tilted
  // and brought back to the middle; a swarm already running ahead skips this.
  if (isForward) {
    sg::Vector3 e = transform().eulerAngles();
    tw.Rotate(transform(), sg::Vector3{0, e.y, e.z}, 2.0f);
    if (rocketParent) {
      sg::Vector3 pe = rocketParent->eulerAngles();
      tw.Rotate(*rocketParent, sg::Vector3{-90, pe.y, pe.z}, 2.0f);
      tw.LocalMoveX(*rocketParent, 0, 2.0f);
    }
    speedingUp = true;
  }
  // From here Update no longer steers or lays out the rockets and LateUpdate leaves the board
  // alone, so the tweens below are not overwritten every frame.
  steeringLocked_ = true;
  radiusZ = kEndRadiusZ;
  squeeze = kEndRadiusValue;
  radiusX = kEndRadiusX;
  // This calls PlaceFormation rather than UpdateFormation, which would replace the squeeze just
  // set with one worked out from x.
  PlaceFormation(true);
  if (board) {
    sg::Transform& b = board->transform();
    sg::Vector3 le = b.localEulerAngles();
    tw.LocalRotate(b, sg::Vector3{135, le.y, le.z}, 2.0f);
    tw.LocalMove(b, endBoardPosition, 1.0f);
    // The final size is worked out before the scale is set to zero, so that the board can pop up
    // to it.
    sg::Vector3 s = b.localScale() * endBoardScale;
    b.SetLocalScale(sg::Vector3::zero());
    tw.Scale(b, s, 0.5f).SetEase(sg::Ease::OutBack);
  }
  if (boardBorder && !powerBorderSprite.empty()) boardBorder->SetSprite(powerBorderSprite);
  // From the hand-over on, the board shows the power instead of the level, and its caption changes
  // to match.
  ShowBoardNumber(power);
  if (boardCaption) boardCaption->text = kPowerCaption;
}

SG_REGISTER_COMPONENT(SwarmController)

}  // namespace game
