// The level map panel: the map level saved as "maplevelPref", the bosses shown, rank names and
// medals, and the panel's own animation driving it on a win.
#include "boss/level_map_panel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace game::test {
namespace {

using Json = nlohmann::json;

// The requested component sits at index 1, after the RectTransform, and Load relies on that order
// when it disables the cross widget's Image.
Json Widget(const std::string& name, const std::string& type) {
  return {{"name", name}, {"components", {{{"type", "RectTransform"}}, {{"type", type}}}}};
}

// The children start switched off, so a medal that Lit reports as on was switched on by the panel.
Json Medals(const std::string& name, int n) {
  Json kids = Json::array();
  for (int i = 0; i < n; ++i) kids.push_back({{"name", "M" + std::to_string(i)}, {"active", false}});
  return {{"name", name}, {"children", kids}};
}

class MapTest : public ::testing::Test {
 protected:
  // A mapLevel of -1 leaves the pref unsaved, so the panel falls back on its own default. A given
  // level is stored before the scene loads because the panel reads it, and may already raise it,
  // by the end of the first frame.
  void Load(int mapLevel = -1, bool looping = false, int loop = 0) {
    if (mapLevel >= 0) w->prefs().SetInt("maplevelPref", mapLevel);
    Json map = {{"type", "LevelMapPanel"},
                {"bossSprites", {"gem", "heart", "star"}},
                {"bossNames", {"KONG", "LIZARD", "APE"}},
                {"rankNames", {"ROOKIE", "PILOT", "ACE", "CAPTAIN"}},
                {"currentBossImage", "Cur"},
                {"currentBossIdleImage", "CurIdle"},
                {"nextBossImage", "Next"},
                {"nextBossIdleImage", "NextIdle"},
                {"currentBossName", "CurName"},
                {"nextBossName", "NextName"},
                {"mapLevelText", "Level"},
                {"rankText", "Rank"},
                {"previousRankText", "PrevRank"},
                {"lockedMedals", "Off"},
                {"unlockedMedals", "On"},
                {"nextLockedMedals", "NextOn"},
                {"earnedMedals", "Earned"},
                {"cross", "Cross"},
                {"eliminatedLabel", "Eliminated"},
                {"effects", {"Fx0"}},
                {"isLooping", looping},
                {"loopBoss", loop}};
    Json cross = Widget("Cross", "Image");
    cross["components"][1]["enabled"] = false;
    // These names must match the strings in the map component above, which link to them. Fx0
    // starts inactive so that PlayEffects has something to switch on.
    Json kids = {Widget("Cur", "Image"),      Widget("CurIdle", "Image"), Widget("Next", "Image"),
                 Widget("NextIdle", "Image"), Widget("CurName", "Text"),  Widget("NextName", "Text"),
                 Widget("Level", "Text"),     Widget("Rank", "Text"),     Widget("PrevRank", "Text"),
                 Medals("Off", 5),            Medals("On", 5),            Medals("NextOn", 5),
                 Medals("Earned", 5),         cross,                      {{"name", "Eliminated"}},
                 {{"name", "Fx0"}, {"active", false}}};
    Json panel = {{"name", "Map"}, {"components", {{{"type", "Canvas"}}, map}}, {"children", kids}};
    Json scene = {{"name", "MapTest"}, {"objects", {panel}}};
    auto r = w.Load(scene.dump());
    ASSERT_TRUE(r) << r.error();
    w.Frames(1);
    m = w.Find("Map")->GetComponent<LevelMapPanel>();
  }
  std::string Text(const std::string& n) { return w.Find("Map/" + n)->GetComponent<sg::Text>()->text; }
  std::string Sprite(const std::string& n) { return w.Find("Map/" + n)->GetComponent<sg::Image>()->sprite; }
  std::vector<bool> Lit(const std::string& parent) {
    std::vector<bool> out;
    sg::Transform& t = w.Find("Map/" + parent)->transform();
    for (int i = 0; i < t.childCount(); ++i) out.push_back(t.GetChild(i)->gameObject().activeSelf());
    return out;
  }

  sg::test::TestWorld w;
  LevelMapPanel* m = nullptr;
};

TEST_F(MapTest, AFreshPlayerIsAtMapLevelOne) {
  Load();
  EXPECT_EQ(m->MapLevel(), 1);
  // Map levels count from 1 but the rank list from 0, so level 1 takes entry 0, ROOKIE.
  m->SetText(0);
  EXPECT_EQ(Text("Level"), "1");
  EXPECT_EQ(Text("Rank"), "ROOKIE");
  EXPECT_EQ(Text("CurName"), "KONG");
  EXPECT_EQ(Text("NextName"), "LIZARD");
}

TEST_F(MapTest, MedalsAtMapLevelOneShowNoRankBefore) {
  Load();
  // Seeding the text proves that SetMedals clears it; an untouched widget could be empty anyway.
  w.Find("Map/PrevRank")->GetComponent<sg::Text>()->SetText("stale");
  m->SetMedals();
  EXPECT_EQ(Text("PrevRank"), "");
  EXPECT_EQ(Lit("Earned"), (std::vector<bool>{false, false, false, false, false}));
}

// Level 3 holds rank entry 2 (ACE), so the one before is entry 1, PILOT, and the 3 - 1 = 2 levels
// passed light M0 and M1. SetImages then leaves one medal lit per row: M2 in Off and On, and the
// following M3 in NextOn.
TEST_F(MapTest, MedalsAtMapLevelThreeShowTheRankBeforeAndTheEarnedOnes) {
  Load(3);
  m->SetMedals();
  EXPECT_EQ(Text("PrevRank"), "PILOT");
  EXPECT_EQ(Lit("Earned"), (std::vector<bool>{true, true, false, false, false}));
  m->SetImages(1);
  EXPECT_EQ(Lit("Off"), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(Lit("On"), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(Lit("NextOn"), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(MapTest, TheNextBossIsTheFollowingOneTheLoopsOneOrTheFirstAfterTheLast) {
  Load();
  struct Case {
    bool looping;
    int loop, boss;
    std::string sprite, name;
  };
  // With three bosses, boss 0 leads to entry 0 + 1 = 1, heart. With looping on, loopBoss 2
  // overrides that and gives star. Boss 2 would lead to 3, past the end, so it wraps to entry 0,
  // gem.
  for (const Case& c : {Case{false, 0, 0, "heart", "LIZARD"}, Case{true, 2, 0, "star", "APE"},
                        Case{false, 0, 2, "gem", "KONG"}}) {
    SCOPED_TRACE(c.boss);
    m->isLooping = c.looping;
    m->loopBoss = c.loop;
    m->SetImages(c.boss);
    m->SetText(c.boss);
    EXPECT_EQ(Sprite("Next"), c.sprite);
    EXPECT_EQ(Sprite("NextIdle"), c.sprite);
    EXPECT_EQ(Text("NextName"), c.name);
  }
}

// The panel wakes with the win card: the saved level goes up at once (a quick NEXT keeps it);
// the animation's ChangeLevel then shows the new level with its rank, and saves nothing more.
TEST_F(MapTest, TheWinSavesTheMapLevelAndChangeLevelShowsItWithItsRank) {
  Load(1);
  // The first frame has already stored 1 + 1 = 2 while the panel itself still holds 1, so the old
  // rank stays on show until ChangeLevel.
  EXPECT_EQ(w->prefs().GetInt("maplevelPref", 1), 2);
  EXPECT_EQ(m->MapLevel(), 1);
  m->SetText(0);
  EXPECT_EQ(Text("Rank"), "ROOKIE");
  m->ChangeLevel();
  EXPECT_EQ(m->MapLevel(), 2);
  EXPECT_EQ(Text("Level"), "2");
  EXPECT_EQ(Text("Rank"), "PILOT");
  // A repeated call must not count up again: the pref and the text both stay at 2.
  m->ChangeLevel();
  EXPECT_EQ(w->prefs().GetInt("maplevelPref", 1), 2);
  EXPECT_EQ(Text("Level"), "2");
}

TEST_F(MapTest, AKilledBossIsStruckThroughAndASkippedOneLosesItsLabel) {
  Load();
  // Boss 1 is also drawn here without a separate SetImages call: its own sprite is heart and the
  // next one is star.
  m->ActivateUpgrade(1, true);
  EXPECT_TRUE(w.Find("Map/Cross")->GetComponent<sg::Image>()->enabled());
  EXPECT_TRUE(w.Find("Map/Eliminated")->activeSelf());
  EXPECT_EQ(Sprite("Cur"), "heart");
  EXPECT_EQ(Sprite("NextIdle"), "star");
  // With false the label is switched off again, which shows that the second argument decides it on
  // each call.
  m->ActivateUpgrade(0, false);
  EXPECT_FALSE(w.Find("Map/Eliminated")->activeSelf());
  m->PlayEffects(0);
  EXPECT_TRUE(w.Find("Map/Fx0")->activeSelf());
}

}  // namespace
}  // namespace game::test
