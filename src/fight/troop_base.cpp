/*
 * Drives one base of the fight from its first troop to the end sequence. Update on the enemy side
 * turns a random delay into overlapping batch coroutines, while the player's side spends stock
 * through SendPlayerTroop. Arriving troops are listed as attackers, falls are counted by
 * CheckOutcome and base hits by TakeDamage, and either of those two can decide the fight. The
 * shared isOver of the fight manager is the gate: once set, later arrivals, falls and hits are
 * ignored. Start needs the manager's stocks and background to be loaded already.
 */
#include "fight/troop_base.h"

#include <algorithm>

#include "fight/troop_fight_manager.h"
#include "fight/troop.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void TroopBase::Reflect(sg::TypeBuilder<TroopBase>& r) {
  r.Field("isEnemy", &TroopBase::isEnemy);
  r.Field("health", &TroopBase::health);
  r.Field("troopFight", &TroopBase::troopFight).Required();
  r.Field("minBatchDelay", &TroopBase::minBatchDelay).Min(0);
  r.Field("maxBatchDelay", &TroopBase::maxBatchDelay).Min(0);
  r.Field("minBatchSize", &TroopBase::minBatchSize);
  r.Field("maxBatchSize", &TroopBase::maxBatchSize);
  r.Field("spawnPoint", &TroopBase::spawnPoint).Required();
  r.Field("troopCount", &TroopBase::troopCount);
  r.Field("enemyBase", &TroopBase::enemyBase).Required();
  r.Field("totalSpawned", &TroopBase::totalSpawned);
  r.Field("killed", &TroopBase::killed);
  r.Field("baseParent", &TroopBase::baseParent);
  r.Field("pieceParent", &TroopBase::pieceParent);
  r.Field("pieces", &TroopBase::pieces);
  r.Field("winCamera", &TroopBase::winCamera);
  r.Field("warning", &TroopBase::warning);
  r.Field("plane", &TroopBase::plane);
  r.Field("hiddenButtons", &TroopBase::hiddenButtons);
  r.Field("session", &TroopBase::session);
  r.Method("StartSending", &TroopBase::StartSending);
  r.Method("SendPlayerTroop", &TroopBase::SendPlayerTroop);
  r.Method("CheckOutcome", &TroopBase::CheckOutcome);
  r.Method("TakeDamage", &TroopBase::TakeDamage);
  r.Method("StartWin", &TroopBase::StartWin);
  r.Method("CallPlane", &TroopBase::CallPlane);
  r.Method("BreakPieces", &TroopBase::BreakPieces);
  r.Validate([](TroopBase& s, sg::Validator& v) {
    if (s.minBatchDelay > s.maxBatchDelay) v.Error("minBatchDelay", "is above maxBatchDelay");
    // SendTroop gets enemyBase as the target, so a base naming itself would be attacked by its own
    // troops and compare its kills with its own total.
    if (s.enemyBase.get() == &s) v.Error("enemyBase", "must be the other side's base");
  });
}

// A session assigned in the scene wins over the global instance. The result can still be null, so
// callers test it.
LevelSession* TroopBase::Session() const { return session ? session.get() : LevelSession::Instance.get(); }

void TroopBase::Start() {
  if (isEnemy) {
    // The count comes as a float and the cast drops the fraction: 22.5 becomes 22 troops. This
    // replaces whatever troopCount was set in the scene.
    troopCount = totalSpawned = troopFight ? static_cast<int>(troopFight->EnemyTroopCount()) : 0;
    if (baseParent && troopFight)
      if (sg::Transform* model = baseParent->GetChild(troopFight->background)) model->gameObject().SetActive(true);
  } else {
    // Read once, before troops are deployed. Later deployments shrink the stock but not this
    // total, which CheckOutcome compares with the falls.
    totalSpawned = troopFight ? troopFight->TotalStock() : 0;
  }
  // Kept apart because TakeDamage lowers health itself.
  fullHealth_ = health;
}

// Sending troops --------------------------------------------------------------------------------

void TroopBase::Update() {
  if (!isEnemy || !troopFight || troopFight->isOver || allSpawned_) return;
  LevelSession* session = Session();
  if (!session || !session->canStart) return;
  StartSending();
}

void TroopBase::StartSending() {
  // Batches start on this clock whether or not the last one has finished.
  if (batchDelay_ < batchTimer_) {
    // Delay and timer both begin at 0 and the test is strict, so the first call only adds time and
    // the next one sends the first batch. Only then is a real delay drawn.
    batchDelay_ = world().random().Range(minBatchDelay, maxBatchDelay);
    batchTimer_ = 0;
    StartCoroutine(BatchSequence());
  } else {
    batchTimer_ += world().time().deltaTime;
  }
}

sg::Sequence TroopBase::BatchSequence() {
  for (int i = 0;; ++i) {
    // The limit is drawn again on each pass, so a batch has no fixed size: at i = 1 a draw of 1
    // ends it, while a draw of 2 lets another troop go.
    if (i >= world().random().Range(minBatchSize, maxBatchSize)) co_return;
    // The troop goes before the total is tested: a base whose count is 0 still sends one.
    spawned_ += 1;
    // Batches can overlap, so another one may have reached the total during this one's wait;
    // allSpawned_ then keeps this pass from sending. The variant 0 has no effect, as SendTroop
    // does not hand it on for enemy troops.
    if (!allSpawned_ && troopFight && spawnPoint) troopFight->SendTroop(spawnPoint->position(), true, enemyBase.get(), this, 0);
    if (spawned_ >= troopCount) {
      allSpawned_ = true;
      co_return;
    }
    co_await sg::Wait(kBatchGap);
  }
}

void TroopBase::SendPlayerTroop(int variant) {
  if (!troopFight) return;
  // c is what remains after taking one. A stock of 1 gives 0: the troop goes and the button is
  // greyed. An empty stock gives -1: nothing goes, but the button is greyed all the same.
  const int c = troopFight->TakeFromStock(variant);
  if (c >= 0 && spawnPoint) troopFight->SendTroop(spawnPoint->position(), false, enemyBase.get(), this, variant);
  if (c <= 0) {
    if (variant >= 0 && variant < static_cast<int>(hiddenButtons.size()))
      if (sg::GameObject* grey = hiddenButtons[static_cast<std::size_t>(variant)].get()) grey->SetActive(true);
    if (troopFight->tutorialPanel) troopFight->tutorialPanel->SetActive(false);
  }
}

// Cleans the list when asked, then returns the front entry, which is the earliest arrival still
// standing because TroopArrived appends at the back.
Troop* TroopBase::FirstAttacker() {
  // Attackers that have fallen since they arrived are no longer anyone's target.
  std::erase_if(attackers, [](const sg::Ref<Troop>& t) { return !t || t->isDead || t->IsRemoved(); });
  return attackers.empty() ? nullptr : attackers.front().get();
}

void TroopBase::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag(isEnemy ? "Player" : "enemy")) return;
  // The collider may sit on a child of the troop, so the component is looked for upwards.
  if (Troop* t = other.GetComponentInParent<Troop>()) TroopArrived(*t);
}

void TroopBase::TroopArrived(Troop& t) {
  if (t.isKilled || (troopFight && troopFight->isOver)) return;
  t.AttackBase();
  // A troop can enter the trigger more than once; it is told to attack again but keeps a single
  // entry and its place in the order.
  for (auto& e : attackers)
    if (e.get() == &t) return;
  attackers.push_back(&t);
}

// Falling troops and base hits ------------------------------------------------------------------

void TroopBase::CheckOutcome() {
  if (!troopFight || troopFight->isOver) return;
  killed += 1;
  // Every troop of the other side has fallen: the rest of the fight runs faster, but the base
  // must still be destroyed.
  if (enemyBase && killed >= enemyBase->totalSpawned) {
    world().time().timeScale = kRushScale;
    // Fixes the weight of the coming base hits from how full the power bar is at this moment.
    troopFight->UpdateBaseHitPower(isEnemy);
    // Every troop of both sides has fallen: no base can be hit any more and the fight would
    // never be decided. The player, who has not brought the enemy base down, loses it.
    if (enemyBase->killed >= totalSpawned) {
      // Either side's base may record the last fall, so the player's base is picked here and the
      // fail sequence runs on it.
      TroopBase& player = isEnemy ? *enemyBase : *this;
      world().time().timeScale = 1;
      // Set before the sequence starts, so that a later hit or fall cannot start a second ending.
      troopFight->isOver = true;
      Troop::Flags(world()).isDecided = true;
      player.StartCoroutine(player.FailSequence());
    }
  }
}

void TroopBase::TakeDamage(float damage) {
  if (!troopFight || troopFight->isOver) return;
  if (health > 0) {
    // Health may drop below 0 without deciding anything. From 100, hits of 3.5 leave -1.5 after
    // the 29th, and the 30th ends the fight.
    health -= damage;
    const float a = troopFight->baseHitPower * damage;
    // Hits on the enemy base raise the player's power and hits on the player's base lower it,
    // which moves the power bar.
    troopFight->playerPower += isEnemy ? a : -a;
    return;
  }
  // The first hit after the health is gone decides the fight.
  world().time().timeScale = 1;
  troopFight->isOver = true;
  Troop::Flags(world()).isDecided = true;
  if (isEnemy) {
    if (warning) warning->SetActive(true);
    // The enemy base does not break yet: its win sequence runs when StartWin is called.
    Invoke("CallPlane", kRocketDelay);
    if (enemyBase)
      if (sg::BoxCollider* box = enemyBase->GetComponent<sg::BoxCollider>()) box->SetEnabled(false);
  } else {
    StartCoroutine(FailSequence());
  }
}

// Invoked by its name as a string, so a rename must also change the string in TakeDamage and the
// entry in Reflect.
void TroopBase::CallPlane() {
  if (warning) warning->SetActive(false);
  if (plane) plane->SetActive(true);
}

void TroopBase::BreakPieces() {
  if (baseParent) baseParent->gameObject().SetActive(false);
  // The enemy's rubble depends on the background, so the matching set is gathered now and added to
  // the pieces already assigned.
  if (isEnemy && pieceParent && troopFight)
    if (sg::Transform* set = pieceParent->GetChild(troopFight->background))
      for (int i = 0; i < set->childCount(); ++i)
        for (sg::Rigidbody* body : set->GetChild(i)->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
          pieces.push_back(body);
  const sg::Vector3 here = transform().position();
  for (auto& piece : pieces) {
    if (!piece) continue;
    // A kinematic body does not respond to forces, so this has to come before the explosion.
    piece->isKinematic = false;
    piece->gameObject().SetActive(true);
    piece->AddExplosionForce(kPieceForce, here, kPieceRadius);
  }
}

// The end -----------------------------------------------------------------------------------------

void TroopBase::StartWin() { StartCoroutine(WinSequence()); }

// Steps the time scale from 0.1 to 0.6 and back to 1. The scale belongs to the whole world, so the
// last step must be reached; both end sequences await it before showing the outcome.
sg::Sequence TroopBase::EndSlowMotion() {
  sg::Time& time = world().time();
  time.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  time.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  time.timeScale = 1;
}

sg::Sequence TroopBase::WinSequence() {
  // Set here as well, because StartWin can be called without a deciding hit on the base.
  if (troopFight) troopFight->isOver = true;
  BreakPieces();
  if (LevelSession* session = Session()) session->Shake(winCamera ? winCamera->position() : transform().position());
  co_await EndSlowMotion();
  if (LevelInterface* ui = troopFight ? troopFight->Interface() : LevelInterface::Instance.get()) ui->Win(kOutcomeDelay);
}

sg::Sequence TroopBase::FailSequence() {
  if (troopFight && troopFight->finalBlastEffect) troopFight->finalBlastEffect->SetActive(true);
  if (troopFight) troopFight->isOver = true;
  BreakPieces();
  if (LevelSession* session = Session()) session->Shake(transform().position());
  co_await EndSlowMotion();
  if (LevelInterface* ui = troopFight ? troopFight->Interface() : LevelInterface::Instance.get()) ui->Fail(kOutcomeDelay);
}

SG_REGISTER_COMPONENT(TroopBase)

}  // namespace game
