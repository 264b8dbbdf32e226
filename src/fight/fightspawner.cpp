/*
 * Runs both bases of the fight with one class, isEnemy choosing the branch, and each base reaches
 * the other through enemyBase. Start fixes how many troops a side has, and the kill counts are
 * later measured against that total. Troops leave through the fightmanager, arrive at the other
 * base through its trigger, and report falls and hits back through CheckWin and ReducebaseHealth.
 * Either of these can end the fight. The shared gameOver flag is raised at that moment, so later
 * arrivals, falls and hits change nothing while the end sequence plays.
 */
#include "fight/fightspawner.h"

#include <algorithm>

#include "fight/fightmanager.h"
#include "fight/troops.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void fightspawner::Reflect(sg::TypeBuilder<fightspawner>& r) {
  r.Field("isEnemy", &fightspawner::isEnemy);
  r.Field("health", &fightspawner::health);
  r.Field("fM", &fightspawner::fM).Required();
  r.Field("minspawnTimer", &fightspawner::minspawnTimer).Min(0);
  r.Field("maxspawnTimer", &fightspawner::maxspawnTimer).Min(0);
  r.Field("minCount", &fightspawner::minCount);
  r.Field("maxCount", &fightspawner::maxCount);
  r.Field("spawnPos", &fightspawner::spawnPos).Required();
  r.Field("spawnNo", &fightspawner::spawnNo);
  r.Field("enemyBase", &fightspawner::enemyBase).Required();
  r.Field("totalSpawned", &fightspawner::totalSpawned);
  r.Field("Killed", &fightspawner::Killed);
  r.Field("baseParent", &fightspawner::baseParent);
  r.Field("pieceParent", &fightspawner::pieceParent);
  r.Field("pieces", &fightspawner::pieces);
  r.Field("WinCam", &fightspawner::WinCam);
  r.Field("WarningObj", &fightspawner::WarningObj);
  r.Field("planeParent", &fightspawner::planeParent);
  r.Field("DisabledButton", &fightspawner::DisabledButton);
  r.Field("gM", &fightspawner::gM);
  r.Method("SpawnTroops", &fightspawner::SpawnTroops);
  r.Method("SpawnPlayerTroops", &fightspawner::SpawnPlayerTroops);
  r.Method("CheckWin", &fightspawner::CheckWin);
  r.Method("ReducebaseHealth", &fightspawner::ReducebaseHealth);
  r.Method("SetWin", &fightspawner::SetWin);
  r.Method("ActiveRocket", &fightspawner::ActiveRocket);
  r.Method("BreakPieces", &fightspawner::BreakPieces);
  // A base linked to itself would measure its kills against its own total and send its troops
  // against itself.
  r.Validate([](fightspawner& s, sg::Validator& v) {
    if (s.minspawnTimer > s.maxspawnTimer) v.Error("minspawnTimer", "is above maxspawnTimer");
    if (s.enemyBase.get() == &s) v.Error("enemyBase", "must be the other side's base");
  });
}

// Can still be null when no session is linked and no shared one exists, so callers test the
// result.
gamemanager* fightspawner::Session() const { return gM ? gM.get() : gamemanager::Instance.get(); }

void fightspawner::Start() {
  if (isEnemy) {
    // The cast drops any fraction of the enemy's share, so 7.8 gives 7 troops.
    spawnNo = totalSpawned = fM ? static_cast<int>(fM->SetSpawnCount()) : 0;
    // BgNo picks the base model here and the matching set of debris in BreakPieces, so the
    // children of both parents must be in the same order.
    if (baseParent && fM)
      if (sg::Transform* model = baseParent->GetChild(fM->BgNo)) model->gameObject().SetActive(true);
  } else {
    totalSpawned = fM ? fM->TotalCount() : 0;
  }
  totalHealth = health;
}

// Sending troops --------------------------------------------------------------------------------

void fightspawner::Update() {
  if (!isEnemy || !fM || fM->gameOver || allSpawned) return;
  gamemanager* session = Session();
  if (!session || !session->canStart) return;
  SpawnTroops();
}

void fightspawner::SpawnTroops() {
  // Batches start on this clock whether or not the last one has finished.
  if (spawnTimer < timer) {
    spawnTimer = world().random().Range(minspawnTimer, maxspawnTimer);
    timer = 0;
    StartCoroutine(Troops());
  } else {
    timer += world().time().deltaTime;
  }
}

sg::Sequence fightspawner::Troops() {
  for (int i = 0;; ++i) {
    // The limit is drawn again before every troop, not once per batch. With 1 and 3 the draw is 1
    // or 2: the first troop always goes, the second goes on a draw of 2, and a third never does.
    if (i >= world().random().Range(minCount, maxCount)) co_return;
    // The troop goes before the total is tested: a base whose count is 0 still sends one.
    spawned += 1;
    // Batches can overlap. One that was waiting when another reached the total wakes once more,
    // raises spawned, sends nothing and ends.
    if (!allSpawned && fM && spawnPos) fM->SpawnTroops(spawnPos->position(), true, enemyBase.get(), this, 0);
    if (spawned >= spawnNo) {
      allSpawned = true;
      co_return;
    }
    co_await sg::Wait(kBatchGap);
  }
}

void fightspawner::SpawnPlayerTroops(int var) {
  if (!fM) return;
  const int c = fM->ReduceHostageCount(var);
  // A result of 0 passes both tests: the last troop is sent and its button is greyed out. A
  // negative result sends nothing and only greys the button.
  if (c >= 0 && spawnPos) fM->SpawnTroops(spawnPos->position(), false, enemyBase.get(), this, var);
  if (c <= 0) {
    if (var >= 0 && var < static_cast<int>(DisabledButton.size()))
      if (sg::GameObject* grey = DisabledButton[static_cast<std::size_t>(var)].get()) grey->SetActive(true);
    if (fM->tutorialPanel) fM->tutorialPanel->SetActive(false);
  }
}

// Returns the attacker that arrived first among those still standing, or null when there is none.
troops* fightspawner::SetEnemyTarget() {
  // Attackers that have fallen since they arrived are no longer anyone's target.
  std::erase_if(eTroopList, [](const sg::Ref<troops>& t) { return !t || t->isDead || t->isRemoved(); });
  return eTroopList.empty() ? nullptr : eTroopList.front().get();
}

void fightspawner::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag(isEnemy ? "Player" : "enemy")) return;
  if (troops* t = other.GetComponentInParent<troops>()) TroopArrived(*t);
}

// A troop that arrives again is told to attack again but stays listed once, keeping its place in
// the target order.
void fightspawner::TroopArrived(troops& t) {
  if (t.isKilled || (fM && fM->gameOver)) return;
  t.AttackBase();
  for (auto& e : eTroopList)
    if (e.get() == &t) return;
  eTroopList.push_back(&t);
}

// Falling troops and base hits ------------------------------------------------------------------

void fightspawner::CheckWin() {
  if (!fM || fM->gameOver) return;
  // Killed counts fallen troops of the other side, hence the test against the other base's total.
  // With 10 player and 6 enemy troops, the enemy base speeds up the fight at 10, and the player
  // loses once the player base has also counted 6. The order does not matter, because the last
  // fall finds both totals reached.
  Killed += 1;
  // Every troop of the other side has fallen: the rest of the fight runs faster, but the base
  // must still be destroyed.
  if (enemyBase && Killed >= enemyBase->totalSpawned) {
    world().time().timeScale = kRushScale;
    fM->SetDamageCounter(isEnemy);
    // Every troop of both sides has fallen: no base can be hit any more and the fight would
    // never be decided. The player, who has not brought the enemy base down, loses it.
    if (enemyBase->Killed >= totalSpawned) {
      // Fail must run on the player's base, since it breaks the pieces of the base it runs on,
      // whichever base counted the last fall.
      fightspawner& player = isEnemy ? *enemyBase : *this;
      world().time().timeScale = 1;
      fM->gameOver = true;
      troops::flags(world()).isgameOver = true;
      player.StartCoroutine(player.Fail());
    }
  }
}

void fightspawner::ReducebaseHealth(float val) {
  if (!fM || fM->gameOver) return;
  // With health 100 and hits of 10, the tenth hit brings it to 0 and the eleventh ends the fight.
  // Only hits that take health move the power balance, towards the player when the enemy base is
  // struck and away when the player's is.
  if (health > 0) {
    health -= val;
    const float a = fM->baseHitPower * val;
    fM->playerPower += isEnemy ? a : -a;
    return;
  }
  // The first hit after the health is gone decides the fight.
  world().time().timeScale = 1;
  fM->gameOver = true;
  troops::flags(world()).isgameOver = true;
  if (isEnemy) {
    if (WarningObj) WarningObj->SetActive(true);
    Invoke("ActiveRocket", kRocketDelay);
    // With its box off, the player's base takes no more arrivals through it while the plane is on
    // its way.
    if (enemyBase)
      if (sg::BoxCollider* box = enemyBase->GetComponent<sg::BoxCollider>()) box->SetEnabled(false);
  } else {
    StartCoroutine(Fail());
  }
}

void fightspawner::ActiveRocket() {
  if (WarningObj) WarningObj->SetActive(false);
  if (planeParent) planeParent->SetActive(true);
}

void fightspawner::BreakPieces() {
  if (baseParent) baseParent->gameObject().SetActive(false);
  // The enemy base adds the debris set of the current background to its linked pieces; the
  // player's base uses only the linked ones.
  if (isEnemy && pieceParent && fM)
    if (sg::Transform* set = pieceParent->GetChild(fM->BgNo))
      for (int i = 0; i < set->childCount(); ++i)
        for (sg::Rigidbody* body : set->GetChild(i)->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
          pieces.push_back(body);
  const sg::Vector3 here = transform().position();
  for (auto& piece : pieces) {
    if (!piece) continue;
    // A kinematic body ignores forces, so this must come before the explosion force.
    piece->isKinematic = false;
    piece->gameObject().SetActive(true);
    piece->AddExplosionForce(kPieceForce, here, kPieceRadius);
  }
}

// The end -----------------------------------------------------------------------------------------

void fightspawner::SetWin() { StartCoroutine(Win()); }

// Always leaves the time scale at 1, so the outcome that Win and Fail ask for afterwards runs at
// normal speed.
sg::Sequence fightspawner::EndTime() {
  sg::Time& time = world().time();
  time.timeScale = kSlowScale;
  co_await sg::Wait(kSlowWait);
  time.timeScale = kEaseScale;
  co_await sg::Wait(kEaseWait);
  time.timeScale = 1;
}

sg::Sequence fightspawner::Win() {
  // SetWin can be called without ReducebaseHealth having ended the fight, so the flag is raised
  // here too.
  if (fM) fM->gameOver = true;
  BreakPieces();
  if (gamemanager* session = Session()) session->Shake(WinCam ? WinCam->position() : transform().position());
  co_await EndTime();
  if (IngameUI* ui = fM ? fM->Ui() : IngameUI::Instance.get()) ui->Win(kOutcomeDelay);
}

sg::Sequence fightspawner::Fail() {
  if (fM && fM->FinalExplodeEffect) fM->FinalExplodeEffect->SetActive(true);
  if (fM) fM->gameOver = true;
  BreakPieces();
  if (gamemanager* session = Session()) session->Shake(transform().position());
  co_await EndTime();
  if (IngameUI* ui = fM ? fM->Ui() : IngameUI::Instance.get()) ui->Fail(kOutcomeDelay);
}

SG_REGISTER_COMPONENT(fightspawner)

}  // namespace game
