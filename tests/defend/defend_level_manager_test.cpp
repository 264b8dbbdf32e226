// The defend level manager: its setting by the saved counter, the spawn batches, the gate's
// bar, kills and the outcome.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "defend/defend_fixture.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"

namespace game::test {
namespace {

// Compares channel by channel with a small tolerance, since colours that were parsed or blended as
// floats need not match bit for bit.
bool SameColor(sg::Color a, sg::Color b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
         std::abs(a.a - b.a) < 1e-4f;
}

using DefendLevelManagerTest = DefendFixture;

// Health goes 100, 70, 40, 10, and the danger colours appear somewhere between 70 and 40 percent.
// The fourth punch exceeds the 10 left, so the gate falls, but the health is not reduced and the
// bar keeps its last value.
TEST_F(DefendLevelManagerTest, PunchesOfThirtyOnAGateOfHundredShowTheBarThenTheFallLeavesIt) {
  Load();
  DefendLevelManager& m = Manager();
  sg::Image* fill = Find("/Bar/Fill")->GetComponent<sg::Image>();
  sg::Image* back = Find("/Bar/Back")->GetComponent<sg::Image>();
  Play();
  struct Step {
    float fill;
    bool danger;
  };
  for (Step s : {Step{0.7f, false}, Step{0.4f, true}, Step{0.1f, true}}) {
    m.DamageGate(30);
    // The bar gets 0.6 seconds to settle on its new value before it is compared.
    Seconds(0.6f);
    EXPECT_NEAR(fill->fillAmount(), s.fill, 1e-4f);
    EXPECT_EQ(m.InDanger(), s.danger);
    EXPECT_EQ(SameColor(fill->color, m.dangerColor), s.danger);
    EXPECT_EQ(SameColor(back->color, m.dangerBackgroundColor), s.danger);
    EXPECT_FALSE(m.isOver);
  }
  m.DamageGate(30);
  EXPECT_TRUE(m.isOver);
  EXPECT_FALSE(Session().canStart);
  EXPECT_FALSE(Find("/UI/Play")->activeSelf());
  EXPECT_FALSE(Find("/Gate")->activeSelf());
  // The pieces begin inactive and kinematic in the fixture, so both checks show that the fall
  // released them.
  for (const char* p : {"/GatePieces/P0", "/GatePieces/P1"}) {
    EXPECT_TRUE(Find(p)->activeSelf());
    EXPECT_FALSE(Find(p)->GetComponent<sg::Rigidbody>()->isKinematic);
  }
  // Together the two waits place the fail panel between 1.9 and 2.1 seconds after the fall.
  Seconds(1.9f);
  EXPECT_FALSE(Find("/UI/Fail")->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(Find("/UI/Fail")->activeSelf());
  EXPECT_NEAR(fill->fillAmount(), 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(m.HealthLeft(), 10);
  // Punches after the fall refresh the bar and change nothing else.
  m.DamageGate(30);
  EXPECT_FLOAT_EQ(m.HealthLeft(), 10);
}

// The batch loop compares its index with a new draw of 1 to 3 at each step. The first enemy always
// goes, the second needs a draw of at least 2 (2/3) and the third a draw of 3 (1/3). That gives
// 1/3 for one, 2/3 * 2/3 = 4/9 for two and 2/3 * 1/3 = 2/9 for three.
TEST_F(DefendLevelManagerTest, EachStepOfABatchDrawsAFreshCount) {
  DefendLevel level;
  // The expected batch is 17/9 enemies, so 700 batches use about 1322 and the pool of 1500 lasts
  // without revivals.
  level.pool = 1500;
  level.bareEnemies = true;
  Load(level);
  DefendLevelManager& m = Manager();
  // Far more than the 2100 that 700 batches of three could send, so the remaining count never cuts
  // a batch short.
  m.peopleToSend = 1 << 20;
  std::array<int, 5> sizes{};
  const int batches = 700;
  for (int b = 0; b < batches; ++b) {
    int before = m.peopleToSend;
    m.SendBatch();
    ASSERT_FALSE(m.isReviving);
    int n = before - m.peopleToSend;
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    ++sizes[static_cast<std::size_t>(n)];
  }
  // A single draw would give a third each.
  EXPECT_NEAR(sizes[1] / double(batches), 1.0 / 3, 0.05);
  // This and the next check tell the two schemes apart: a single draw would be off by 1/9, about
  // 0.11, which is outside the tolerance. The world's seed is fixed, so the result is repeatable.
  EXPECT_NEAR(sizes[2] / double(batches), 4.0 / 9, 0.05);
  EXPECT_NEAR(sizes[3] / double(batches), 2.0 / 9, 0.05);
}

TEST_F(DefendLevelManagerTest, APoolOfFiveStartsEachOnceThenRevivalsBringTheRestAndTheTwelfthKillWins) {
  DefendLevel level;
  level.pool = 5;
  level.enemyCounts = "[12, 12]";
  level.enemyVariants = "[0, 0]";
  level.gateHealths = "[100, 100]";
  Load(level, 0);
  DefendLevelManager& m = Manager();
  Play();
  // The limit of 1800 frames, 30 seconds, ends the wait if revival never begins, and the assertion
  // then reports it.
  for (int f = 0; f < 60 * 30 && !m.isReviving; ++f) Frames(1);
  ASSERT_TRUE(m.isReviving);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Enemy(i).StartedBefore()) << i;
    EXPECT_TRUE(Enemy(i).gameObject().activeSelf()) << i;
  }
  // Five of the twelve have been sent, which leaves seven to come back as revivals.
  EXPECT_EQ(m.peopleToSend, 7);
  int kills = 0;
  std::set<const GroundPerson*> destroyed;
  // The cap of 20 stops the loop should the win at twelve fail to arrive.
  while (!m.isOver && kills < 20) {
    for (int i = 0; i < 5; ++i) {
      sg::GameObject* go = Find("/Pool/Enemy" + std::to_string(i));
      // Once nobody is left to send, dead enemies are destroyed, so the object may be missing or
      // about to go and must be checked before its component is used.
      if (!go || go->destroyPending()) continue;
      GroundPerson* e = go->GetComponent<GroundPerson>();
      if (e->isDead || !go->activeSelf()) continue;
      e->KillByMissile(e->transform().position(), 1, 1, 1);
      ++kills;
      // Leaving at once keeps the count exact, as more enemies may still be standing when the
      // winning kill lands.
      if (m.isOver) break;
    }
    // Gives the dead time to be revived before the next round looks for targets.
    Seconds(2.1f);
  }
  EXPECT_EQ(kills, 12);
  EXPECT_EQ(m.peopleToSend, 0);
  EXPECT_EQ(m.killsToWin, 0);
  EXPECT_EQ(tw->prefs().GetInt("defendLevelNoPref", -1), 1);
  EXPECT_FALSE(Session().canStart);
  Seconds(1.1f);
  EXPECT_TRUE(Find("/UI/Win")->activeSelf());
  // With none left to send, the dead are gone instead of revived.
  Seconds(2.1f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Find("/Pool/Enemy" + std::to_string(i)), nullptr) << i;
}

// One kill would be enough to win here, so an unchanged killsToWin and a saved count still at 0
// show that the fallen gate blocks it.
TEST_F(DefendLevelManagerTest, AKillAfterTheGateFellDoesNotWin) {
  DefendLevel level;
  level.enemyCounts = "[1, 1]";
  Load(level, 0);
  DefendLevelManager& m = Manager();
  Play();
  m.DamageGate(1000);
  ASSERT_TRUE(m.isOver);
  m.CountKill();
  EXPECT_EQ(m.killsToWin, 1);
  EXPECT_EQ(tw->prefs().GetInt("defendLevelNoPref", -1), 0);
  // Three seconds outlast the fail panel's delay of about two, so by then a wrongly queued win
  // would have had time to show too.
  Seconds(3);
  EXPECT_TRUE(Find("/UI/Fail")->activeSelf());
  EXPECT_FALSE(Find("/UI/Win")->activeSelf());
}

TEST_F(DefendLevelManagerTest, TheFirstDefendLevelKeepsTheNormalPanelLaterOnesOfferTheAd) {
  struct Case {
    int stored;
    bool normal, rv;
  };
  for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{7, false, true}}) {
    // Each case needs its own world, because the panels are chosen from the saved count while the
    // level loads.
    DefendWorld f;
    f.Load({}, c.stored);
    EXPECT_EQ(f.Find("/Menus/Normal")->activeSelf(), c.normal) << c.stored;
    EXPECT_EQ(f.Find("/Menus/Rv")->activeSelf(), c.rv) << c.stored;
    // The manager waits, switched off, for the level start.
    EXPECT_FALSE(f.Manager().gameObject().activeSelf());
  }
}

// The saved counter is one-based: 2 selects the second gun, TWO, and 3 is past the end of the two
// names.
TEST_F(DefendLevelManagerTest, WithoutAGunShopTheSavedCounterNamesTheRewardGunUntilTheDesignedOnesAreUsedUp) {
  // The level designs two reward guns, "ONE" (sprite "gem") and "TWO" ("star").
  struct Case {
    int counter;  // "gunSHopNoPref"; 0 leaves it unsaved (the first gun)
    const char* name;
    const char* sprite;
  };
  for (Case c : {Case{0, "ONE", "gem"}, Case{2, "TWO", "star"}, Case{3, nullptr, nullptr}}) {
    DefendWorld f;
    if (c.counter) f.tw->prefs().SetInt("gunSHopNoPref", c.counter);
    f.Load({}, 1);
    // Find also reaches inactive objects, so a null result means that the unlock panel was removed
    // and not just hidden.
    sg::GameObject* unlock = f.Find("/Menus/Rv/Unlock");
    if (!c.name) {
      // No gun left to win: the level runs without a reward.
      EXPECT_EQ(unlock, nullptr) << c.counter;
      // The fallback is 0, so reading -1 proves that the value was really stored.
      EXPECT_EQ(f.tw->prefs().GetInt("gunShopindiPref", 0), -1);
      EXPECT_EQ(f.Find("/Banner")->GetComponent<sg::Text>()->text, "");
    } else {
      ASSERT_NE(unlock, nullptr) << c.counter;
      EXPECT_EQ(f.Find("/Banner")->GetComponent<sg::Text>()->text, c.name);
      EXPECT_EQ(f.Find("/Menus/Rv/Unlock/Name")->GetComponent<sg::Text>()->text, c.name);
      EXPECT_EQ(f.Find("/Menus/Rv/Unlock/Gun")->GetComponent<sg::Image>()->sprite, c.sprite);
      EXPECT_FALSE(f.Manager().isRandomGun);
    }
    EXPECT_FALSE(f.Manager().gameObject().activeSelf());
  }
}

TEST_F(DefendLevelManagerTest, EachDesignedLevelTakesItsOwnSettingThenTheyComeAtRandom) {
  {
    DefendWorld f;
    // One win selects entry 1 of every table: gate health 60, six enemies, Bg1 and SkyDusk. The
    // variant entry is the highest index allowed, so 1 permits variants 0 and 1.
    f.Load({}, 1);
    DefendLevelManager& m = f.Manager();
    EXPECT_FALSE(m.isRandomSetting);
    EXPECT_FLOAT_EQ(m.gateHealth, 60);
    EXPECT_EQ(m.killsToWin, 6);
    EXPECT_EQ(m.peopleToSend, 6);
    sg::Transform& backdrop = f.Find("/Backdrop")->transform();
    ASSERT_EQ(backdrop.childCount(), 1);
    EXPECT_EQ(backdrop.GetChild(0)->gameObject().name(), "Bg1");
    const sg::RenderSettings& rs = f.tw->Get<sg::RenderSettings>();
    ASSERT_TRUE(rs.skybox);
    EXPECT_EQ(rs.skybox->name, "SkyDusk");
    EXPECT_TRUE(SameColor(rs.fogColor, {1, 0.5f, 0.5f, 1}));
    std::set<int> variants;
    for (int i = 0; i < 200; ++i) variants.insert(m.DrawVariant());
    EXPECT_EQ(variants, (std::set<int>{0, 1}));
  }
  DefendWorld f;
  DefendLevel level;
  // Two wins still index these three-entry tables directly, giving 45 and 9, while the look is
  // drawn from the two designed settings. The variant entry of 1 no longer limits the draw, and
  // all three variants turn up.
  level.gateHealths = "[100, 60, 45]";
  level.enemyCounts = "[12, 6, 9]";
  level.enemyVariants = "[0, 1, 1]";
  f.Load(level, 2);  // past the two designed backgrounds
  DefendLevelManager& m = f.Manager();
  EXPECT_TRUE(m.isRandomSetting);
  EXPECT_EQ(m.defendLevelsWon, 2) << "the count of wins is kept apart from the setting";
  EXPECT_GE(m.LevelSetting(), 0);
  EXPECT_LE(m.LevelSetting(), 1);
  EXPECT_FLOAT_EQ(m.gateHealth, 45);
  EXPECT_EQ(m.killsToWin, 9);
  EXPECT_EQ(f.Find("/Backdrop")->transform().childCount(), 1);
  const sg::RenderSettings& rs = f.tw->Get<sg::RenderSettings>();
  ASSERT_TRUE(rs.skybox);
  EXPECT_TRUE(rs.skybox->name == "SkyDay" || rs.skybox->name == "SkyDusk") << rs.skybox->name;
  std::set<int> variants;
  for (int i = 0; i < 200; ++i) variants.insert(m.DrawVariant());
  EXPECT_EQ(variants, (std::set<int>{0, 1, 2}));
}

TEST_F(DefendLevelManagerTest, KillsAddUpAndBlastCombosShowTheirColourUntilAPauseOfThreeSeconds) {
  Load();
  DefendLevelManager& m = Manager();
  Play();
  m.AddKills(1);
  m.AddKills(2);
  EXPECT_EQ(Find("/Hud/Kills")->GetComponent<sg::Text>()->text, "3");
  EXPECT_EQ(Find("/Hud/KillsToo")->GetComponent<sg::Text>()->text, "3");
  sg::Text* combo = Find("/Hud/ComboParent/Combo")->GetComponent<sg::Text>();
  m.ShowBlastCombo(6, {0, 0, 10});
  EXPECT_EQ(combo->text, "x6");
  EXPECT_EQ(m.comboColor, 1);
  EXPECT_TRUE(SameColor(combo->color, m.comboColors[1]));
  // At 2.9 seconds the combo still stands and at 3.1 it is back to 0, so the next blast shows x1
  // in the first colour instead of carrying the 6 on.
  Seconds(2.9f);
  EXPECT_EQ(m.combo, 6);
  Seconds(0.2f);
  EXPECT_EQ(m.combo, 0);
  m.ShowBlastCombo(1, {0, 0, 10});
  EXPECT_EQ(combo->text, "x1");
  EXPECT_EQ(m.comboColor, 0);
}

}  // namespace
}  // namespace game::test
