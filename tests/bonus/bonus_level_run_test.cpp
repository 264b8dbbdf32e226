// The shipped "BonusLevel" scene: the autoplay bot plays the first bonus level to the chest and
// the win panel, and the saved counter moves on; the scene's lists cover both vehicle kinds and
// every rocket model.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/services.h"
#include "bombrun/projectile.h"
#include "bonus/bonus_aim_trigger.h"
#include "bonus/bonus_level_manager.h"
#include "bonus/bonus_vehicle.h"
#include "common/test_world.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

// Loads the real scene list and services in place of the small test document, so these tests also
// catch a shipped scene that no longer fits the code.
class ShippedBonusLevel : public ::testing::Test {
 protected:
  // The log level is shared by the whole test program, so TearDown has to set it back, or the
  // tests that run later would lose their messages.
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // The services go in before the scene is loaded. A failed assertion returns only from this
  // helper, so the tests check the manager they find before using it.
  void Start(sg::World& world, bool poor) {
    ASSERT_TRUE(world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json"));
    o.headless = true;
    o.autoplay = true;
    o.autoplayStyle = poor ? "poor" : "good";
    auto services = sg::app::InstallServices(world, o);
    ASSERT_TRUE(services) << services.error();
    auto loaded = world.scenes().LoadNow("BonusLevel");
    ASSERT_TRUE(loaded) << loaded.error();
  }

  sg::app::Options o;
};

TEST_F(ShippedBonusLevel, ListsCoverBothVehicleKindsAndEveryRocketModel) {
  sg::World world(sg::WorldOptions{3, sg::test::DataDir()});
  Start(world, false);
  BonusLevelManager* m = world.FindObjectOfType<BonusLevelManager>(true);
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->boats.size(), 4u);
  EXPECT_GE(m->trucks.size(), 4u);
  // The pointer is tested first, so an empty entry fails the test and is not followed.
  for (auto& v : m->boats) ASSERT_TRUE(v && !v->isTruck);
  for (auto& v : m->trucks) ASSERT_TRUE(v && v->isTruck && v->models->GetChild(0)->childCount() >= 3);
  EXPECT_EQ(m->skies.size(), 3u);
  EXPECT_EQ(m->waterMaterials.size(), 3u);
  EXPECT_EQ(m->fogColors.size(), 3u);
  // One colour for each combo index from 0 to 3.
  EXPECT_EQ(m->comboColors.size(), 4u);
  BonusAimTrigger* aim = world.FindObjectOfType<BonusAimTrigger>(true);
  ASSERT_NE(aim, nullptr);
  ASSERT_FALSE(aim->rockets.empty());
  for (auto& r : aim->rockets) {
    // This has to be an assertion that stops the test, because the next line goes through the same
    // pointer.
    ASSERT_TRUE(r && r->isBonusRocket && r->bonusLevel && r->blastPool);
    EXPECT_GE(r->rocketModels->childCount(), 6);
  }
}

TEST_F(ShippedBonusLevel, TheBotPlaysTheFirstBonusLevelToTheChestAndTheWinPanel) {
  sg::World world(sg::WorldOptions{5, sg::test::DataDir()});
  Start(world, false);
  BonusLevelManager* m = world.FindObjectOfType<BonusLevelManager>(true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->killTarget, 20);
  const float dt = 1.0f / 60;
  bool won = false;
  // At most 90 s of play, about 5400 frames, and fewer if the world fails or the win panel opens.
  for (int f = 0; f < static_cast<int>(90 / dt) && !world.failed() && !won; ++f) {
    // Runs ahead of the step so that the autoplay can act in the same frame.
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    // Looked up anew and checked each frame, so a moment without an interface does no harm to the
    // loop.
    LevelInterface* ui = LevelInterface::Instance.get();
    won = ui && ui->winPanel && ui->winPanel->activeSelf();
  }
  ASSERT_FALSE(world.failed()) << world.failure();
  ASSERT_TRUE(won) << m->Kills() << " kills";
  EXPECT_TRUE(m->isWon);
  // Only 10 kills are asked for, not 20, because a level that runs out of time also ends as won
  // once the extra-time offer has lapsed.
  EXPECT_GE(m->Kills(), 10);
  // Half a second more, without the autoplay, before the saved counter is read.
  for (int f = 0; f < 30; ++f) world.Step(dt);
  EXPECT_EQ(world.prefs().GetInt("bonusLevelprefNo", -1), 1);
}

}  // namespace
}  // namespace game::test
