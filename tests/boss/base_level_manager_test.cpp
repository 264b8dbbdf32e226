// The base level manager: which base a level shows (in order, then the loop saved as
// "bossRandomLevelNoPref"), the background, sky, throwables, boss and circling it sets up, and
// the scrolling it starts.
#include "boss/base_level_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boss/boss.h"
#include "common/test_world.h"
#include "plane/player_plane.h"
#include "plane/scroller.h"
#include "platform/animator.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game::test {
namespace {

using Json = nlohmann::json;

// Calls the static choice directly, with no scene loaded; the -1 stands for no saved loop index
// and the 3 for the number of backgrounds.
TEST(BaseChoiceTest, LevelsOneToTwentyWithThreeBackgroundsThenTheLoop) {
  struct Case {
    int level;  // as shown to the player
    int base;
    bool loops;
  };
  // The rows sit on the edges of the five-level steps. Levels up to 9 stay on base 0, 10 to 14
  // give base 1 and 15 to 19 give base 2; level 20 would need a fourth base, so it wraps to 0 and
  // sets the flag.
  const Case cases[] = {{1, 0, false},  {2, 0, false},  {3, 0, false},  {4, 0, false},  {5, 0, false},
                        {9, 0, false},  {10, 1, false}, {14, 1, false}, {15, 2, false}, {19, 2, false},
                        {20, 0, true}};
  for (const Case& c : cases) {
    bool loops = false;
    EXPECT_EQ(BaseLevelManager::BaseFor(c.level, -1, 3, loops), c.base) << "level " << c.level;
    EXPECT_EQ(loops, c.loops) << "level " << c.level;
  }
  bool loops = false;
  EXPECT_EQ(BaseLevelManager::BaseFor(7, 2, 3, loops), 2);  // a loop index wins over the level
  EXPECT_TRUE(loops);
}

// A base-level scene of three bases, with a level session and a plane to hand the circling.
Json BaseScene() {
  Json bgs = Json::array(), throws = Json::array(), bosses = Json::array(), spawners = Json::array();
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i);
    // The order of the two children matters: Pad is last, and the scrolling test expects the last
    // one to be hidden.
    bgs.push_back({{"name", "Bg" + n},
                   {"position", {0, 0, 5}},
                   {"children", {{{"name", "Hall"}}, {{"name", "Pad"}}}}});
    // Throwables, bosses and spawners start inactive, so finding one active later shows that the
    // manager switched it on.
    throws.push_back({{"name", "T" + n}, {"active", false}});
    bosses.push_back({{"name", "Boss" + n}, {"active", false}, {"components", {{{"type", "Boss"}}}}});
    spawners.push_back({{"name", "S" + n}, {"active", false}});
  }
  // The indexes in record 1 differ from its own position: it names sky 0 and circling 0, so code
  // that used the base number for the sky would show SkyB instead of SkyA.
  Json records = {{{"sky", 2}, {"boss", 0}, {"circling", 1}},
                  {{"sky", 0}, {"boss", 1}, {"circling", 0}},
                  {{"sky", 1}, {"boss", 2}, {"circling", 1}}};
  // Paths with a leading slash start at the scene root, the others at Base itself. Models is
  // inactive, so a background shows only once it is moved out to Scroll/Parent.
  Json base = {{"name", "Base"},
               {"components",
                {{{"type", "BaseLevelManager"},
                  {"baseDesigns", records},
                  {"backgrounds", {"Models/Bg0", "Models/Bg1", "Models/Bg2"}},
                  {"backgroundRoot", "Scroll/Parent"},
                  {"scroller", "Scroll"},
                  {"bosses", {"/Bosses/Boss0", "/Bosses/Boss1", "/Bosses/Boss2"}},
                  {"bossSprites", {"gem", "heart", "star"}},
                  {"bossImage", "/Img"},
                  {"circlings", {"Circle0", "Circle1"}},
                  {"circlingRider", "/Turret"},
                  {"throwableGroups", {"/Throws/T0", "/Throws/T1", "/Throws/T2"}},
                  {"skies", {"SkyA", "SkyB", "SkyC"}},
                  {"fogColors", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
                  {"platformColors", {{0.1, 0.1, 0.1, 1}, {0.2, 0.2, 0.2, 1}, {0.3, 0.3, 0.3, 1}}},
                  {"platformMaterial", "Plat"},
                  {"secondBaseExtras", {"/Extra"}},
                  {"spawners", {"/Spawners/S0", "/Spawners/S1", "/Spawners/S2"}},
                  {"session", "/GameManager"}}}},
               {"children",
                {{{"name", "Models"}, {"active", false}, {"children", bgs}},
                 {{"name", "Scroll"},
                  {"components", {{{"type", "Scroller"}, {"speed", 0}}}},
                  {"children", {{{"name", "Parent"}}}}},
                 {{"name", "Circle0"}, {"components", {{{"type", "Animator"}, {"enabled", false}}}}},
                 {{"name", "Circle1"}, {"components", {{{"type", "Animator"}, {"enabled", false}}}}}}}};
  // The turret starts at the root with a height of 1, which lets a test see both its move under a
  // circling object and that its position survives.
  Json objects = {
      {{"name", "GameManager"}, {"components", {{{"type", "LevelSession"}, {"isBaseLevel", true}, {"playerPlane", "/Plane"}}}}},
      {{"name", "Plane"}, {"components", {{{"type", "PlayerPlane"}, {"models", "."}, {"isStopped", true}}}}},
      {{"name", "Img"}, {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}, {{"type", "Image"}}}}},
      {{"name", "Turret"}, {"position", {0, 1, 0}}},
      {{"name", "Extra"}, {"active", false}},
      {{"name", "Throws"}, {"children", throws}},
      {{"name", "Bosses"}, {"children", bosses}},
      {{"name", "Spawners"}, {"children", spawners}},
      base};
  Json mats = {{"SkyA", {{"shader", "sky"}}}, {"SkyB", {{"shader", "sky"}}}, {"SkyC", {{"shader", "sky"}}},
               {"Plat", {{"color", "#ffffff"}}}};
  return {{"name", "BaseTest"}, {"assets", {{"materials", mats}}}, {"objects", objects}};
}

// Each test calls Load first, since baseLevel is null until then. googletest makes a new fixture
// object for each test, so no prefs or objects carry over in these members.
class BaseLevelManagerTest : public ::testing::Test {
 protected:
  // levelNumber is the saved value, one below the level shown, so 9 means level 10. A loop of -1
  // leaves the loop key unwritten, which is different from storing -1.
  void Load(int levelNumber, int loop = -1) {
    sg::InstallRenderData(*w);
    // Both prefs are written before the scene loads, because the manager has picked its base from
    // them by the end of the first frame.
    w->prefs().SetInt("levelNoPref", levelNumber);
    if (loop != -1) w->prefs().SetInt("bossRandomLevelNoPref", loop);
    auto r = w.Load(BaseScene().dump());
    ASSERT_TRUE(r) << r.error();
    w.Frames(1);
    baseLevel = w.Find("Base")->GetComponent<BaseLevelManager>();
  }
  // A path that finds nothing fails the test as well as returning false; otherwise a misspelt path
  // would satisfy EXPECT_FALSE(Active(...)).
  bool Active(const std::string& path) {
    sg::GameObject* go = w.Find(path);
    EXPECT_TRUE(go) << path;
    return go && go->activeInHierarchy();
  }
  int Loop() { return w->prefs().GetInt("bossRandomLevelNoPref", -1); }

  sg::test::TestWorld w;
  BaseLevelManager* baseLevel = nullptr;
};

TEST_F(BaseLevelManagerTest, TheSecondBaseSetsUpItsBackgroundSkyThrowablesAndPicture) {
  Load(9);  // level 10
  EXPECT_EQ(baseLevel->baseNumber, 1);
  EXPECT_FALSE(baseLevel->isLooping);
  EXPECT_EQ(LevelSession::Instance->baseLevelNumber, 1);
  EXPECT_EQ(baseLevel->bossNumber, 1);
  EXPECT_TRUE(Active("Spawners/S1"));
  EXPECT_FALSE(Active("Spawners/S0"));
  EXPECT_TRUE(Active("Throws/T1"));
  EXPECT_FALSE(Active("Throws/T0"));
  EXPECT_TRUE(Active("/Extra"));  // base 1's extras
  ASSERT_TRUE(baseLevel->CurrentBackground());
  EXPECT_EQ(baseLevel->CurrentBackground()->transform().parent(), &w.Find("Base/Scroll/Parent")->transform());
  EXPECT_TRUE(baseLevel->CurrentBackground()->activeInHierarchy());
  ASSERT_TRUE(baseLevel->platformMaterial);
  EXPECT_FLOAT_EQ(baseLevel->platformMaterial->color.r, 0.2f);
  auto& rs = w->Get<sg::RenderSettings>();
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->name, "SkyA");  // record 1 names sky 0
  // Red 1 is entry 0 of fogColors, so the fog follows the record's sky index; taken by base number
  // 1 it would be green, with red 0.
  EXPECT_FLOAT_EQ(rs.fogColor.r, 1);
  EXPECT_EQ(w.Find("Img")->GetComponent<sg::Image>()->sprite, "heart");
}

TEST_F(BaseLevelManagerTest, TheBossAndTheCirclingOfTheBaseAreHandedToThePlane) {
  Load(4);
  EXPECT_FALSE(Active("/Extra"));
  // Both operations are called by name, and the record of base 0 decides what they pick: boss 0
  // and circling 1.
  baseLevel->CallMethod("RevealBoss");
  EXPECT_TRUE(Active("Bosses/Boss0"));
  EXPECT_FALSE(Active("Bosses/Boss1"));
  baseLevel->CallMethod("MountOnCircling");
  // Record 0 circles with animation 1; the turret keeps its place under it.
  EXPECT_EQ(w.Find("/Turret"), nullptr);
  sg::GameObject* turret = w.Find("Base/Circle1/Turret");
  ASSERT_TRUE(turret);
  EXPECT_FLOAT_EQ(turret->transform().position().y, 1);
  EXPECT_EQ(w.Find("Plane")->GetComponent<PlayerPlane>()->circlingAnimator.get(),
            w.Find("Base/Circle1")->GetComponent<sg::Animator>());
}

TEST_F(BaseLevelManagerTest, ScrollingStartsAtItsSpeedAndHidesTheBackgroundsLastChild) {
  Load(4);
  baseLevel->StartScrolling();
  EXPECT_FLOAT_EQ(w.Find("Base/Scroll")->GetComponent<Scroller>()->speed, BaseLevelManager::kScrollSpeed);
  ASSERT_TRUE(baseLevel->HiddenPiece());
  EXPECT_EQ(baseLevel->HiddenPiece()->name(), "Pad");
  EXPECT_FALSE(baseLevel->HiddenPiece()->activeSelf());
  // The position is read after StartScrolling and before time passes, so the difference covers
  // just the one second that follows.
  float z = baseLevel->CurrentBackground()->transform().position().z;
  w.Seconds(1);
  EXPECT_NEAR(baseLevel->CurrentBackground()->transform().position().z, z + BaseLevelManager::kScrollSpeed, 0.3f);
}

TEST_F(BaseLevelManagerTest, PassingTheLastBaseStartsTheLoopWhichAdvancesOnEachLevelChange) {
  Load(19);  // level 20: past the third base
  EXPECT_EQ(baseLevel->baseNumber, 0);
  EXPECT_TRUE(baseLevel->isLooping);
  EXPECT_EQ(Loop(), 0);
  std::vector<int> written;
  for (int i = 0; i < 3; ++i) {
    baseLevel->AdvanceLoop();
    written.push_back(Loop());
  }
  EXPECT_EQ(written, (std::vector<int>{1, 2, 0}));
}

TEST_F(BaseLevelManagerTest, ALoopingBaseUsesItsOwnRecordForTheCircling) {
  // Saved level 3 is level 4, which would show base 0; the saved index 2 overrides it.
  Load(3, 2);
  EXPECT_EQ(baseLevel->baseNumber, 2);
  EXPECT_TRUE(baseLevel->isLooping);
  EXPECT_EQ(LevelSession::Instance->baseLevelNumber, 2);
  baseLevel->CallMethod("MountOnCircling");
  EXPECT_TRUE(w.Find("Base/Circle1/Turret"));  // record 2 circles with animation 1
}

TEST_F(BaseLevelManagerTest, BeforeTheLoopTheLevelChangeWritesNothing) {
  Load(9);
  baseLevel->AdvanceLoop();
  EXPECT_EQ(Loop(), -1);
  // GetInt gives -1 for a missing key and would also give it for a stored -1, so HasKey is what
  // proves nothing was written.
  EXPECT_FALSE(w->prefs().HasKey("bossRandomLevelNoPref"));
}

}  // namespace
}  // namespace game::test
