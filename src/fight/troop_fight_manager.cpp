/*
 * Holds what both bases share during a fight: the player's stocks, the power balance, the isOver
 * flag, the pool of fallen troops and the effects. Awake loads the saved progress and derives the
 * stock display and the background from it, and the bases then read their troop totals. During the
 * fight the bases take from the stocks and call SendTroop, which reuses a fallen troop before it
 * creates one. Stock changes stay in memory until a save method writes them; SaveFightWon stores
 * the win, the next variant and the grown stocks together.
 */
#include "fight/troop_fight_manager.h"

#include <algorithm>
#include <string>

#include "fight/troop_base.h"
#include "fight/hostage.h"
#include "fight/hostage_scene.h"
#include "fight/troop.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game {

namespace {
// The counter text of a stock: the plain number.
std::string CountText(int n) { return std::to_string(n); }

// Gives null for an index outside the list as well as for an unset entry, so callers need one test
// and optional lists may stay empty.
template <typename T>
T* At(const std::vector<sg::Ref<T>>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

void TroopFightManager::Reflect(sg::TypeBuilder<TroopFightManager>& r) {
  r.Field("sideMaterials", &TroopFightManager::sideMaterials);
  r.Field("blastEffects", &TroopFightManager::blastEffects);
  r.Field("background", &TroopFightManager::background);
  r.Field("backgroundParent", &TroopFightManager::backgroundParent).Required();
  r.Field("spawnCount", &TroopFightManager::spawnCount);
  r.Field("finalBlastEffect", &TroopFightManager::finalBlastEffect);
  r.Field("stockTexts", &TroopFightManager::stockTexts);
  r.Field("stockTroops", &TroopFightManager::stockTroops);
  r.Field("deployButtons", &TroopFightManager::deployButtons);
  r.Field("battleText", &TroopFightManager::battleText);
  r.Field("hitEffects", &TroopFightManager::hitEffects);
  r.Field("spawnEffects", &TroopFightManager::spawnEffects);
  r.Field("highestVariant", &TroopFightManager::highestVariant).Range(0, kVariants - 1);
  r.Field("stocks", &TroopFightManager::stocks).Min(0);
  r.Field("fightsWon", &TroopFightManager::fightsWon).Min(0);
  r.Field("isOver", &TroopFightManager::isOver);
  r.Field("interface", &TroopFightManager::interface);
  r.Field("isRandomBackground", &TroopFightManager::isRandomBackground);
  r.Field("showcaseTroops", &TroopFightManager::showcaseTroops);
  r.Field("troopUnlockPanel", &TroopFightManager::troopUnlockPanel);
  r.Field("rankImage", &TroopFightManager::rankImage);
  r.Field("startRankImage", &TroopFightManager::startRankImage);
  r.Field("rankSprites", &TroopFightManager::rankSprites);
  r.Field("troopNames", &TroopFightManager::troopNames);
  r.Field("troopUnlockText", &TroopFightManager::troopUnlockText);
  r.Field("opponentNameText", &TroopFightManager::opponentNameText);
  r.Field("opponentNames", &TroopFightManager::opponentNames);
  r.Field("playerPower", &TroopFightManager::playerPower);
  r.Field("enemyPower", &TroopFightManager::enemyPower);
  r.Field("baseHitPower", &TroopFightManager::baseHitPower);
  r.Field("powerBar", &TroopFightManager::powerBar);
  r.Field("tutorialPanel", &TroopFightManager::tutorialPanel);
  r.Field("troopTemplate", &TroopFightManager::troopTemplate).Required();
  r.Field("hostages", &TroopFightManager::hostages);
  r.Field("troopsPerHostage", &TroopFightManager::troopsPerHostage).Min(0);
  r.Field("maxStock", &TroopFightManager::maxStock).Range(1, kTroopCap);
  r.Method("SaveFightWon", &TroopFightManager::SaveFightWon);
  r.Method("SaveStock", &TroopFightManager::SaveStock);
  r.Method("SaveHighestVariant", &TroopFightManager::SaveHighestVariant);
  r.Method("ResetStock", &TroopFightManager::ResetStock);
  r.Validate([](TroopFightManager& m, sg::Validator& v) {
    // SendTroop picks the dress by side, and with a shorter list it passes a null material.
    if (m.sideMaterials.size() < 2) v.Error("sideMaterials", "needs the player's dress (entry 0) and the enemy's (entry 1)");
    if (m.enemyPower == 0) v.Error("enemyPower", "the power bar's scale must not be 0");
    // An empty list passes, since the display then does nothing. A list that is started but too
    // short is reported, because some variants would have no text or button.
    auto perVariant = [&v](const char* field, std::size_t n) {
      if (n != 0 && n < static_cast<std::size_t>(kVariants))
        v.Error(field, "needs one entry per troop variant (" + std::to_string(kVariants) + ")");
    };
    perVariant("stockTexts", m.stockTexts.size());
    perVariant("deployButtons", m.deployButtons.size());
  });
}

// Creation --------------------------------------------------------------------------------------

void TroopFightManager::Awake() {
  // Must come first: the other two steps read highestVariant, the stocks and fightsWon.
  ReadSaved();
  ShowStocks();
  ChooseBackground();
}

void TroopFightManager::ReadSaved() {
  sg::Prefs& prefs = world().prefs();
  // The variant picks per-variant tables everywhere; a stored value past the last variant (the
  // unlimited SaveHighestVariant path) reads as the last one.
  highestVariant =
      prefs.GetIntClamped(keys::hostageVariantPref.name, keys::hostageVariantPref.def, 0, kVariants - 1);
  // Gives each variant a slot, so the loop below can index up to highestVariant, which was just
  // clamped to kVariants - 1. A longer list is left as it is.
  if (stocks.size() < static_cast<std::size_t>(kVariants)) stocks.resize(kVariants, 0);
  // A stock is troops the player deploys one by one, and a fight holds at most kTroopCap of
  // them; a larger saved stock (which would also overflow the total) reads as the cap.
  for (int v = 0; v <= highestVariant; ++v)
    stocks[static_cast<std::size_t>(v)] =
        prefs.GetIntClamped(keys::HostageCountKey(v), keys::hostageCountDefault, 0, kTroopCap);
  // Kept below the largest int, so the +1 of a won fight cannot overflow.
  fightsWon = keys::ReadCount(prefs, keys::fightBgNoPref);
}

void TroopFightManager::ShowStocks() {
  // Stops at the highest unlocked variant; the entries of locked ones keep the state they have in
  // the scene.
  for (int v = 0; v <= highestVariant; ++v) {
    if (stockTroops)
      if (sg::Transform* c = stockTroops->GetChild(v)) c->gameObject().SetActive(true);
    ShowStock(v);
    UpdateDeployButton(v);
  }
}

// Uses the designed backgrounds in order, one per fight won, then random ones. With 5 backgrounds,
// 0 to 4 wins pick that index, and from 5 wins on the index is drawn. At 4 wins no later designed
// fight follows, so the unlock panel is removed.
void TroopFightManager::ChooseBackground() {
  const int n = backgroundParent ? backgroundParent->childCount() : 0;
  background = fightsWon;
  // Both helpers skip an unset widget or an index outside the list, so short or empty tables leave
  // the scene's picture or text in place.
  auto show = [](const sg::Ref<sg::Image>& img, const std::vector<std::string>& sprites, int i) {
    if (img && i >= 0 && i < static_cast<int>(sprites.size())) img->SetSprite(sprites[static_cast<std::size_t>(i)]);
  };
  auto say = [](const sg::Ref<sg::Text>& text, const std::vector<std::string>& lines, int i) {
    if (text && i >= 0 && i < static_cast<int>(lines.size())) text->SetText(lines[static_cast<std::size_t>(i)]);
  };
  if (background < n) {
    // Every designed fight names its own opponent and rank, the last one too.
    show(rankImage, rankSprites, background);
    // The starting rank is the one shown as the goal of the fight before; the first fight has none
    // and keeps the scene's image.
    if (background > 0) show(startRankImage, rankSprites, background - 1);
    say(opponentNameText, opponentNames, background);
    // Only a troop variant still locked is announced as the next unlock.
    if (background < n - 1 && highestVariant < kVariants - 1) {
      if (showcaseTroops)
        if (sg::Transform* c = showcaseTroops->GetChild(background)) c->gameObject().SetActive(true);
      say(troopUnlockText, troopNames, background);
    } else if (troopUnlockPanel) {
      world().Destroy(troopUnlockPanel.get());
    }
  } else {
    isRandomBackground = true;
    // Written back to background because the enemy base also uses it to choose its model and its
    // rubble.
    background = world().random().Range(0, n);
    if (troopUnlockPanel) world().Destroy(troopUnlockPanel.get());
    // With no sprites this is -1, which the helper rejects.
    const int lastRank = static_cast<int>(rankSprites.size()) - 1;
    show(rankImage, rankSprites, lastRank);
    show(startRankImage, rankSprites, lastRank);
    say(opponentNameText, opponentNames, static_cast<int>(opponentNames.size()) - 1);
  }
  if (fightsWon == 0 && tutorialPanel) tutorialPanel->SetActive(true);
}

void TroopFightManager::Start() {
  if (backgroundParent)
    if (sg::Transform* c = backgroundParent->GetChild(background)) c->gameObject().SetActive(true);
  // The flag is kept by the world rather than by this object, so a decided earlier fight could
  // otherwise still show through.
  Troop::Flags(world()).isDecided = false;
  // The index counts from 0, so background 4 reads "BATTLE 5".
  if (battleText) battleText->SetText("BATTLE " + std::to_string(background + 1));
}

void TroopFightManager::Update() { UpdatePowerBar(); }

// Power bar -------------------------------------------------------------------------------------

void TroopFightManager::UpdatePowerBar() {
  if (!powerBar || enemyPower == 0) return;
  // Half a bar means equal powers. A player power of 150 against 100 gives 0.75, and twice the
  // enemy's power fills the bar.
  powerBar->SetFillAmount(playerPower / enemyPower * 0.5f);
}

// The weight is the empty part of the bar, so the fuller it is, the less each later base hit moves
// it: a fill of 0.75 gives 0.25. Without a bar it is 0.5. The argument is ignored, so both sides
// get the same weight.
void TroopFightManager::UpdateBaseHitPower(bool) {
  baseHitPower = 1 - (powerBar ? powerBar->fillAmount() : 0.5f);
}

// Stocks ----------------------------------------------------------------------------------------

int TroopFightManager::StockOf(int variant) const {
  // An unknown variant counts as empty, so the text shows 0 and the button stays off without
  // further checks.
  if (variant < 0 || variant >= static_cast<int>(stocks.size())) return 0;
  return stocks[static_cast<std::size_t>(variant)];
}

// Adds up the unlocked variants only. The player's base total and the size of the enemy force both
// rest on this sum.
int TroopFightManager::TotalStock() const {
  int total = 0;
  for (int v = 0; v <= highestVariant; ++v) total += StockOf(v);
  return total;
}

float TroopFightManager::EnemyTroopCount() const {
  const int total = TotalStock();
  // Multiplies as integers before dividing, which keeps the fraction: a share of 150 percent would
  // turn 15 troops into 22.5. The result is then limited to what the player's total leaves of
  // kTroopCap.
  float x = static_cast<float>(total * kEnemySharePercent) / 100.0f;
  if (x > static_cast<float>(kTroopCap - total)) x = static_cast<float>(kTroopCap - total);
  return x;
}

// Returns what is left after taking one troop, or -1 if there was none or the variant is unknown.
// Callers must therefore treat 0 as a successful take. The stock itself never drops below 0 here,
// and nothing is saved.
int TroopFightManager::TakeFromStock(int variant) {
  if (variant < 0 || variant >= static_cast<int>(stocks.size())) return -1;
  int& stock = stocks[static_cast<std::size_t>(variant)];
  const int c = stock - 1;
  if (c < 0) {
    stock = 0;
    ShowStock(variant);
    if (sg::Button* b = At(deployButtons, variant)) b->interactable = false;
  } else {
    stock = c;
    ShowStock(variant);
    UpdateDeployButton(variant);
  }
  return c;
}

void TroopFightManager::UpdateDeployButton(int variant) {
  // Reads the current stock, so it has to be called after the stock has been written.
  if (sg::Button* b = At(deployButtons, variant)) b->interactable = StockOf(variant) > 0;
}

void TroopFightManager::ShowStock(int variant) {
  if (sg::Text* t = At(stockTexts, variant)) t->SetText(CountText(StockOf(variant)));
}

// Troops ----------------------------------------------------------------------------------------

Troop* TroopFightManager::TakeFallen() {
  // Entries whose object is gone (a scene unloading) are dropped; troops still lying on the
  // field wait until they are off it.
  std::erase_if(fallenTroops, [](const sg::Ref<Troop>& t) { return !t || t->gameObject().destroyPending(); });
  // The purge above leaves no null entries, so the pointer can be used directly. The search runs
  // from the front, and the chosen troop leaves the list so that it cannot be handed out twice.
  // Returning at once matters, since erase invalidates the iterator.
  for (auto it = fallenTroops.begin(); it != fallenTroops.end(); ++it) {
    Troop* t = it->get();
    if (!t->IsRemoved()) continue;
    fallenTroops.erase(it);
    return t;
  }
  return nullptr;
}

// A reused troop is the same object, so references from its former life still resolve. Without
// this, a troop could keep fighting one that has changed sides, or a base could count it as an
// attacker before it arrives.
void TroopFightManager::Forget(Troop& t) {
  for (Troop* other : world().FindObjectsOfType<Troop>(true))
    if (other->foe.get() == &t) other->foe.reset();
  for (TroopBase* base : world().FindObjectsOfType<TroopBase>(true))
    std::erase_if(base->attackers, [&t](const sg::Ref<Troop>& e) { return e.get() == &t; });
}

// Returns the troop sent, or null when no fallen troop is free and none can be created from the
// template.
Troop* TroopFightManager::SendTroop(sg::Vector3 pos, bool enemy, TroopBase* target, TroopBase* sender, int variant) {
  Troop* t = TakeFallen();
  if (t) {
    Forget(*t);
  } else {
    if (!troopTemplate) return nullptr;
    sg::GameObject* go = world().Instantiate(troopTemplate->gameObject(), pos, sg::Quaternion::identity(), &transform());
    t = go ? go->GetComponent<Troop>() : nullptr;
    if (!t) return nullptr;
  }
  // Done for new and reused troops alike, before the troop is sent out.
  t->troopFight = this;
  // Entry 0 dresses the player's troops and entry 1 the enemy's; a missing entry becomes null.
  std::shared_ptr<sg::Material> material =
      sideMaterials.size() > (enemy ? 1u : 0u) ? sideMaterials[enemy ? 1 : 0] : nullptr;
  // The two sides differ in what they receive: an enemy troop gets the sending base but no
  // variant, a player troop the variant but not the base.
  if (enemy) t->SendOut(pos, true, target, material, sender);
  else t->SendOutForPlayer(pos, false, target, material, variant);
  // Uses the troop's own position after sending out, as it need not stand exactly at pos.
  PlaySpawnEffect(t->transform().position());
  return t;
}

// Effects ---------------------------------------------------------------------------------------

void TroopFightManager::PlayNext(std::vector<sg::Ref<sg::GameObject>>& pool, int& next, sg::Vector3 pos) {
  if (pool.empty()) return;
  // The pool may have become shorter since the last call, so the index is checked before use.
  if (next >= static_cast<int>(pool.size())) next = 0;
  if (sg::GameObject* effect = pool[static_cast<std::size_t>(next)].get()) {
    // Switching the object off and on restarts an effect that is still active. In a pool of 3 the
    // fourth call reuses the first entry, even if it has not finished.
    effect->SetActive(false);
    effect->transform().SetPosition(pos);
    effect->SetActive(true);
  }
  next = (next + 1) % static_cast<int>(pool.size());
}

// Each pool has its own index, so frequent hit effects do not advance the blast or spawn effects.
void TroopFightManager::PlayBlastEffect(sg::Vector3 pos) { PlayNext(blastEffects, nextBlast_, pos); }
void TroopFightManager::PlayHitEffect(sg::Vector3 pos) { PlayNext(hitEffects, nextHitEffect_, pos); }
void TroopFightManager::PlaySpawnEffect(sg::Vector3 pos) { PlayNext(spawnEffects, nextSpawnEffect_, pos); }

// Saved progress --------------------------------------------------------------------------------

void TroopFightManager::SaveFightWon() {
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the fights won, the variant and the stocks, together
  fightsWon += 1;
  prefs.SetInt(keys::fightBgNoPref.name, fightsWon);
  // Needed below to tell the variants whose stock is in memory from a newly unlocked one, whose
  // stock ReadSaved did not load.
  const int before = highestVariant;
  highestVariant = std::min(highestVariant + 1, kVariants - 1);
  prefs.SetInt(keys::hostageVariantPref.name, highestVariant);
  // What is left of each stock stays (a new variant brings its stored or default stock), and
  // the freed hostages join the stocks of their variants.
  std::vector<int> freed(kVariants, 0);
  if (HostageScene* h = hostages.get()) {
    // The calling count may exceed the list, so the smaller number bounds the loop.
    const int n = std::min(h->CallingCount(), static_cast<int>(h->hostages.size()));
    for (int i = 0; i < n; ++i)
      if (Hostage* t = h->hostages[static_cast<std::size_t>(i)].get(); t && t->Variant() >= 0 && t->Variant() < kVariants)
        ++freed[static_cast<std::size_t>(t->Variant())];
  }
  for (int v = 0; v <= highestVariant; ++v) {
    const int left = v <= before ? StockOf(v)
                                 : prefs.GetIntClamped(keys::HostageCountKey(v), keys::hostageCountDefault, 0, kTroopCap);
    const long grown = static_cast<long>(left) + static_cast<long>(freed[static_cast<std::size_t>(v)]) * troopsPerHostage;
    // maxStock limits growth but never takes troops away. With 4 left, 2 freed and 3 troops per
    // hostage the sum is 10, and a maxStock of 8 saves 8; with 12 left it stays 12. Only the saved
    // values change, and the next ReadSaved brings them into the stocks.
    prefs.SetInt(keys::HostageCountKey(v), static_cast<int>(std::min<long>(grown, std::max(left, maxStock))));
  }
}

void TroopFightManager::SaveStock(int variant) {
  if (variant < 0 || variant >= static_cast<int>(stocks.size())) return;
  // Writes the stock as it is in memory, including troops already deployed from it.
  world().prefs().SetInt(keys::HostageCountKey(variant), StockOf(variant));
}

void TroopFightManager::SaveHighestVariant() {
  highestVariant += 1;
  world().prefs().SetInt(keys::hostageVariantPref.name, highestVariant);
}

// Clears the saved value only; the stock in memory and its text keep their number.
void TroopFightManager::ResetStock(int variant) { world().prefs().SetInt(keys::HostageCountKey(variant), 0); }

void TroopFightManager::Explode(sg::Vector3) {
  // Marks the fight as over, which makes both bases ignore further arrivals, falls and hits. The
  // position is not used.
  if (!isOver) isOver = true;
}

// An assigned interface wins over the global one. The result may be null, which the end sequences
// check before they report the outcome.
LevelInterface* TroopFightManager::Interface() const {
  if (interface) return interface.get();
  return LevelInterface::Instance.get();
}

SG_REGISTER_COMPONENT(TroopFightManager)

}  // namespace game
