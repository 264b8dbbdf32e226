// The shipped "BonusLevel" scene: the autoplay bot plays the first bonus level to the chest and
// the win panel, and the saved counter moves on; the scene's lists cover both vehicle kinds and
// every rocket model.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/services.h"
#include "bombrun/bomb.h"
#include "bonus/bonus_enemytrigger.h"
#include "bonus/bonusmanager.h"
#include "bonus/vehicles_move.h"
#include "common/test_world.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/ingame_ui.h"

namespace game::test {
namespace {

// Loads the real scene data with the installed services and checks it twice: once by inspecting
// the loaded references without stepping a frame, once by playing it. Start fills the shared
// options before the services are installed from them, and the play loop hands the same options to
// BeforeFrame ahead of each Step. The log level is raised for the length of each test and set to
// info afterwards.
class ShippedBonusLevel : public ::testing::Test {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // Returns void because the ASSERT macros need it; a failed one leaves only Start, so the tests
  // check the manager pointer for null before using it.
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
  bonusmanager* m = world.FindObjectOfType<bonusmanager>(true);
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->Boats.size(), 4u);
  EXPECT_GE(m->Trucks.size(), 4u);
  for (auto& v : m->Boats) ASSERT_TRUE(v && !v->isTruck);
  // The && chain stops at an empty entry, so a lost reference fails the test instead of being
  // dereferenced.
  for (auto& v : m->Trucks) ASSERT_TRUE(v && v->isTruck && v->vehicleparent->GetChild(0)->childCount() >= 3);
  EXPECT_EQ(m->skies.size(), 3u);
  EXPECT_EQ(m->water.size(), 3u);
  EXPECT_EQ(m->fogColor.size(), 3u);
  EXPECT_EQ(m->bonusColors.size(), 4u);
  BonusEnemytrigger* aim = world.FindObjectOfType<BonusEnemytrigger>(true);
  ASSERT_NE(aim, nullptr);
  ASSERT_FALSE(aim->rocketParent.empty());
  for (auto& r : aim->rocketParent) {
    ASSERT_TRUE(r && r->isBonusLevel && r->bM && r->eP);
    EXPECT_GE(r->rocketParent->childCount(), 6);
  }
}

TEST_F(ShippedBonusLevel, TheBotPlaysTheFirstBonusLevelToTheChestAndTheWinPanel) {
  sg::World world(sg::WorldOptions{5, sg::test::DataDir()});
  Start(world, false);
  bonusmanager* m = world.FindObjectOfType<bonusmanager>(true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->winCount, 20);
  const float dt = 1.0f / 60;
  bool won = false;
  // Capped at 90 simulated seconds, about 5400 steps. A world failure also ends the loop early, so
  // the assertion below can report its message.
  for (int f = 0; f < static_cast<int>(90 / dt) && !world.failed() && !won; ++f) {
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    IngameUI* ui = IngameUI::Instance.get();
    won = ui && ui->winPanel && ui->winPanel->activeSelf();
  }
  ASSERT_FALSE(world.failed()) << world.failure();
  ASSERT_TRUE(won) << m->killedNo() << " kills";
  EXPECT_TRUE(m->gamewin);
  // Ten kills suffice although the target is 20, because the chest and win panel can also follow
  // when time runs out.
  EXPECT_GE(m->killedNo(), 10);
  for (int f = 0; f < 30; ++f) world.Step(dt);
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(world.prefs().GetInt("bonusLevelprefNo", -1), 1);
}

}  // namespace
}  // namespace game::test
