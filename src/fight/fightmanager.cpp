/*
 * Sets up a troop fight from the saved progress and serves it while it runs. Awake loads the
 * variant, the stocks and the number of fights won, then fills the deploy buttons and picks the
 * battlefield, which Start switches on. During the fight the stocks change in memory only; they
 * reach the prefs through SaveHostageCount or, after a win, through SaveBg, which also adds the
 * freed hostages. Troops come from SpawnTroops, which reuses entries of troops1 before it
 * instantiates, and the effects rotate through fixed pools.
 */
#include "fight/fightmanager.h"

#include <algorithm>
#include <string>

#include "fight/fightspawner.h"
#include "fight/hostage_troops.h"
#include "fight/hostagemanager.h"
#include "fight/troops.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"

namespace game {

namespace {
// The counter text of a stock: the plain number.
std::string CountText(int n) { return std::to_string(n); }

// Null for an index outside the list as well as for an unset entry, so one test at the caller
// covers both.
template <typename T>
T* At(const std::vector<sg::Ref<T>>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

void fightmanager::Reflect(sg::TypeBuilder<fightmanager>& r) {
  r.Field("enemyMat", &fightmanager::enemyMat);
  r.Field("explodeEffects", &fightmanager::explodeEffects);
  r.Field("BgNo", &fightmanager::BgNo);
  r.Field("BgParent", &fightmanager::BgParent).Required();
  r.Field("SpawnNo", &fightmanager::SpawnNo);
  r.Field("FinalExplodeEffect", &fightmanager::FinalExplodeEffect);
  r.Field("troopsCount", &fightmanager::troopsCount);
  r.Field("troopsParent", &fightmanager::troopsParent);
  r.Field("TroopsButton", &fightmanager::TroopsButton);
  r.Field("BattleText", &fightmanager::BattleText);
  r.Field("hitParticles", &fightmanager::hitParticles);
  r.Field("SpawnParticles", &fightmanager::SpawnParticles);
  r.Field("hostageVariantPref", &fightmanager::hostageVariantPref).Range(0, kVariants - 1);
  r.Field("hostageCountPref", &fightmanager::hostageCountPref).Min(0);
  r.Field("fightBgNoPref", &fightmanager::fightBgNoPref).Min(0);
  r.Field("gameOver", &fightmanager::gameOver);
  r.Field("UI", &fightmanager::UI);
  r.Field("isRandom", &fightmanager::isRandom);
  r.Field("showCaseTroops", &fightmanager::showCaseTroops);
  r.Field("TroopsUnlockPanel", &fightmanager::TroopsUnlockPanel);
  r.Field("rankImage", &fightmanager::rankImage);
  r.Field("startRank", &fightmanager::startRank);
  r.Field("rankSprite", &fightmanager::rankSprite);
  r.Field("TroopsName", &fightmanager::TroopsName);
  r.Field("TroopsUnlockText", &fightmanager::TroopsUnlockText);
  r.Field("OppName", &fightmanager::OppName);
  r.Field("names", &fightmanager::names);
  r.Field("playerPower", &fightmanager::playerPower);
  r.Field("enemyPower", &fightmanager::enemyPower);
  r.Field("baseHitPower", &fightmanager::baseHitPower);
  r.Field("counterFiller", &fightmanager::counterFiller);
  r.Field("tutorialPanel", &fightmanager::tutorialPanel);
  r.Field("troopsPrefab", &fightmanager::troopsPrefab).Required();
  r.Field("hostages", &fightmanager::hostages);
  r.Field("troopsPerHostage", &fightmanager::troopsPerHostage).Min(0);
  r.Field("maxStock", &fightmanager::maxStock).Range(1, kTroopCap);
  r.Method("SaveBg", &fightmanager::SaveBg);
  r.Method("SaveHostageCount", &fightmanager::SaveHostageCount);
  r.Method("SaveHostageVariant", &fightmanager::SaveHostageVariant);
  r.Method("ResetHostageCount", &fightmanager::ResetHostageCount);
  // Checks what the fight relies on: a dress for both sides and a power scale that can be divided
  // by. A per-variant list may be left empty, but one that is filled must reach all 3 variants.
  r.Validate([](fightmanager& m, sg::Validator& v) {
    if (m.enemyMat.size() < 2) v.Error("enemyMat", "needs the player's dress (entry 0) and the enemy's (entry 1)");
    if (m.enemyPower == 0) v.Error("enemyPower", "the power bar's scale must not be 0");
    auto perVariant = [&v](const char* field, std::size_t n) {
      if (n != 0 && n < static_cast<std::size_t>(kVariants))
        v.Error(field, "needs one entry per troop variant (" + std::to_string(kVariants) + ")");
    };
    perVariant("troopsCount", m.troopsCount.size());
    perVariant("TroopsButton", m.TroopsButton.size());
  });
}

// Creation --------------------------------------------------------------------------------------

void fightmanager::Awake() {
  // Has to come first: the stocks shown and the battlefield chosen both depend on the values it
  // loads.
  ReadSaved();
  ShowStocks();
  ChooseBackground();
}

void fightmanager::ReadSaved() {
  sg::Prefs& prefs = world().prefs();
  // The variant picks per-variant tables everywhere; a stored value past the last variant (the
  // unlimited SaveHostageVariant path) reads as the last one.
  hostageVariantPref =
      prefs.GetIntClamped(keys::hostageVariantPref.name, keys::hostageVariantPref.def, 0, kVariants - 1);
  // The list set in the scene may be shorter than the variants; the loop below indexes it directly
  // and needs an entry for each.
  if (hostageCountPref.size() < static_cast<std::size_t>(kVariants)) hostageCountPref.resize(kVariants, 0);
  // A stock is troops the player deploys one by one, and a fight holds at most kTroopCap of
  // them; a larger saved stock (which would also overflow the total) reads as the cap.
  for (int v = 0; v <= hostageVariantPref; ++v)
    hostageCountPref[static_cast<std::size_t>(v)] =
        prefs.GetIntClamped(keys::HostageCountKey(v), keys::hostageCountDefault, 0, kTroopCap);
  // Kept below the largest int, so the +1 of a won fight cannot overflow.
  fightBgNoPref = keys::ReadCount(prefs, keys::fightBgNoPref);
}

// Covers the unlocked variants only: with hostageVariantPref 1, entries 0 and 1 are switched on
// and entry 2 stays as the scene has it.
void fightmanager::ShowStocks() {
  for (int v = 0; v <= hostageVariantPref; ++v) {
    if (troopsParent)
      if (sg::Transform* c = troopsParent->GetChild(v)) c->gameObject().SetActive(true);
    CheckCountText(v);
    CheckButton(v);
  }
}

// The number of fights won is the index of the next battlefield while designed ones remain. With 5
// battlefields, 4 wins lead to the last designed fight and 5 wins to a random one. The two helpers
// ignore unset widgets and indices outside their lists, so short tables leave the scene's own
// content standing.
void fightmanager::ChooseBackground() {
  const int n = BgParent ? BgParent->childCount() : 0;
  BgNo = fightBgNoPref;
  auto show = [](const sg::Ref<sg::Image>& img, const std::vector<std::string>& sprites, int i) {
    if (img && i >= 0 && i < static_cast<int>(sprites.size())) img->SetSprite(sprites[static_cast<std::size_t>(i)]);
  };
  auto say = [](const sg::Ref<sg::Text>& text, const std::vector<std::string>& lines, int i) {
    if (text && i >= 0 && i < static_cast<int>(lines.size())) text->SetText(lines[static_cast<std::size_t>(i)]);
  };
  if (BgNo < n) {
    // Every designed fight names its own opponent and rank, the last one too.
    show(rankImage, rankSprite, BgNo);
    // The rank the player starts from is that of the fight before; the first fight has none, so
    // the image is left alone.
    if (BgNo > 0) show(startRank, rankSprite, BgNo - 1);
    say(OppName, names, BgNo);
    // Only a troop variant still locked is announced as the next unlock.
    if (BgNo < n - 1 && hostageVariantPref < kVariants - 1) {
      if (showCaseTroops)
        if (sg::Transform* c = showCaseTroops->GetChild(BgNo)) c->gameObject().SetActive(true);
      say(TroopsUnlockText, TroopsName, BgNo);
    } else if (TroopsUnlockPanel) {
      world().Destroy(TroopsUnlockPanel.get());
    }
  } else {
    // Past the designed fights the rank no longer climbs: both images show the last one, and the
    // opponent takes the last name. With an empty list the index is -1, which the helpers ignore.
    isRandom = true;
    BgNo = world().random().Range(0, n);
    if (TroopsUnlockPanel) world().Destroy(TroopsUnlockPanel.get());
    const int lastRank = static_cast<int>(rankSprite.size()) - 1;
    show(rankImage, rankSprite, lastRank);
    show(startRank, rankSprite, lastRank);
    say(OppName, names, static_cast<int>(names.size()) - 1);
  }
  // Tests the fights won and not BgNo, because a random pick may also land on battlefield 0 long
  // after the first fight.
  if (fightBgNoPref == 0 && tutorialPanel) tutorialPanel->SetActive(true);
}

void fightmanager::Start() {
  if (BgParent)
    if (sg::Transform* c = BgParent->GetChild(BgNo)) c->gameObject().SetActive(true);
  // This flag is shared through the world and not held by the manager, so it is cleared as each
  // fight starts.
  troops::flags(world()).isgameOver = false;
  if (BattleText) BattleText->SetText("BATTLE " + std::to_string(BgNo + 1));
}

void fightmanager::Update() { CheckCounter(); }

// Power bar -------------------------------------------------------------------------------------

void fightmanager::CheckCounter() {
  // Without the bar there is nothing to draw, and a zero enemyPower would divide by zero; the bar
  // then keeps its last fill.
  if (!counterFiller || enemyPower == 0) return;
  // Equal powers fill half the bar: 4 against 4 gives 0.5, 6 against 4 gives 0.75, and twice the
  // enemy's power fills it.
  counterFiller->SetFillAmount(playerPower / enemyPower * 0.5f);
}

void fightmanager::SetDamageCounter(bool) {
  baseHitPower = 1 - (counterFiller ? counterFiller->fillAmount() : 0.5f);
}

// Stocks ----------------------------------------------------------------------------------------

int fightmanager::StockOf(int variant) const {
  if (variant < 0 || variant >= static_cast<int>(hostageCountPref.size())) return 0;
  return hostageCountPref[static_cast<std::size_t>(variant)];
}

// Counts unlocked variants only; a locked variant may still hold a number from the scene in its
// entry.
int fightmanager::TotalCount() const {
  int total = 0;
  for (int v = 0; v <= hostageVariantPref; ++v) total += StockOf(v);
  return total;
}

// The result may be a fraction: 7 troops give 4.2. From 25 troops on the room left under the cap
// decides: 30 troops would give 18 but get 10.
float fightmanager::SetSpawnCount() const {
  const int total = TotalCount();
  float x = static_cast<float>(total * kEnemySharePercent) / 100.0f;
  if (x > static_cast<float>(kTroopCap - total)) x = static_cast<float>(kTroopCap - total);
  return x;
}

// Takes one troop from the stock in memory and returns how many are left, or -1 if there was none
// to take or no such variant. A stock of 1 returns 0, which still stands for a troop taken, so
// callers must test for a negative result and not for zero.
int fightmanager::ReduceHostageCount(int VarNo) {
  if (VarNo < 0 || VarNo >= static_cast<int>(hostageCountPref.size())) return -1;
  int& stock = hostageCountPref[static_cast<std::size_t>(VarNo)];
  const int c = stock - 1;
  if (c < 0) {
    stock = 0;
    CheckCountText(VarNo);
    if (sg::Button* b = At(TroopsButton, VarNo)) b->interactable = false;
  } else {
    stock = c;
    CheckCountText(VarNo);
    CheckButton(VarNo);
  }
  return c;
}

void fightmanager::CheckButton(int var) {
  if (sg::Button* b = At(TroopsButton, var)) b->interactable = StockOf(var) > 0;
}

void fightmanager::CheckCountText(int var) {
  if (sg::Text* t = At(troopsCount, var)) t->SetText(CountText(StockOf(var)));
}

// Troops ----------------------------------------------------------------------------------------

troops* fightmanager::TakeFallen() {
  // Entries whose object is gone (a scene unloading) are dropped; troops still lying on the
  // field wait until they are off it.
  std::erase_if(troops1, [](const sg::Ref<troops>& t) { return !t || t->gameObject().destroyPending(); });
  // The entries left are all set, so they are used without a null test. Erasing invalidates the
  // iterator, hence the return straight after it.
  for (auto it = troops1.begin(); it != troops1.end(); ++it) {
    troops* t = it->get();
    if (!t->isRemoved()) continue;
    troops1.erase(it);
    return t;
  }
  return nullptr;
}

// A reused troop is the same object as before, so references to it do not turn null by themselves.
// Without this, old opponents would keep it as their currentEnemy and bases would keep it in their
// lists.
void fightmanager::Forget(troops& t) {
  for (troops* other : world().FindObjectsOfType<troops>(true))
    if (other->currentEnemy.get() == &t) other->currentEnemy.reset();
  for (fightspawner* base : world().FindObjectsOfType<fightspawner>(true))
    std::erase_if(base->eTroopList, [&t](const sg::Ref<troops>& e) { return e.get() == &t; });
}

troops* fightmanager::SpawnTroops(sg::Vector3 pos, bool enemy, fightspawner* baseP, fightspawner* CfS, int var) {
  troops* t = TakeFallen();
  // Only a reused troop can still be referred to by others; a new one needs no such clearing.
  if (t) {
    Forget(*t);
  } else {
    if (!troopsPrefab) return nullptr;
    sg::GameObject* go = world().Instantiate(troopsPrefab->gameObject(), pos, sg::Quaternion::identity(), &transform());
    t = go ? go->GetComponent<troops>() : nullptr;
    if (!t) return nullptr;
  }
  t->fM = this;
  // The index must exist for the side asked for: an enemy needs two entries, a player troop one.
  // Otherwise the troop is handed a null material.
  std::shared_ptr<sg::Material> mat = enemyMat.size() > (enemy ? 1u : 0u) ? enemyMat[enemy ? 1 : 0] : nullptr;
  // Only player troops are given var, and only enemies the base that sends them; the other
  // argument is ignored on each path.
  if (enemy) t->Spawn(pos, true, baseP, mat, CfS);
  else t->PlayerSpawn(pos, false, baseP, mat, var);
  // Reads the troop's own position after it is set up, so the effect appears where it really
  // stands.
  playSpawnPart(t->transform().position());
  return t;
}

// Effects ---------------------------------------------------------------------------------------

void fightmanager::PlayNext(std::vector<sg::Ref<sg::GameObject>>& pool, int& next, sg::Vector3 pos) {
  // Uses the pool in turn: with 3 entries the order is 0, 1, 2, 0, so a fourth call restarts the
  // first effect even if it is still running. An unset entry shows nothing but still takes its
  // turn.
  if (pool.empty()) return;
  if (next >= static_cast<int>(pool.size())) next = 0;
  if (sg::GameObject* fx = pool[static_cast<std::size_t>(next)].get()) {
    // Switched off first, since activating an object that is already active would not restart it.
    fx->SetActive(false);
    fx->transform().SetPosition(pos);
    fx->SetActive(true);
  }
  next = (next + 1) % static_cast<int>(pool.size());
}

void fightmanager::PlayEffects(sg::Vector3 pos) { PlayNext(explodeEffects, explodeNo, pos); }
void fightmanager::playHitPart(sg::Vector3 pos) { PlayNext(hitParticles, hitPartNo, pos); }
void fightmanager::playSpawnPart(sg::Vector3 pos) { PlayNext(SpawnParticles, spawnPartNo, pos); }

// Saved progress --------------------------------------------------------------------------------

void fightmanager::SaveBg() {
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the fights won, the variant and the stocks, together
  fightBgNoPref += 1;
  prefs.SetInt(keys::fightBgNoPref.name, fightBgNoPref);
  // Tells the stocks loaded in memory from that of a variant unlocked just now, whose stored stock
  // has not been read yet.
  const int before = hostageVariantPref;
  hostageVariantPref = std::min(hostageVariantPref + 1, kVariants - 1);
  prefs.SetInt(keys::hostageVariantPref.name, hostageVariantPref);
  // What is left of each stock stays (a new variant brings its stored or default stock), and
  // the freed hostages join the stocks of their variants.
  std::vector<int> freed(kVariants, 0);
  if (hostagemanager* h = hostages.get()) {
    // The count of hostages is held to the list's length, so the loop cannot run past its end.
    const int n = std::min(h->currentHostageCountValue(), static_cast<int>(h->hostages.size()));
    for (int i = 0; i < n; ++i)
      if (hostageTroops* t = h->hostages[static_cast<std::size_t>(i)].get(); t && t->variant() >= 0 && t->variant() < kVariants)
        ++freed[static_cast<std::size_t>(t->variant())];
  }
  // Hostages of a variant that is still locked add nothing, as the loop ends at the newest
  // unlocked one. Only the prefs receive the grown stocks; hostageCountPref keeps the old numbers,
  // so a SaveHostageCount after this would overwrite them.
  for (int v = 0; v <= hostageVariantPref; ++v) {
    const int left = v <= before ? StockOf(v)
                                 : prefs.GetIntClamped(keys::HostageCountKey(v), keys::hostageCountDefault, 0, kTroopCap);
    const long grown = static_cast<long>(left) + static_cast<long>(freed[static_cast<std::size_t>(v)]) * troopsPerHostage;
    // The cap limits growth but takes nothing away. With 3 troops per hostage, a maxStock of 15
    // and 2 freed, 4 left become 10, 12 left become 15, and 20 left stay 20.
    prefs.SetInt(keys::HostageCountKey(v), static_cast<int>(std::min<long>(grown, std::max(left, maxStock))));
  }
}

// Writes the present stock and not a difference, so calling it repeatedly does no harm.
void fightmanager::SaveHostageCount(int VarNo) {
  if (VarNo < 0 || VarNo >= static_cast<int>(hostageCountPref.size())) return;
  world().prefs().SetInt(keys::HostageCountKey(VarNo), StockOf(VarNo));
}

// Unlike SaveBg this does not stop at the last variant; ReadSaved brings a larger stored value
// back to 2 at the next load.
void fightmanager::SaveHostageVariant() {
  hostageVariantPref += 1;
  world().prefs().SetInt(keys::hostageVariantPref.name, hostageVariantPref);
}

// Clears the saved number only: the stock in memory and its button stay as they are until the next
// load.
void fightmanager::ResetHostageCount(int VarNo) { world().prefs().SetInt(keys::HostageCountKey(VarNo), 0); }

// The position plays no part; the call only sets gameOver, which nothing here sets back. The flag
// cleared in Start is a separate one.
void fightmanager::Explode(sg::Vector3) {
  if (!gameOver) gameOver = true;
}

// May be null when neither is present, so callers have to test the result.
IngameUI* fightmanager::Ui() const {
  if (UI) return UI.get();
  return IngameUI::Instance.get();
}

SG_REGISTER_COMPONENT(fightmanager)

}  // namespace game
