/*
 * Moves a cluster of bombs down and sideways, lays it out in rings, and changes its size on
 * contact or on request. Update leads to Move once the session may start; contacts lead to
 * RemoveOne, gains to AddBombs, and both paths report through BombsChanged. The active and total
 * lists and spawnCount have to change together, because a removal finds its bomb in AllBombsList
 * by the size of the cluster. Start has to run before a speed burst, which returns to the speed
 * saved there.
 */
#include "bombrun/bomb_controller.h"

#include <algorithm>
#include <cmath>

#include "bombrun/bomb.h"
#include "bombrun/buildingbreak.h"
#include "finale/explosion_parent.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/newrocket_contrlr.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void bombController::Reflect(sg::TypeBuilder<bombController>& r) {
  r.Field("yVal", &bombController::yVal);
  r.Field("moveSpeed", &bombController::moveSpeed).Min(0);
  r.Field("xMin", &bombController::xMin);
  r.Field("xMax", &bombController::xMax);
  r.Field("swipeSpeed", &bombController::swipeSpeed);
  r.Field("mobSwipeSpeed", &bombController::mobSwipeSpeed);
  r.Field("isMobile", &bombController::isMobile);
  r.Field("MultiplyBombCount", &bombController::MultiplyBombCount).Min(1);
  r.Field("radiusX", &bombController::radiusX);
  r.Field("radiusZ", &bombController::radiusZ);
  r.Field("radiusClamp", &bombController::radiusClamp).Min(0);
  r.Field("_radiusValue", &bombController::_radiusValue).Range(0.6f, 1);
  r.Field("activeBombsList", &bombController::activeBombsList);
  r.Field("TotalBombsList", &bombController::TotalBombsList);
  r.Field("AllBombsList", &bombController::AllBombsList);
  r.Field("spawnCount", &bombController::spawnCount).Min(0);
  r.Field("bombPrefab", &bombController::bombPrefab);
  r.Field("rocketPower", &bombController::rocketPower);
  r.Field("rocketRange", &bombController::rocketRange);
  r.Field("rocketRadius", &bombController::rocketRadius);
  r.Field("bBs", &bombController::bBs);
  r.Field("cityCam", &bombController::cityCam);
  r.Field("BuildBreak", &bombController::BuildBreak);
  r.Field("isAirstrike", &bombController::isAirstrike);
  r.Field("rocketBlastPart", &bombController::rocketBlastPart);
  r.Field("obsBlastEffect", &bombController::obsBlastEffect);
  r.Field("EvolveSmokeFx", &bombController::EvolveSmokeFx);
  r.Field("cI", &bombController::cI);
  r.Field("eP", &bombController::eP);
  r.Field("gM", &bombController::gM);
  r.Field("UI", &bombController::UI);
  r.Method("BreakBuild", &bombController::BreakBuild);
  r.Method("EndBomb", &bombController::EndBomb);
  r.Method("ChangeSpeed", &bombController::ChangeSpeed);
  r.Method("CheckRocketCount", &bombController::CheckRocketCount);
  // These rules compare fields with one another. A spawnCount equal to the pool size passes: the
  // next bomb is then a copy of the prefab.
  r.Validate([](bombController& c, sg::Validator& v) {
    if (c.xMin > c.xMax) v.Error("xMin", "the sideways limits are the wrong way round");
    if (c.spawnCount > static_cast<int>(c.AllBombsList.size()))
      v.Error("spawnCount", "more bombs in use than the pool holds");
    if (c.activeBombsList.empty()) v.Error("activeBombsList", "the carrier needs at least one bomb in its cluster");
  });
}

gamemanager* bombController::Session() {
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

int bombController::starValue() const {
  IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get();
  return ui ? ui->starVal : 0;
}

void bombController::Start() {
  isMobile = true;
  // The speed at Start is the one SpeedBurst goes back to, whatever moveSpeed holds by then.
  dummySpeed_ = moveSpeed;
  swipeSpeed = mobSwipeSpeed;
  vM = VibrationManager::instance;
  aM = AudioManager::instance;
  if (!UI) UI = IngameUI::Instance;
}

void bombController::Sound(const char* name) {
  if (aM) aM->Play(name);
}

void bombController::DownImpulse() {
  if (cI) cI->GenerateImpulse(transform().position(), sg::Vector3::down());
}

// Movement ----------------------------------------------------------------------------------------

void bombController::Update() {
  gamemanager* session = Session();
  if (!session || !session->canStart) return;
  if (!falling_) {
    // The whistle of falling bombs; the first bomb on the city stops it (PauseBombSound).
    falling_ = true;
    Sound("bombdrop");
  }
  if (flown_) return;
  Move();
}

// yVal is moved along with the transform so that the two heights agree. The call can be repeated
// for each point of a path, since the flags simply stay set.
void bombController::FlyTo(sg::Vector3 p) {
  flown_ = true;
  stopMovement = true;
  MouseX = 0;
  yVal = p.y;
  transform().SetPosition(p);
}

// Turns the first finger's movement into a sideways step; a resting finger gives 0, so the carrier
// stops with it. The step is not scaled by deltaTime, unlike the mouse step in Move. With
// swipeSpeed 150, a drag of 10 gives 10 × 150 / 18 × π / 180, about 1.45 units.
float bombController::TouchStep() const {
  sg::Input* input = world().TryGet<sg::Input>();
  if (!input || input->touchCount() == 0) return 0;
  sg::Touch t = input->GetTouch(0);
  if (t.phase != sg::TouchPhase::Moved) return 0;
  return t.deltaPosition.x * swipeSpeed / 18.0f * (sg::Mathf::PI / 180.0f);
}

void bombController::Move() {
  sg::Input* input = world().TryGet<sg::Input>();
  const float dt = world().time().deltaTime;
  const bool held = input && input->primaryPointerHeld();
  const bool steering = held && !stopMovement;
  if (steering) MouseX = isMobile ? TouchStep() : input->GetAxis("Mouse X") * swipeSpeed * dt;
  else if (input && input->primaryPointerUp()) MouseX = 0;
  sg::Vector3 p = transform().position();
  p.x = sg::Mathf::Clamp(p.x + MouseX, xMin, xMax);
  // The height comes from yVal, so a change made to the transform's y alone is overwritten here.
  // At speed 5, a frame of 0.02 s lowers it by 0.1.
  yVal -= moveSpeed * dt;
  p.y = yVal;
  transform().SetPosition(p);
  if (steering) {
    _radiusValue = newrocketContrlr::Squeeze(p.x, radiusClamp);
    if (activeBombsList.size() > 1) BombPositionUpdater(false);
  }
}

// Places each bomb by its index in the cluster, so an empty entry leaves a gap and the others keep
// their slots. _radiusValue narrows the rings in x and lengthens them in z: with both radii 0.5,
// ring 2 at value 1 is a circle of radius 1, while at 0.6 it reaches 0.6 × 0.5 × 2 = 0.6 in x and
// 1.4 × 0.5 × 2 = 1.4 in z. The local height of each bomb is kept.
void bombController::BombPositionUpdater(bool isLerp) {
  const int n = static_cast<int>(activeBombsList.size());
  if (n < 2) return;
  const int M = std::max(MultiplyBombCount, 1);
  sg::Tweens* tw = isLerp ? &sg::Tweens::Of(world()) : nullptr;
  for (int i = 0; i < n; ++i) {
    sg::Transform* t = activeBombsList[static_cast<std::size_t>(i)].get();
    if (!t) continue;
    int ring;
    float a;
    newrocketContrlr::RingOf(i, M, ring, a);
    const float j = static_cast<float>(ring);
    sg::Vector3 local{radiusX * j * _radiusValue * std::cos(a), t->localPosition().y,
                      (2.0f - _radiusValue) * radiusZ * j * std::sin(a)};
    if (tw) tw->LocalMove(*t, local, kLerpSeconds);
    else t->SetLocalPosition(local);
  }
}

// Contacts ------------------------------------------------------------------------------------------

void bombController::OnTriggerEnter(sg::Collider& other) {
  sg::GameObject& o = other.gameObject();
  const sg::Vector3 here = transform().position();
  if (o.CompareTag("Rocket")) {
    o.SetActive(false);
    if (sg::ParticleSystem* fx = rocketBlastPart.get()) {
      fx->transform().SetPosition(here);
      fx->Play();
      if (auto* src = fx->GetComponent<sg::AudioSource>()) src->Play();
      // The blast stays where it went off while the carrier falls on.
      fx->transform().SetParent(nullptr, true);
    }
    DetachBomb(1, here, true);
    DownImpulse();
    if (UI) UI->Rocket(false);
    if (vM) vM->VibratePeek();
  } else if (o.CompareTag("obs")) {
    // The obstacle stays active while it shrinks, so without the new tag a second contact in that
    // half second would cost another bomb.
    o.SetTag("Untagged");
    // The bomb that is about to shrink away goes to the obstacle; a lone bomb stays put.
    if (activeBombsList.size() > 1 && !TotalBombsList.empty() && TotalBombsList.back())
      TotalBombsList.back()->transform().SetPosition(o.transform().position());
    // Has to follow the move above: RemoveOne takes the bomb out of TotalBombsList, and its back
    // would then be a different bomb.
    BlackHoleBomb(1);
    sg::Ref<sg::GameObject> obstacle(&o);
    sg::Tweens::Of(world()).Scale(o.transform(), 0.0f, kShrinkSeconds).OnComplete([obstacle] {
      if (obstacle) obstacle->SetActive(false);
    });
    DownImpulse();
    if (vM) vM->VibratePeek();
  } else if (o.CompareTag("barrel")) {
    o.SetTag("Untagged");
    BlackHoleBomb(1);
    const sg::Vector3 at = o.transform().position();
    o.SetActive(false);
    DownImpulse();
    PlayObsHit(at);
    if (vM) vM->VibratePeek();
  }
}

// Removing and adding bombs ------------------------------------------------------------------------

void bombController::RemoveOne(bool shrink) {
  // The pool's first entries mirror the cluster, so the bomb to go is at the cluster size minus
  // one: with 5 bombs it is entry 4, next time entry 3. A shrinking bomb leaves the lists at once,
  // although it stays active until the tween ends.
  const std::size_t n = activeBombsList.size();
  if (n <= 1) return;  // the last bomb is never removed
  if (n - 1 >= AllBombsList.size() || !AllBombsList[n - 1]) return;
  sg::GameObject* b = AllBombsList[n - 1].get();
  if (shrink) {
    sg::Ref<sg::GameObject> gone(b);
    sg::Tweens::Of(world()).Scale(b->transform(), 0.0f, kShrinkSeconds).OnComplete([gone] {
      if (gone) gone->SetActive(false);
    });
  } else {
    b->SetActive(false);
  }
  if (activeBombsList.size() > 1) {
    auto it = std::find_if(activeBombsList.begin(), activeBombsList.end(),
                           [b](const sg::Ref<sg::Transform>& t) { return t.get() == &b->transform(); });
    if (it != activeBombsList.end()) activeBombsList.erase(it);
  }
  if (TotalBombsList.size() > 1) {
    auto it = std::find_if(TotalBombsList.begin(), TotalBombsList.end(),
                           [b](const sg::Ref<sg::GameObject>& g) { return g.get() == b; });
    if (it != TotalBombsList.end()) TotalBombsList.erase(it);
  }
  spawnCount = std::max(spawnCount - 1, 0);
}

// The hook comes last so that what it writes to the interface stands over what SetSliderValue has
// just shown.
void bombController::BombsChanged() {
  if (gamemanager* session = Session()) session->currentRocketCount = 0;
  if (UI) UI->SetSliderValue();
  if (onBombsChanged) onBombsChanged();
}

// A count larger than the cluster still leaves one bomb: taking 5 from 3 removes 2. For a rocket,
// OnTriggerEnter gives the vibration itself.
void bombController::DetachBomb(int count, sg::Vector3 pos, bool isRocket) {
  (void)pos;
  for (int k = 0; k < count; ++k) RemoveOne(false);
  BombsChanged();
  BombPositionUpdater(false);
  if (!isRocket) {
    Sound("wrong");
    if (vM) vM->VibratePeek();
  }
}

// No new layout is needed here: removals come off the end, so the remaining bombs keep their index
// and with it their slot.
void bombController::BlackHoleBomb(int count) {
  for (int k = 0; k < count; ++k) RemoveOne(true);
  BombsChanged();
}

void bombController::AddBomb(int count, bool isFirst, sg::Vector3 pos) {
  (void)pos;
  StartCoroutine(AddBombs(count, isFirst));
}

// spawnCount is the index of the next free pool slot. A pooled bomb is reused at once; an empty
// slot or a full pool leads to a copy of the prefab, stored at that index so that RemoveOne finds
// it later.
sg::Sequence bombController::AddBombs(int count, bool isFirst) {
  for (int k = 0; k < count; ++k) {
    sg::GameObject* b = nullptr;
    if (spawnCount < static_cast<int>(AllBombsList.size())) {
      b = AllBombsList[static_cast<std::size_t>(spawnCount)].get();
    }
    if (!b) {
      if (!bombPrefab) co_return;
      b = world().Instantiate(*bombPrefab, &transform());
      if (!b) co_return;
      b->SetActive(false);
      if (bomb* bo = b->GetComponent<bomb>(); bo && !bo->bC) bo->bC = this;
      if (spawnCount < static_cast<int>(AllBombsList.size())) AllBombsList[static_cast<std::size_t>(spawnCount)] = b;
      else AllBombsList.emplace_back(b);
      // The new bomb can be destroyed during the wait; the reference shows that, where the raw
      // pointer would dangle.
      sg::Ref<sg::GameObject> keep(b);
      co_await sg::Wait(kGrowWait);
      if (!keep) co_return;
    }
    // A pooled bomb may still be shrinking away from its last removal: it comes back whole.
    sg::Tweens::Of(world()).KillTarget(b->transform());
    b->transform().SetLocalScale(bombPrefab ? bombPrefab->transform().localScale() : sg::Vector3::one());
    activeBombsList.emplace_back(&b->transform());
    ++spawnCount;
    TotalBombsList.emplace_back(b);
    b->SetActive(true);
    // The layout below keeps each bomb's local height, so this zero also sets the height. A single
    // bomb is not laid out and stays at the centre.
    b->transform().SetLocalPosition(sg::Vector3::zero());
  }
  BombsChanged();
  BombPositionUpdater(false);
  if (!isFirst) {
    Sound("correct");
    if (vM) vM->VibrateCollect();
  }
}

// The city --------------------------------------------------------------------------------------------

void bombController::BreakBuild() {
  if (cityCam) cityCam->SetActive(true);
  StartCoroutine(BuildingBreak());
}

// The wait also follows the last building, so cityReacted_ is set one step after it: 3 buildings
// take 3 × 0.3 = 0.9 s. Empty slots cost their step too, and with no buildings the flag is set
// without a wait.
sg::Sequence bombController::BuildingBreak() {
  // By index: a building that goes away meanwhile leaves its slot empty.
  for (std::size_t i = 0; i < bBs.size(); ++i) {
    if (buildingbreak* b = bBs[i].get()) b->Break();
    co_await sg::Wait(kBreakStep);
  }
  cityReacted_ = true;
}

void bombController::BombGrounded() {
  if (groundReached_) return;
  groundReached_ = true;
  moveSpeed = kGroundSpeed;
}

// Offered operations ------------------------------------------------------------------------------

void bombController::EndBomb() {
  stopMovement = true;
  // With steering off the last drag step would carry the carrier on sideways.
  MouseX = 0;
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& t : activeBombsList)
    if (t) tw.Scale(*t, kDiveScale, kLerpSeconds);
  BombPositionUpdater(true);
  // These tweens work alongside the fall: with MouseX at 0, Move writes back the x (within its
  // bounds) and z it reads and changes only the height.
  tw.MoveX(transform(), 0, kDiveCentreSeconds);
  tw.MoveZ(transform(), 0, kDiveCentreSeconds);
  moveSpeed = kDiveSpeed;
}

void bombController::ChangeSpeed() { StartCoroutine(SpeedBurst()); }

// The burst lasts 0.9 s and covers 10 × 0.5 + 15 × 0.2 + 25 × 0.2 = 13 units of fall before the
// saved speed returns.
sg::Sequence bombController::SpeedBurst() {
  moveSpeed = 10;
  co_await sg::Wait(0.5f);
  moveSpeed = 15;
  co_await sg::Wait(0.2f);
  moveSpeed = 25;
  co_await sg::Wait(0.2f);
  moveSpeed = dummySpeed_;
}

void bombController::BombUpgrade(sg::Vector3 pos) {
  (void)pos;
  BombsChanged();
  Sound("evolve");
  if (vM) vM->VibrateSuccess();
}

// Uses the effects in turn, so that puffs in quick succession can overlap: with 3 effects the
// order is 0, 1, 2, 0. An empty slot plays nothing but still uses its turn.
void bombController::PlayEvolveSmoke(sg::Vector3 Pos) {
  if (EvolveSmokeFx.empty()) return;
  if (evolveSmokeNo >= static_cast<int>(EvolveSmokeFx.size())) evolveSmokeNo = 0;
  if (sg::ParticleSystem* fx = EvolveSmokeFx[static_cast<std::size_t>(evolveSmokeNo)].get()) {
    fx->transform().SetPosition(Pos);
    fx->Play();
  }
  evolveSmokeNo = (evolveSmokeNo + 1) % static_cast<int>(EvolveSmokeFx.size());
}

void bombController::CheckRocketCount() {
  if (gamemanager* session = Session()) session->currentRocketCount = 0;
}

void bombController::PlayObsHit(sg::Vector3 pos) {
  if (sg::ParticleSystem* fx = obsBlastEffect.get()) {
    fx->Stop();
    fx->transform().SetPosition(pos);
    fx->Play();
  }
  Sound("blast");
}

SG_REGISTER_COMPONENT(bombController)

}  // namespace game
