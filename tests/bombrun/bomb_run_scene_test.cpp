// The shipped bomb run, played by the autoplay bot from a level's Modes panel: the good player
// keeps its bombs past the hazards and wins over the broken city; the poor player steers off
// the city and fails. Also the shipped scene's wiring.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/services.h"
#include "bombrun/projectile.h"
#include "bombrun/bomb_carrier.h"
#include "bombrun/bomb_run_end.h"
#include "bombrun/breakable_building.h"
#include "city_fixture.h"
#include "common/test_world.h"
#include "economy/economy_manager.h"
#include "finale/blast_pool.h"
#include "finale/end_sequence.h"
#include "platform/ads_service.h"
#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/camera.h"
#include "platform/camera_rig.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

// Any level's start menu has the Modes panel; the plane level's is a light scene to start from.
constexpr const char* kMenuScene = "PlaneLevel";

// The counts are those of the last frame in the bomb run. won, cityViewLive and viewHeight keep
// what was seen earlier.
struct Outcome {
  bool reached = false;  // the bomb run's scene was loaded from the Modes panel
  bool won = false;
  bool failed = false;
  bool movedOn = false;
  int kept = 0, start = 0, broken = 0, buildings = 0;
  double seconds = 0;
  bool cityViewLive = false;  // the city camera was live once a tower broke
  float viewHeight = 0;       // the camera's height when the win panel showed
};

class BombRunScene : public ::testing::Test {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // Starts in the menu scene, enters the bomb run through its buttons, then watches until the
  // scene changes, the fail panel shows or the limit in simulated seconds runs out. The limit of
  // 60 allows about 3600 steps.
  Outcome Play(sg::World& world, bool poor, float limit = 60) {
    sg::app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.autoplayStyle = poor ? "poor" : "good";
    InstallGame(world, o);
    auto loaded = world.scenes().LoadNow(kMenuScene);
    EXPECT_TRUE(loaded) << loaded.error();
    Outcome out;
    if (!loaded) return out;
    const float dt = 1.0f / 60;
    // One frame goes by before the first press, so the menu scene has begun.
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    // The level's start menu: open the Modes panel and pick the bomb run.
    auto& events = sg::EventSystem::Of(world);
    // The Modes panel has to be opened first, because the card pressed next lies inside it.
    EXPECT_EQ(events.Press("/LevelUI/Menu/ModesButton"), sg::PressOutcome::Clicked);
    EXPECT_EQ(events.Press("/LevelUI/Menu/Modes/Card/BOMBRUN"), sg::PressOutcome::Clicked);
    // Negative means still waiting for the bomb run. The carrier's appearance gives the count to
    // compare with; taken any earlier, the change from the menu to the bomb run would itself pass
    // for moving on.
    int loads = -1;
    for (int f = 0; f < static_cast<int>(limit / dt) && !world.failed(); ++f) {
      sg::app::BeforeFrame(world, o);
      world.Step(dt);
      BombCarrier* carrier = world.FindObjectOfType<BombCarrier>();
      if (loads < 0) {
        if (!carrier) continue;
        out.reached = true;
        loads = world.scenes().loadsCompleted();
      }
      // Has to stay above the uses of carrier below. Once loads is set, the pointer is not tested
      // again, and a scene without a carrier would leave it null.
      if (world.scenes().loadPending() || world.scenes().loadsCompleted() != loads) {
        out.movedOn = true;
        break;
      }
      if (auto* end = world.FindObjectOfType<BombRunEnd>()) out.start = end->startBombs();
      out.kept = carrier->clusterSize();
      out.buildings = static_cast<int>(carrier->cityBuildings.size());
      out.broken = 0;
      for (auto& b : carrier->cityBuildings)
        if (b && b->IsBroken()) ++out.broken;
      // One live frame after the first broken tower is enough, so a later change of camera does
      // not undo the result.
      if (out.broken > 0 && carrier->cityCamera) {
        sg::VirtualCamera* live = sg::CameraRig::Of(world).LiveCamera();
        // The carrier refers to the camera's object rather than to its component, so objects are
        // compared.
        out.cityViewLive = out.cityViewLive || (live && &live->gameObject() == carrier->cityCamera.get());
      }
      LevelInterface* ui = LevelInterface::Instance.get();
      // A fail ends the watch, but a win does not: the loop goes on so that the bot can press
      // through to the next level.
      if (ui && ui->failPanel && ui->failPanel->activeSelf()) {
        out.failed = true;
        break;
      }
      // Only the first frame with the win panel sets the height; later camera moves do not count.
      if (ui && ui->winPanel && ui->winPanel->activeSelf() && !out.won) {
        out.won = true;
        if (sg::Camera* cam = sg::Camera::main(world)) out.viewHeight = cam->transform().position().y;
      }
    }
    EXPECT_FALSE(world.failed()) << world.failure();
    out.seconds = world.time().time;
    return out;
  }
};

TEST_F(BombRunScene, TheBotKeepsItsBombsAndWinsOverTheBrokenCity) {
  sg::World world(sg::WorldOptions{3, sg::test::DataDir()});
  Outcome r = Play(world, false);
  ASSERT_TRUE(r.reached);
  EXPECT_TRUE(r.won) << "after " << r.seconds << " s with " << r.kept << " of " << r.start << " bombs";
  EXPECT_TRUE(r.movedOn) << "the bot pressed on to the next level";
  // The two-star share in whole numbers: 7 of 10 gives 70 >= 70 and passes, 6 of 10 gives 60 and
  // does not.
  EXPECT_GE(r.kept * 10, r.start * 7) << "two stars or more";
  EXPECT_GE(r.broken, 4) << "the towers that need no more than the stars break";
  // From the first bomb on the city to the result the view stays over the city, not in its streets.
  EXPECT_TRUE(r.cityViewLive);
  EXPECT_GT(r.viewHeight, 15.0f);
  // The default of -1 tells a level number that was never written from one that was.
  EXPECT_EQ(world.prefs().GetInt(keys::levelNoPref.name, -1), 1);
}

TEST_F(BombRunScene, ThePoorPlayerMissesTheCityAndFails) {
  sg::World world(sg::WorldOptions{5, sg::test::DataDir()});
  Outcome r = Play(world, true);
  ASSERT_TRUE(r.reached);
  EXPECT_TRUE(r.failed) << "after " << r.seconds << " s";
  EXPECT_FALSE(r.won);
  // With no tower broken, the fail comes from missing the city and not from too few stars.
  EXPECT_EQ(r.broken, 0);
}

TEST(BombRunSceneData, EveryBombOfTheCarrierBelongsToItAndEveryTowerIsInTheCity) {
  sg::test::TestWorld tw;
  // This test does without InstallGame, so it loads the build list itself before asking for the
  // scene by name.
  auto build = tw->scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(build) << build.error();
  auto loaded = tw->scenes().LoadNow("BombRun");
  ASSERT_TRUE(loaded) << loaded.error();
  tw.Frames(1);
  BombCarrier* c = tw->FindObjectOfType<BombCarrier>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clusterSize(), c->bombCount);
  // The whole pool is checked, not just the bombs in play, because spare ones join the cluster
  // later and need the same wiring.
  for (auto& b : c->pool) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetComponent<Projectile>()->carrier.get(), c) << b->name();
    EXPECT_TRUE(b->GetComponent<Projectile>()->blastPool) << b->name();
    EXPECT_GT(b->GetComponent<Projectile>()->blastRadius, 0) << b->name();
  }
  // A tower left out of the carrier's list would make the two counts differ.
  EXPECT_EQ(c->cityBuildings.size(), tw->FindObjectsOfType<BreakableBuilding>().size());
  for (auto& b : c->cityBuildings) {
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->enemy.empty());
  }
  EXPECT_EQ(tw->FindObjectOfType<LevelInterface>()->stars, 3) << "a full cluster is three stars";
}

// A bomb blasts where it meets a tower's part, high up; its scorch mark belongs on the ground
// at the tower's foot, where the tower stands over it, not in the air over the roofs.
TEST(BombRunSceneData, ABlastOnATowerLeavesItsDecalOnTheGround) {
  sg::test::TestWorld tw;
  auto build = tw->scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(build) << build.error();
  auto loaded = tw->scenes().LoadNow("BombRun");
  ASSERT_TRUE(loaded) << loaded.error();
  tw.Frames(1);
  auto* pool = tw.Find("/Blasts")->GetComponent<BlastPool>();
  ASSERT_NE(pool, nullptr);
  ASSERT_FALSE(pool->decals.empty());
  const float ground = tw.Find("/Ground")->transform().position().y;
  const sg::Vector3 onTower = tw.Find("/City/TowerA/Whole")->transform().position() + sg::Vector3(0, 4, 0);
  // Chosen before the blast, while the pool's next index still names the decal this blast will
  // place.
  sg::Transform* decal = pool->decals[static_cast<std::size_t>(pool->NextDecalIndex())].get();
  ASSERT_NE(decal, nullptr);
  // The point lies 4 above the origin of the tower's whole model. The decal must keep its x and z
  // and take only its height from the ground.
  pool->PlayBlast(onTower, 0, false);
  EXPECT_TRUE(decal->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(decal->position().y, ground);
  EXPECT_FLOAT_EQ(decal->position().x, onTower.x) << "under the blast";
  EXPECT_FLOAT_EQ(decal->position().z, onTower.z);
}

TEST(BombRunSceneReward, AWinPaysTheScenesLevelRewardOnceOnMovingOn) {
  sg::log::Logger()->set_level(spdlog::level::err);
  sg::World world(sg::WorldOptions{3, sg::test::DataDir()});
  sg::app::Options o;
  o.headless = true;
  InstallGame(world, o);
  // Both values are stored before the load, so the scene begins at level 4 with 30 in cash.
  world.prefs().SetInt(keys::levelNoPref.name, 4);
  world.prefs().SetInt(keys::cashPref.name, 30);
  auto loaded = world.scenes().LoadNow("BombRun");
  ASSERT_TRUE(loaded) << loaded.error();
  world.Step(1.0f / 60);
  LevelInterface& ui = *LevelInterface::Instance;
  EconomyManager* economy = EconomyManager::Instance.get();
  ASSERT_NE(economy, nullptr) << "the bomb run pays through the scene's economy";
  // Worked out from the scene's own price table, so new prices do not break the test. A reward of
  // 0 would let the cash checks pass without a payment, hence the assertion below.
  const int reward = EconomyManager::BaseReward(economy->priceTable, 4);
  ASSERT_GT(reward, 0);
  EXPECT_EQ(economy->currentReward, reward);

  auto transactions = [&world] {
    std::vector<sg::AdsCall> out;
    for (const sg::AdsCall& c : world.TryGet<sg::LocalAdsService>()->history())
      if (c.kind == sg::AdsCall::Kind::LogEvent && c.name == "money transaction") out.push_back(c);
    return out;
  };
  // The second win stands for two end rules reporting the same level; the reward must still be
  // paid once.
  ui.Win(0);
  ui.Win(0);
  world.Advance(1);
  ASSERT_TRUE(ui.winPanel->activeSelf());
  EXPECT_EQ(ui.cash, 30) << "nothing is paid before moving on";
  ui.NextLevel();
  EXPECT_EQ(ui.cash, 30 + reward);
  // The interface's cash and the stored value are checked apart, since either could be updated
  // without the other.
  EXPECT_EQ(world.prefs().GetInt(keys::cashPref.name, 0), 30 + reward);
  auto paid = transactions();
  ASSERT_EQ(paid.size(), 1u);
  // The event carries the amount, the balance after it and the reason, in that order.
  EXPECT_EQ(std::get<int>(paid[0].params[0].second), reward);
  EXPECT_EQ(std::get<int>(paid[0].params[1].second), 30 + reward);
  EXPECT_EQ(std::get<std::string>(paid[0].params[2].second), "levelEnd rewards");
  sg::log::Logger()->set_level(spdlog::level::info);
}

TEST(RocketRunCity, TheTowersBesideTheEndRowShowTheEndSequencesEmojis) {
  sg::test::TestWorld tw;
  auto loaded = tw.Load(R"({"objects": [{"prefab": "EndZone"}]})");
  ASSERT_TRUE(loaded) << loaded.error();
  tw.Frames(1);
  auto* end = tw.Find("/EndZone")->GetComponent<EndSequence>();
  auto towers = tw.Find("/EndZone/City")->GetComponentsInChildren<BreakableBuilding>();
  // Without towers the loop below would check nothing and pass.
  ASSERT_FALSE(towers.empty());
  for (BreakableBuilding* b : towers) {
    // The prefab is loaded alone, so this link has to be part of the prefab and cannot come from a
    // level scene.
    EXPECT_EQ(b->endSequence.get(), end) << b->gameObject().path();
    EXPECT_FALSE(b->IsBroken());
  }
}

}  // namespace
}  // namespace game::test
