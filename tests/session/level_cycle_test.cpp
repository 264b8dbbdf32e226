/*
 * These tests cover the five-step level cycle: its mapping from a saved position to a scene, the
 * loads that follow it, and the bar that draws it. The position lives in the prefs, so the tests
 * write it there first, then load a scene and step frames until the game has acted on it. Scene
 * indexes refer to the fixture's build list, where 1 is RocketRun, 2 is BaseLevel and 3 is
 * MainMenu.
 */
#include "session/level_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "session/level_fixture.h"
#include "session/cycle_progress_bar.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

TEST(LevelCycle, FourRocketRunsThenTheBase) {
  int expected[] = {1, 1, 1, 1, 2};
  int position = 0;
  // Ten steps are two full laps, so the wrap from 4 to 0 happens twice and the walk ends where it
  // began.
  for (int step = 0; step < 10; ++step) {
    EXPECT_EQ(cycle::SceneFor(position), expected[step % 5]) << step;
    position = cycle::Next(position);
  }
  EXPECT_EQ(position, 0);
}

class LevelCycleTest : public LevelFixture {};

TEST_F(LevelCycleTest, BootLoadsTheMenuAndTheMenuTheLevelOfTheSavedPosition) {
  for (int position : {0, 3, 4}) {
    prefs->SetInt(keys::levelprogressNo.name, position);
    Load("Boot");
    Frames(1);
    EXPECT_EQ(world->scenes().activeName(), "MainMenu");
    Seconds(0.25);
    EXPECT_EQ(world->scenes().activeName(), "MainMenu");  // 0.3 s after the menu begins
    Seconds(0.1);
    // Only position 4 maps to scene 2; 0 and 3 both give scene 1.
    EXPECT_EQ(world->scenes().activeIndex(), position == 4 ? 2 : 1) << position;
  }
}

TEST_F(LevelCycleTest, ADamagedPositionIsBroughtBackIntoTheCycle) {
  prefs->SetInt(keys::levelprogressNo.name, 9);
  // Valid positions are 0 to 4. The saved 9 is shown as 4, and advancing from there wraps to 0
  // rather than storing 10.
  Load("RocketRun");
  EXPECT_EQ(Interface().progressBar->currentStep, 4);
  Interface().progressBar->AdvanceCycle();
  EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, -1), 0);
}

TEST_F(LevelCycleTest, MovingOnLoadsTheNextStepsSceneAndReplaysTheSame) {
  struct Case {
    int position;
    bool next;  // next level; else replay
    int scene;
  } cases[] = {{0, true, 1}, {2, true, 1}, {3, true, 2}, {4, true, 1}, {4, false, 2}, {1, false, 1}};
  // Next from 3 reaches 4 and so scene 2; next from 4 wraps to 0 and scene 1. A replay leaves the
  // saved position alone.
  for (const Case& c : cases) {
    prefs->SetInt(keys::levelprogressNo.name, c.position);
    prefs->SetInt(keys::levelNoPref.name, 0);  // no interstitial in the way
    // Load goes by name and ignores the saved position, so the scene has to be matched to it by
    // hand.
    Load(c.position == 4 ? "BaseLevel" : "RocketRun");
    Interface().Win(0);
    Frames(2);
    if (c.next) Interface().NextLevel();
    else Interface().ReplayLevel();
    Frames(3);
    EXPECT_EQ(world->scenes().activeIndex(), c.scene) << c.position << (c.next ? " next" : " replay");
    EXPECT_EQ(prefs->GetInt(keys::levelprogressNo.name, -1), c.next ? cycle::Next(c.position) : c.position);
  }
}

TEST(CycleProgressBar, ShowsDoneStepsAndTheCurrentOne) {
  sg::test::TestWorld w;
  w->prefs().SetInt(keys::levelprogressNo.name, 2);
  std::string steps;
  for (int i = 0; i < 5; ++i)
    steps += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "components": [{"type": "Animator",
      "enabled": false}], "children": [{"name": "Base"}, {"name": "Current", "active": false},
      {"name": "Done", "active": false}]})";
  auto r = w.Load(R"({"objects": [{"name": "Bar", "components": [{"type": "CycleProgressBar", "steps": "/Bar",
    "stepAnimators": ["/Bar/S0", "/Bar/S1", "/Bar/S2", "/Bar/S3", "/Bar/S4"]}], "children": [)" + steps + "]}]}");
  ASSERT_TRUE(r) << r.error();
  auto active = [&](int i, const char* part) { return w.Find(("/Bar/S" + std::to_string(i) + "/" + part).c_str())->activeSelf(); };
  auto animating = [&](int i) { return w.Find(("/Bar/S" + std::to_string(i)).c_str())->GetComponent<sg::Animator>()->enabled(); };
  // With position 2, steps 0 and 1 are done and step 2 is current. The JSON starts with both
  // markers inactive and the animators disabled, so whatever is on here was switched on by the
  // bar.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(active(i, "Done"), i < 2) << i;
    EXPECT_EQ(active(i, "Current"), i == 2) << i;
    EXPECT_EQ(animating(i), i == 2) << i;
  }
}

}  // namespace
}  // namespace game::test
