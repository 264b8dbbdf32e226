/*
 * Checks how the fight manager turns saved progress into stocks, enemy numbers, a background and
 * labels, and what it writes back to the prefs. Each test loads a fight into a TestWorld through
 * LoadFight, whose settings stand for the saved progress, then calls the manager directly and
 * compares its fields with scene objects or prefs. A variantPref or stocks entry that is left out
 * reads as not saved, which gives the defaults of a fresh player. Taking troops changes memory
 * only, so a test that looks at stored stocks has to call a save method first.
 */
#include "fight/troop_fight_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "fight_fixture.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Find returns null for an object that is not in the scene, and this helper dereferences the
// result, so use it only for paths that must exist. Removed objects are compared with nullptr
// instead.
std::string TextAt(TestWorld& w, const std::string& path) { return w.Find(path)->GetComponent<sg::Text>()->text; }
// Find also returns inactive objects, so false here means present but switched off. That differs
// from the removed unlock panel, for which Find gives null.
bool Active(TestWorld& w, const std::string& path) { return w.Find(path)->activeSelf(); }

TEST(TroopFightManager, StocksAndTheEnemyCountFollowTheSavedProgress) {
  struct Case {
    const char* what;
    // An empty optional means no variant was ever saved, which is not the same as a saved 0: the
    // first unlocks variants 0 and 1, the second only variant 0.
    std::optional<int> variantPref;
    std::vector<std::optional<int>> stocks;
    int total;
    // Kept as a float because the manager does not round: 60 % of 4 troops is 2.4, and only the
    // enemy base cuts that down to 2.
    float enemies;
  };
  // The enemy count is 60 % of the player's total, limited to what is left of 40. A total of 10
  // gives 6, below the room of 30. A total of 30 gives 18, but only 10 fit. In the last row the
  // two stocks of 9 belong to locked variants, so the total is 4.
  const Case cases[] = {
      {"a fresh player: variants 0 and 1 with 5 each", std::nullopt, {}, 10, 6},
      {"30 troops: 60 % would be 18, capped at 40 - 30", 2, {10, 10, 10}, 30, 10},
      {"no troops at all", 1, {0, 0}, 0, 0},
      {"only the unlocked variants count", 0, {4, 9, 9}, 4, 2.4f},
  };
  for (const Case& c : cases) {
    TestWorld w;
    LoadFight(w, {.variantPref = c.variantPref, .stocks = c.stocks});
    TroopFightManager& m = Manager(w);
    EXPECT_EQ(m.TotalStock(), c.total) << c.what;
    EXPECT_FLOAT_EQ(m.EnemyTroopCount(), c.enemies) << c.what;
    // The cast truncates as the base does, so the 2.4 of the last case becomes 2 whole troops,
    // both waiting and in the total.
    EXPECT_EQ(EnemyBase(w).troopCount, static_cast<int>(c.enemies)) << c.what;
    EXPECT_EQ(EnemyBase(w).totalSpawned, static_cast<int>(c.enemies)) << c.what;
    EXPECT_EQ(PlayerBase(w).totalSpawned, c.total) << c.what;
    for (int v = 0; v < 3; ++v) {
      // Variants unlock in order, so everything up to highestVariant has a visible button and
      // everything above it is hidden. The count label is read only for visible ones.
      const bool unlocked = v <= m.highestVariant;
      EXPECT_EQ(Active(w, "/Fight/Deploy/V" + std::to_string(v)), unlocked) << c.what << ", variant " << v;
      if (unlocked) {
        EXPECT_EQ(TextAt(w, "/Fight/Deploy/V" + std::to_string(v) + "/Count"), std::to_string(m.StockOf(v)));
      }
    }
  }
}

TEST(TroopFightManager, AFreshPlayerHasTwoVariantsOfFive) {
  TestWorld w;
  LoadFight(w, {});
  TroopFightManager& m = Manager(w);
  EXPECT_EQ(m.highestVariant, 1);
  EXPECT_EQ(m.StockOf(0), 5);
  EXPECT_EQ(m.StockOf(1), 5);
  EXPECT_EQ(m.StockOf(2), 0) << "variant 2 is not unlocked yet";
  EXPECT_TRUE(Active(w, "/Fight/Tutorial")) << "the first fight shows the deploy hint";
}

TEST(TroopFightManager, TakingTroopsEmptiesTheStockAndThenLocksTheButton) {
  TestWorld w;
  // Only variant 0 has a stored stock. A single troop reaches the empty state with one call.
  LoadFight(w, {.stocks = {1}});
  TroopFightManager& m = Manager(w);
  sg::Button& button = *w.Find("/Fight/Deploy/V0/Button")->GetComponent<sg::Button>();
  EXPECT_TRUE(button.interactable);
  // Taking the last troop returns 0, while a call on an empty stock returns -1 and changes
  // nothing. Callers must therefore test for a negative result, not for zero.
  EXPECT_EQ(m.TakeFromStock(0), 0);
  EXPECT_EQ(TextAt(w, "/Fight/Deploy/V0/Count"), "0");
  EXPECT_FALSE(button.interactable) << "a button of an empty stock is not pressable";
  EXPECT_EQ(m.TakeFromStock(0), -1);
  EXPECT_EQ(m.StockOf(0), 0) << "the stock never goes below 0";
  EXPECT_FALSE(button.interactable);
  // The fallback of -9 can be no real stock, so a missing key would show up as a failure rather
  // than pass for a stored value.
  EXPECT_EQ(w->prefs().GetInt(keys::HostageCountKey(0), -9), 1) << "deploying changes the stock in memory only";
  m.SaveStock(0);
  EXPECT_EQ(w->prefs().GetInt(keys::HostageCountKey(0), -9), 0);
}

// A won fight unlocks the next variant and keeps what is left of every stock (the new variant
// brings its default); without hostages freed nothing is added.
TEST(TroopFightManager, SaveFightWonUnlocksTheNextVariantAndKeepsWhatIsLeft) {
  TestWorld w;
  LoadFight(w, {});
  TroopFightManager& m = Manager(w);
  // Four of the five default troops of variant 0 are used up, so 1 must be saved for it, while the
  // untouched variant 1 keeps 5.
  for (int i = 0; i < 4; ++i) m.TakeFromStock(0);
  m.SaveFightWon();
  sg::Prefs& p = w->prefs();
  EXPECT_EQ(p.GetInt(keys::fightBgNoPref.name, -1), 1);
  EXPECT_EQ(p.GetInt(keys::hostageVariantPref.name, -1), 2);
  EXPECT_EQ(p.GetInt(keys::HostageCountKey(0), -1), 1);
  EXPECT_EQ(p.GetInt(keys::HostageCountKey(1), -1), 5);
  EXPECT_EQ(p.GetInt(keys::HostageCountKey(2), -1), 5) << "the new variant brings its default";

  // The next fight reads that progress.
  TestWorld next;
  // The third stock is left unset on purpose: variants 0 and 1 are empty, so the total of 5 can
  // come only from the default of variant 2.
  LoadFight(next, {.variantPref = 2, .stocks = {0, 0}, .fightsWon = 1});
  EXPECT_EQ(Manager(next).TotalStock(), 5);
  EXPECT_EQ(Manager(next).background, 1);

  // At the last variant the unlock stays there.
  Manager(next).SaveFightWon();
  EXPECT_EQ(next->prefs().GetInt(keys::hostageVariantPref.name, -1), 2);
}

TEST(TroopFightManager, OtherSavedControls) {
  TestWorld w;
  LoadFight(w, {.variantPref = 2});
  TroopFightManager& m = Manager(w);
  // Stores one more than the current highest variant, here 2 + 1 = 3. SaveFightWon differs: it
  // stops at the last variant.
  m.SaveHighestVariant();
  EXPECT_EQ(w->prefs().GetInt(keys::hostageVariantPref.name, -1), 3) << "this path has no upper limit";
  m.ResetStock(2);
  EXPECT_EQ(w->prefs().GetInt(keys::HostageCountKey(2), -1), 0);

  TestWorld later;
  // Loads the out-of-range 3 that SaveHighestVariant can leave behind. The limit is applied on
  // reading, so stored values above 2 are harmless to the manager's highestVariant.
  LoadFight(later, {.variantPref = 3});
  EXPECT_EQ(Manager(later).highestVariant, 2) << "a stored variant past the last reads as the last";
}

TEST(TroopFightManager, TheFirstBattleShowsItsOpponentAndTheNumberOne) {
  TestWorld w;
  // With three designed backgrounds the indexes run from 0 to 2. The number of fights won picks
  // the index, and the battle label shows that index plus one.
  LoadFight(w, {.backgrounds = 3});
  TroopFightManager& m = Manager(w);
  EXPECT_EQ(m.background, 0);
  EXPECT_FALSE(m.isRandomBackground);
  EXPECT_TRUE(Active(w, "/Fight/Bgs/Bg0"));
  EXPECT_FALSE(Active(w, "/Fight/Bgs/Bg1"));
  EXPECT_TRUE(Active(w, "/EnemyBase/Models/M0")) << "the enemy base of that background";
  EXPECT_EQ(TextAt(w, "/Fight/Battle"), "BATTLE 1");
  EXPECT_EQ(TextAt(w, "/Fight/Opp"), "Opp0");
  EXPECT_EQ(TextAt(w, "/Fight/Unlock/Name"), "Unlock0");
  EXPECT_EQ(w.Find("/Fight/Rank")->GetComponent<sg::Image>()->sprite, "rank0");
  EXPECT_EQ(w.Find("/Fight/StartRank")->GetComponent<sg::Image>()->sprite, "") << "no earlier rank yet";
  EXPECT_TRUE(Active(w, "/Fight/Unlock/Showcase/S0"));
}

TEST(TroopFightManager, LaterBattlesShowTheirRanksUntilTheLastDesignedOne) {
  {
    TestWorld w;
    LoadFight(w, {.fightsWon = 1, .backgrounds = 3});
    EXPECT_EQ(TextAt(w, "/Fight/Battle"), "BATTLE 2");
    EXPECT_EQ(w.Find("/Fight/Rank")->GetComponent<sg::Image>()->sprite, "rank1");
    // The start rank is the one reached before this battle, so its index trails the rank by one.
    EXPECT_EQ(w.Find("/Fight/StartRank")->GetComponent<sg::Image>()->sprite, "rank0");
    EXPECT_FALSE(Active(w, "/Fight/Tutorial")) << "the hint is for the first fight";
  }
  {
    TestWorld w;
    // Two fights won select index 2, the last of three. It is still a designed battle, but no
    // further unlock can be announced, so the panel is removed and not just hidden.
    LoadFight(w, {.fightsWon = 2, .backgrounds = 3});
    EXPECT_TRUE(Active(w, "/Fight/Bgs/Bg2"));
    EXPECT_EQ(TextAt(w, "/Fight/Opp"), "Opp2") << "the last designed battle names its own opponent";
    EXPECT_EQ(w.Find("/Fight/Rank")->GetComponent<sg::Image>()->sprite, "rank2");
    EXPECT_EQ(w.Find("/Fight/Unlock"), nullptr) << "nothing is left to unlock";
  }
  {
    // With every variant unlocked no battle announces a next unlock.
    TestWorld w;
    // One fight won is not the last designed battle, so here the panel can only be missing because
    // variant 2 is already unlocked.
    LoadFight(w, {.variantPref = 2, .fightsWon = 1, .backgrounds = 3});
    EXPECT_EQ(TextAt(w, "/Fight/Opp"), "Opp1");
    EXPECT_EQ(w.Find("/Fight/Unlock"), nullptr);
  }
}

TEST(TroopFightManager, AfterEveryDesignedBattleTheBackgroundIsRandom) {
  TestWorld w;
  // Three fights won is one past the last index of 2, which is where the random choice starts.
  LoadFight(w, {.fightsWon = 3, .backgrounds = 3});
  TroopFightManager& m = Manager(w);
  EXPECT_TRUE(m.isRandomBackground);
  // The pick differs between runs, so only its range is checked, and then that the scene shows the
  // very background the manager reports.
  EXPECT_GE(m.background, 0);
  EXPECT_LT(m.background, 3);
  EXPECT_TRUE(Active(w, "/Fight/Bgs/Bg" + std::to_string(m.background)));
  EXPECT_EQ(w.Find("/Fight/Unlock"), nullptr) << "the unlock panel is removed";
  // Ranks and opponent do not follow the random background: they stay at the last designed entry,
  // and the start rank has caught up with the rank.
  EXPECT_EQ(w.Find("/Fight/Rank")->GetComponent<sg::Image>()->sprite, "rank2");
  EXPECT_EQ(w.Find("/Fight/StartRank")->GetComponent<sg::Image>()->sprite, "rank2");
  EXPECT_EQ(TextAt(w, "/Fight/Opp"), "Opp2");
}

TEST(TroopFightManager, PowerBarAndBaseHitPower) {
  TestWorld w;
  LoadFight(w, {});
  TroopFightManager& m = Manager(w);
  sg::Image& fill = *w.Find("/Fight/Filler")->GetComponent<sg::Image>();
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.5f) << "10 of a scale of 10 is the middle";
  // The bar is redrawn during a frame, so the new power shows only after one has run. The middle
  // is 10, so the full bar is 20 and 14 / 20 = 0.7.
  m.playerPower = 14;
  w.Frames(1);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.7f);
  // For true the hit power is the unfilled part of the bar, 1 - 0.7 = 0.3, so it has to be read
  // after the bar was updated.
  m.UpdateBaseHitPower(true);
  EXPECT_FLOAT_EQ(m.baseHitPower, 0.3f) << "what is left of the bar";
}

TEST(TroopFightManager, EffectsAreUsedInTurn) {
  TestWorld w;
  LoadFight(w, {});
  TroopFightManager& m = Manager(w);
  // The third hit goes back to H0, so an effect still in use is taken over once the turn comes
  // round.
  const char* hits[] = {"/Fight/Fx/H0", "/Fight/Fx/H1", "/Fight/Fx/H0"};
  for (int i = 0; i < 3; ++i) {
    // The x value changes with every round, so the reused H0 must really have been moved, from 0
    // to 2, to pass.
    m.PlayHitEffect({static_cast<float>(i), 1, 2});
    sg::GameObject* effect = w.Find(hits[i]);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().position(), sg::Vector3(static_cast<float>(i), 1, 2));
  }
  m.PlayBlastEffect({5, 0, 5});
  EXPECT_TRUE(Active(w, "/Fight/Fx/E0"));
  // Explode also ends the fight for the manager, which the hit and blast effects above are not
  // expected to do.
  m.Explode({0, 0, 0});
  EXPECT_TRUE(m.isOver);
}

}  // namespace
}  // namespace game::test
