/*
 * Drops and steers a cluster of bombs and keeps that cluster in step with a pool of bomb objects.
 * Update moves the carrier once the session lets the level start, until FlyTo takes the position
 * over. Contacts take bombs away and GainBombs brings them in; both change cluster, bombsInPlay
 * and bombCount together, and BombsChanged then passes the change on. The city break, the final
 * dive and the speed burst are started from outside and work on the same speed, steering and
 * formation.
 */
#include "bombrun/bomb_carrier.h"

#include <algorithm>
#include <cmath>

#include "bombrun/projectile.h"
#include "bombrun/breakable_building.h"
#include "finale/blast_pool.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void BombCarrier::Reflect(sg::TypeBuilder<BombCarrier>& r) {
  r.Field("height", &BombCarrier::height);
  r.Field("moveSpeed", &BombCarrier::moveSpeed).Min(0);
  r.Field("xMin", &BombCarrier::xMin);
  r.Field("xMax", &BombCarrier::xMax);
  r.Field("swipeSpeed", &BombCarrier::swipeSpeed);
  r.Field("touchSwipeSpeed", &BombCarrier::touchSwipeSpeed);
  r.Field("isMobile", &BombCarrier::isMobile);
  r.Field("bombsPerRing", &BombCarrier::bombsPerRing).Min(1);
  r.Field("radiusX", &BombCarrier::radiusX);
  r.Field("radiusZ", &BombCarrier::radiusZ);
  r.Field("squeezeFrom", &BombCarrier::squeezeFrom).Min(0);
  // Over this range the depth factor in UpdateFormation, 2 - squeeze, runs from 1.4 down to 1.
  r.Field("squeeze", &BombCarrier::squeeze).Range(0.6f, 1);
  r.Field("cluster", &BombCarrier::cluster);
  r.Field("bombsInPlay", &BombCarrier::bombsInPlay);
  r.Field("pool", &BombCarrier::pool);
  r.Field("bombCount", &BombCarrier::bombCount).Min(0);
  r.Field("bombPrefab", &BombCarrier::bombPrefab);
  r.Field("blastPowerByModel", &BombCarrier::blastPowerByModel);
  r.Field("blastRangeByModel", &BombCarrier::blastRangeByModel);
  r.Field("blastRadiusByModel", &BombCarrier::blastRadiusByModel);
  r.Field("cityBuildings", &BombCarrier::cityBuildings);
  r.Field("cityCamera", &BombCarrier::cityCamera);
  r.Field("cityBreaking", &BombCarrier::cityBreaking);
  r.Field("airStrikeMode", &BombCarrier::airStrikeMode);
  r.Field("rocketHitEffect", &BombCarrier::rocketHitEffect);
  r.Field("obstacleHitEffect", &BombCarrier::obstacleHitEffect);
  r.Field("upgradeSmokes", &BombCarrier::upgradeSmokes);
  r.Field("shakeSource", &BombCarrier::shakeSource);
  r.Field("blastPool", &BombCarrier::blastPool);
  r.Field("session", &BombCarrier::session);
  r.Field("interface", &BombCarrier::interface);
  r.Method("StartCityBreak", &BombCarrier::StartCityBreak);
  r.Method("StartFinalDive", &BombCarrier::StartFinalDive);
  r.Method("StartSpeedBurst", &BombCarrier::StartSpeedBurst);
  r.Method("ClearRocketCount", &BombCarrier::ClearRocketCount);
  r.Validate([](BombCarrier& c, sg::Validator& v) {
    if (c.xMin > c.xMax) v.Error("xMin", "the sideways limits are the wrong way round");
    // bombCount is also the index of the next pooled bomb to bring in, so it may equal the pool's
    // size but not pass it.
    if (c.bombCount > static_cast<int>(c.pool.size()))
      v.Error("bombCount", "more bombs in use than the pool holds");
    if (c.cluster.empty()) v.Error("cluster", "the carrier needs at least one bomb in its cluster");
  });
}

LevelSession* BombCarrier::Session() {
  if (!session) session = LevelSession::Instance;
  return session.get();
}

int BombCarrier::Stars() const {
  // The method is const, so the fallback is looked up on each call and not stored.
  LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get();
  return ui ? ui->stars : 0;
}

// Replaces the scene's isMobile and swipeSpeed, so steering takes the touch path. baseSpeed_ keeps
// the scene's moveSpeed, to which SpeedBurst returns.
void BombCarrier::Start() {
  isMobile = true;
  baseSpeed_ = moveSpeed;
  swipeSpeed = touchSwipeSpeed;
  haptics_ = VibrationManager::instance;
  audio_ = AudioManager::instance;
  if (!interface) interface = LevelInterface::Instance;
}

void BombCarrier::PlaySound(const char* name) {
  if (audio_) audio_->Play(name);
}

void BombCarrier::ShakeDown() {
  if (shakeSource) shakeSource->GenerateImpulse(transform().position(), sg::Vector3::down());
}

// Movement ----------------------------------------------------------------------------------------

void BombCarrier::Update() {
  LevelSession* session = Session();
  // FlyTo does not pass through here, so an air strike's flight does not depend on canStart.
  if (!session || !session->canStart) return;
  if (!falling_) {
    // The whistle of falling bombs; the first bomb on the city stops it (StopBombSound).
    falling_ = true;
    PlaySound("bombdrop");
  }
  // Move would write its own falling height over the position FlyTo has set.
  if (flown_) return;
  Move();
}

void BombCarrier::FlyTo(sg::Vector3 p) {
  flown_ = true;
  steeringLocked_ = true;
  lastSteer_ = 0;
  // Kept equal to the transform's y, because height is what Move counts down from.
  height = p.y;
  transform().SetPosition(p);
}

// Turns the first finger's movement in this frame into a sideways step. With swipeSpeed 18, a
// deltaPosition.x of 100 gives 100 * 18 / 18 * pi / 180, about 1.75 units. There is no deltaTime
// in it, since the delta already covers one frame. A finger in any phase but Moved gives 0, so the
// carrier stops when the finger rests.
float BombCarrier::TouchStep() const {
  sg::Input* input = world().TryGet<sg::Input>();
  if (!input || input->touchCount() == 0) return 0;
  sg::Touch t = input->GetTouch(0);
  if (t.phase != sg::TouchPhase::Moved) return 0;
  return t.deltaPosition.x * swipeSpeed / 18.0f * (sg::Mathf::PI / 180.0f);
}

void BombCarrier::Move() {
  sg::Input* input = world().TryGet<sg::Input>();
  const float dt = world().time().deltaTime;
  const bool held = input && input->primaryPointerHeld();
  const bool steering = held && !steeringLocked_;
  // lastSteer_ is added to x below whether or not the pointer is held, so it must be cleared on
  // release or the carrier would drift on.
  if (steering) lastSteer_ = isMobile ? TouchStep() : input->GetAxis("Mouse X") * swipeSpeed * dt;
  else if (input && input->primaryPointerUp()) lastSteer_ = 0;
  sg::Vector3 p = transform().position();
  p.x = sg::Mathf::Clamp(p.x + lastSteer_, xMin, xMax);
  // The fall is counted in height and y is rewritten from it, so a change made to the transform's
  // y alone is lost on the next frame.
  height -= moveSpeed * dt;
  p.y = height;
  transform().SetPosition(p);
  // The squeeze follows from x, so the formation is laid out again only while the player steers.
  if (steering) {
    squeeze = SwarmController::Squeeze(p.x, squeezeFrom);
    if (cluster.size() > 1) UpdateFormation(false);
  }
}

// Puts bomb i on the ring and at the angle that SwarmController::RingAndAngle gives, on an ellipse
// that grows with the ring number; ring 0 is the centre. The squeeze trades width for depth: at
// 0.8 the x radius falls to 0.8 of its size and the z radius rises to 1.2. Local y is kept, and a
// lone bomb is not moved.
void BombCarrier::UpdateFormation(bool animated) {
  const int n = static_cast<int>(cluster.size());
  if (n < 2) return;
  const int M = std::max(bombsPerRing, 1);
  sg::Tweens* tw = animated ? &sg::Tweens::Of(world()) : nullptr;
  for (int i = 0; i < n; ++i) {
    sg::Transform* t = cluster[static_cast<std::size_t>(i)].get();
    // An empty entry still uses up its index, so the other bombs keep their places.
    if (!t) continue;
    int ring;
    float a;
    SwarmController::RingAndAngle(i, M, ring, a);
    const float j = static_cast<float>(ring);
    sg::Vector3 local{radiusX * j * squeeze * std::cos(a), t->localPosition().y,
                      (2.0f - squeeze) * radiusZ * j * std::sin(a)};
    if (tw) tw->LocalMove(*t, local, kLerpSeconds);
    else t->SetLocalPosition(local);
  }
}

// Contacts ------------------------------------------------------------------------------------------

void BombCarrier::OnTriggerEnter(sg::Collider& other) {
  sg::GameObject& o = other.gameObject();
  const sg::Vector3 here = transform().position();
  if (o.CompareTag("Rocket")) {
    o.SetActive(false);
    if (sg::ParticleSystem* fx = rocketHitEffect.get()) {
      fx->transform().SetPosition(here);
      fx->Play();
      if (auto* src = fx->GetComponent<sg::AudioSource>()) src->Play();
      // The blast stays where it went off while the carrier falls on.
      fx->transform().SetParent(nullptr, true);
    }
    LoseBombs(1, here, true);
    ShakeDown();
    if (interface) interface->ShowMissileWarning(false);
    if (haptics_) haptics_->VibratePeek();
  } else if (o.CompareTag("obs")) {
    // The obstacle stays active while it shrinks; without its tag a second contact costs no
    // further bomb.
    o.SetTag("Untagged");
    // The bomb that is about to shrink away goes to the obstacle; a lone bomb stays put.
    if (cluster.size() > 1 && !bombsInPlay.empty() && bombsInPlay.back())
      bombsInPlay.back()->transform().SetPosition(o.transform().position());
    ShrinkAwayBombs(1);
    // Held as a Ref because the obstacle may be gone by the time the tween ends.
    sg::Ref<sg::GameObject> obstacle(&o);
    sg::Tweens::Of(world()).Scale(o.transform(), 0.0f, kShrinkSeconds).OnComplete([obstacle] {
      if (obstacle) obstacle->SetActive(false);
    });
    ShakeDown();
    if (haptics_) haptics_->VibratePeek();
  } else if (o.CompareTag("barrel")) {
    o.SetTag("Untagged");
    ShrinkAwayBombs(1);
    const sg::Vector3 at = o.transform().position();
    o.SetActive(false);
    ShakeDown();
    PlayObstacleHit(at);
    if (haptics_) haptics_->VibratePeek();
  }
}

// Removing and adding bombs ------------------------------------------------------------------------

void BombCarrier::RemoveBomb(bool shrink) {
  // For a cluster of n bombs the one at pool[n - 1] goes: with 5 bombs, pool[4]. That is the bomb
  // GrowCluster brought in last as long as bombCount equals the cluster's size. An index past the
  // pool or an empty slot removes nothing.
  const std::size_t n = cluster.size();
  if (n <= 1) return;  // the last bomb is never removed
  if (n - 1 >= pool.size() || !pool[n - 1]) return;
  sg::GameObject* b = pool[n - 1].get();
  // A shrinking bomb leaves the lists at once but stays visible until the tween ends, so
  // GrowCluster can take it back before then.
  if (shrink) {
    sg::Ref<sg::GameObject> gone(b);
    sg::Tweens::Of(world()).Scale(b->transform(), 0.0f, kShrinkSeconds).OnComplete([gone] {
      if (gone) gone->SetActive(false);
    });
  } else {
    b->SetActive(false);
  }
  if (cluster.size() > 1) {
    auto it = std::find_if(cluster.begin(), cluster.end(),
                           [b](const sg::Ref<sg::Transform>& t) { return t.get() == &b->transform(); });
    if (it != cluster.end()) cluster.erase(it);
  }
  // Tested by its own size, so this list too keeps its last entry.
  if (bombsInPlay.size() > 1) {
    auto it = std::find_if(bombsInPlay.begin(), bombsInPlay.end(),
                           [b](const sg::Ref<sg::GameObject>& g) { return g.get() == b; });
    if (it != bombsInPlay.end()) bombsInPlay.erase(it);
  }
  bombCount = std::max(bombCount - 1, 0);
}

// Called once for a whole batch, after the lists have changed. The listener comes last, when the
// session and the interface have been dealt with, and may be unset.
void BombCarrier::BombsChanged() {
  if (LevelSession* session = Session()) session->currentRocketCount = 0;
  if (interface) interface->UpdateStars();
  if (onBombsChanged) onBombsChanged();
}

void BombCarrier::LoseBombs(int count, sg::Vector3 pos, bool isRocket) {
  (void)pos;
  // RemoveBomb stops at the last bomb, so losing 5 from a cluster of 3 leaves 1.
  for (int k = 0; k < count; ++k) RemoveBomb(false);
  BombsChanged();
  UpdateFormation(false);
  // The rocket contact brings its own sound and vibration, so they are left out for it here.
  if (!isRocket) {
    PlaySound("wrong");
    if (haptics_) haptics_->VibratePeek();
  }
}

// Does not lay the formation out again: the remaining bombs keep their places until the next call
// of UpdateFormation.
void BombCarrier::ShrinkAwayBombs(int count) {
  for (int k = 0; k < count; ++k) RemoveBomb(true);
  BombsChanged();
}

void BombCarrier::GainBombs(int count, bool isFirst, sg::Vector3 pos) {
  (void)pos;
  StartCoroutine(GrowCluster(count, isFirst));
}

// A coroutine because each newly created bomb waits kGrowWait before it joins, while pooled ones
// join without a wait. With a pool of 30 and bombCount 28, a gain of 3 takes pool[28] and
// pool[29], then creates the third and appends it to the pool for later use.
sg::Sequence BombCarrier::GrowCluster(int count, bool isFirst) {
  for (int k = 0; k < count; ++k) {
    sg::GameObject* b = nullptr;
    if (bombCount < static_cast<int>(pool.size())) {
      b = pool[static_cast<std::size_t>(bombCount)].get();
    }
    if (!b) {
      if (!bombPrefab) co_return;
      b = world().Instantiate(*bombPrefab, &transform());
      if (!b) co_return;
      b->SetActive(false);
      // A carrier already set in the prefab is kept.
      if (Projectile* bo = b->GetComponent<Projectile>(); bo && !bo->carrier) bo->carrier = this;
      // An empty slot is filled and a full pool grows by one; either way the bomb ends up at
      // pool[bombCount], the order RemoveBomb counts on.
      if (bombCount < static_cast<int>(pool.size())) pool[static_cast<std::size_t>(bombCount)] = b;
      else pool.emplace_back(b);
      // The bomb may be destroyed during the wait; the coroutine then ends without adding it.
      sg::Ref<sg::GameObject> keep(b);
      co_await sg::Wait(kGrowWait);
      if (!keep) co_return;
    }
    // A pooled bomb may still be shrinking away from its last removal: it comes back whole.
    sg::Tweens::Of(world()).KillTarget(b->transform());
    b->transform().SetLocalScale(bombPrefab ? bombPrefab->transform().localScale() : sg::Vector3::one());
    cluster.emplace_back(&b->transform());
    ++bombCount;
    bombsInPlay.emplace_back(b);
    b->SetActive(true);
    // Starts at the carrier's centre, and UpdateFormation then spreads the cluster. The zero also
    // fixes the local height, which the formation leaves alone.
    b->transform().SetLocalPosition(sg::Vector3::zero());
  }
  BombsChanged();
  UpdateFormation(false);
  if (!isFirst) {
    PlaySound("correct");
    if (haptics_) haptics_->VibrateCollect();
  }
}

// The city --------------------------------------------------------------------------------------------

void BombCarrier::StartCityBreak() {
  if (cityCamera) cityCamera->SetActive(true);
  StartCoroutine(BreakCity());
}

sg::Sequence BombCarrier::BreakCity() {
  // By index: a building that goes away meanwhile leaves its slot empty.
  for (std::size_t i = 0; i < cityBuildings.size(); ++i) {
    if (BreakableBuilding* b = cityBuildings[i].get()) b->Break();
    // An empty slot takes its step as well, so the time until cityReacted_ depends only on the
    // length of the list.
    co_await sg::Wait(kBreakStep);
  }
  cityReacted_ = true;
}

void BombCarrier::BombGrounded() {
  // Only the first landing sets the speed; a later one would overwrite a speed set since, such as
  // that of the final dive.
  if (groundReached_) return;
  groundReached_ = true;
  moveSpeed = kGroundSpeed;
}

// Offered operations ------------------------------------------------------------------------------

void BombCarrier::StartFinalDive() {
  steeringLocked_ = true;
  // With steering off the last drag step would carry the carrier on sideways.
  lastSteer_ = 0;
  sg::Tweens& tw = sg::Tweens::Of(world());
  for (auto& t : cluster)
    if (t) tw.Scale(*t, kDiveScale, kLerpSeconds);
  UpdateFormation(true);
  // Move keeps writing the position during these tweens, but with lastSteer_ at 0 it only clamps
  // x. The carrier therefore reaches x = 0 provided that 0 lies between xMin and xMax.
  tw.MoveX(transform(), 0, kDiveCentreSeconds);
  tw.MoveZ(transform(), 0, kDiveCentreSeconds);
  moveSpeed = kDiveSpeed;
}

void BombCarrier::StartSpeedBurst() { StartCoroutine(SpeedBurst()); }

sg::Sequence BombCarrier::SpeedBurst() {
  moveSpeed = 10;
  co_await sg::Wait(0.5f);
  moveSpeed = 15;
  co_await sg::Wait(0.2f);
  moveSpeed = 25;
  co_await sg::Wait(0.2f);
  moveSpeed = baseSpeed_;
}

// Changes no bomb itself: it passes the change on and gives the sound and vibration.
void BombCarrier::UpgradeBombs(sg::Vector3 pos) {
  (void)pos;
  BombsChanged();
  PlaySound("evolve");
  if (haptics_) haptics_->VibrateSuccess();
}

// Takes the effects in turn, so that smokes close together do not cut each other off: with 3 of
// them the index runs 0, 1, 2, 0. An empty slot shows nothing but uses up its turn. The index is
// tested again before use in case the list has become shorter.
void BombCarrier::PlayUpgradeSmoke(sg::Vector3 pos) {
  if (upgradeSmokes.empty()) return;
  if (nextSmoke_ >= static_cast<int>(upgradeSmokes.size())) nextSmoke_ = 0;
  if (sg::ParticleSystem* fx = upgradeSmokes[static_cast<std::size_t>(nextSmoke_)].get()) {
    fx->transform().SetPosition(pos);
    fx->Play();
  }
  nextSmoke_ = (nextSmoke_ + 1) % static_cast<int>(upgradeSmokes.size());
}

void BombCarrier::ClearRocketCount() {
  if (LevelSession* session = Session()) session->currentRocketCount = 0;
}

void BombCarrier::PlayObstacleHit(sg::Vector3 pos) {
  if (sg::ParticleSystem* fx = obstacleHitEffect.get()) {
    // One effect serves all obstacle hits, so it is stopped before it is moved and played again.
    fx->Stop();
    fx->transform().SetPosition(pos);
    fx->Play();
  }
  PlaySound("blast");
}

SG_REGISTER_COMPONENT(BombCarrier)

}  // namespace game
