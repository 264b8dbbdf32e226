// The shipped "DefendLevel" scene: its tables cover every designed level and rocket model,
// the autoplay bot wins the first defend level, and a player who never fires loses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "bombrun/projectile.h"
#include "common/test_world.h"
#include "defend/defend_level_manager.h"
#include "defend/ground_person.h"
#include "defend/missile_launcher.h"
#include "platform/camera.h"
#include "platform/camera_rig.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

// None remains when the time limit passes or the world fails before either panel shows.
enum class Ending { None, Won, Lost };

struct Outcome {
  Ending ending = Ending::None;
  int stored = -1;
  int kills = 0;
  double seconds = 0;
  // The saved key of the shop's gun 1, the first reward gun ("Gun1", 1 once owned).
  int rewardGunOwned = 0;
  std::string rewardGunName, bannerName, rewardSprite;
  std::vector<int> ownedGuns;  // gun numbers 1 to 5 owned at the end
};

class ShippedDefendLevel : public ::testing::Test {
 protected:
  // The logger is shared with the tests outside this fixture, so the level is raised only for the
  // length of one test and then set to info.
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // The shipped defend scene in a headless world with its services, without the bot.
  static void LoadShipped(sg::World& world) {
    ASSERT_TRUE(world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json"));
    sg::app::Options o;
    o.headless = true;
    ASSERT_TRUE(sg::app::InstallServices(world, o));
    auto loaded = world.scenes().LoadNow("DefendLevel");
    ASSERT_TRUE(loaded) << loaded.error();
  }

  // Plays the scene with the bot until the win or fail panel shows, at most limit seconds.
  Outcome Play(bool poor, int defendLevel, float limit = 150, const std::vector<std::string>& owned = {}) {
    sg::World world(sg::WorldOptions{11, sg::test::DataDir()});
    auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
    EXPECT_TRUE(build) << build.error();
    sg::app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.autoplayStyle = poor ? "poor" : "good";
    auto services = sg::app::InstallServices(world, o);
    EXPECT_TRUE(services) << services.error();
    world.prefs().SetInt("defendLevelNoPref", defendLevel);
    for (const std::string& gun : owned) world.prefs().SetInt(gun, 1);
    auto loaded = world.scenes().LoadNow("DefendLevel");
    EXPECT_TRUE(loaded) << loaded.error();
    Outcome out;
    if (!loaded) return out;
    const float dt = 1.0f / 60;
    for (int f = 0; f < static_cast<int>(limit / dt) && !world.failed(); ++f) {
      sg::app::BeforeFrame(world, o);
      world.Step(dt);
      LevelInterface* ui = LevelInterface::Instance.get();
      if (ui && ui->winPanel && ui->winPanel->activeSelf()) out.ending = Ending::Won;
      if (ui && ui->failPanel && ui->failPanel->activeSelf()) out.ending = Ending::Lost;
      if (out.ending != Ending::None) break;
    }
    EXPECT_FALSE(world.failed()) << world.failure();
    if (auto* m = world.FindObjectOfType<DefendLevelManager>(true)) out.kills = m->killCount;
    out.stored = world.prefs().GetInt("defendLevelNoPref", -1);
    out.rewardGunOwned = world.prefs().GetInt("Gun1", 0);
    if (sg::GameObject* name = world.Find("/DefendMenu/RvMenu/Card/Unlock/Name"))
      if (auto* text = name->GetComponent<sg::Text>()) out.rewardGunName = text->text;
    if (sg::GameObject* banner = world.Find("/DefendHUD/RewardBanner/GunName"))
      if (auto* text = banner->GetComponent<sg::Text>()) out.bannerName = text->text;
    if (sg::GameObject* img = world.Find("/DefendMenu/RvMenu/Card/Unlock/Gun"))
      if (auto* image = img->GetComponent<sg::Image>()) out.rewardSprite = image->sprite;
    for (int g = 1; g <= 5; ++g)
      if (world.prefs().GetInt("Gun" + std::to_string(g), 0) == 1) out.ownedGuns.push_back(g);
    out.seconds = world.time().time;
    return out;
  }
};

TEST_F(ShippedDefendLevel, HasATableEntryForEveryDesignedLevelAndRocketModel) {
  sg::World world(sg::WorldOptions{1, sg::test::DataDir()});
  ASSERT_NO_FATAL_FAILURE(LoadShipped(world));
  DefendLevelManager* m = world.FindObjectOfType<DefendLevelManager>(true);
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->backgrounds.size(), 5u);
  EXPECT_EQ(m->enemyCounts.size(), m->backgrounds.size());
  EXPECT_EQ(m->gateHealths.size(), m->backgrounds.size());
  EXPECT_EQ(m->enemyVariants.size(), m->backgrounds.size());
  EXPECT_GE(m->skies.size(), m->backgrounds.size());
  EXPECT_GE(m->gunNames.size(), m->gunSprites.size());
  ASSERT_FALSE(m->enemies.empty());
  for (auto& e : m->enemies) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->variantHealths.size(), 3u);
    EXPECT_EQ(e->punchDamages.size(), 3u);
    EXPECT_EQ(e->variantMaterials.size(), 2u);
    EXPECT_EQ(e->variantControllers.size(), 2u);
    EXPECT_EQ(e->helmets.size(), 3u);
  }
  MissileLauncher* t = world.FindObjectOfType<MissileLauncher>(true);
  ASSERT_NE(t, nullptr);
  ASSERT_FALSE(t->missiles.empty());
  const int models = t->missiles[0]->rocketModels ? t->missiles[0]->rocketModels->childCount() : 0;
  EXPECT_GE(models, 6);
  EXPECT_GE(static_cast<int>(t->markerSizes.size()), models);
  for (auto& b : t->missiles) {
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isDefendMissile);
    EXPECT_GE(static_cast<int>(b->blastRadiusByModel.size()), models);
    EXPECT_GE(static_cast<int>(b->forceByModel.size()), models);
  }
}

TEST_F(ShippedDefendLevel, TheBotWinsTheFirstDefendLevelAndRaisesItsCounter) {
  Outcome r = Play(false, 0);
  ASSERT_EQ(r.ending, Ending::Won) << "after " << r.seconds << " s, " << r.kills << " kills";
  EXPECT_EQ(r.stored, 1);
  EXPECT_GE(r.kills, 12);
  // Not played through the ad, but its banner names the gun: the win grants it.
  EXPECT_EQ(r.bannerName, "TWIN CANNON");
  EXPECT_EQ(r.rewardGunOwned, 1);
}

// From the second gun on the offer names and shows a gun the player does not own, and the win
// grants that one; past the designed levels the count of wins still grows.
TEST_F(ShippedDefendLevel, LaterOffersNameShowAndGrantAGunNotOwned) {
  struct Case {
    int stored;
    std::vector<std::string> owned;
    const char* name;
    const char* sprite;
    std::vector<int> after;
  };
  const Case cases[] = {
      {2, {"Gun1"}, "LASER", "star", {1, 2}},
      {9, {"Gun1", "Gun2", "Gun4"}, "PLASMA", "spark", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Play(false, c.stored, 150, c.owned);
    ASSERT_EQ(r.ending, Ending::Won) << "after " << r.seconds << " s, " << r.kills << " kills";
    EXPECT_EQ(r.stored, c.stored + 1) << "the count of wins only grows";
    EXPECT_EQ(r.rewardGunName, c.name);
    EXPECT_EQ(r.rewardSprite, c.sprite);
    EXPECT_EQ(r.ownedGuns, c.after);
  }
}

TEST_F(ShippedDefendLevel, APlayerWhoNeverFiresLosesWhenTheGateFalls) {
  // The poor style stands for the player who never fires. A loss must leave the counter at 0, so
  // the same level comes again.
  Outcome r = Play(true, 0);
  ASSERT_EQ(r.ending, Ending::Lost) << "after " << r.seconds << " s";
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(r.kills, 0);
}

TEST_F(ShippedDefendLevel, ALaterLevelIsStartedThroughItsAdAndWon) {
  Outcome r = Play(false, 1);
  ASSERT_EQ(r.ending, Ending::Won) << "after " << r.seconds << " s, " << r.kills << " kills";
  EXPECT_EQ(r.stored, 2);
  // Won for its reward: the gun the offer named is the shop's now.
  EXPECT_EQ(r.rewardGunName, "TWIN CANNON");
  EXPECT_EQ(r.rewardGunOwned, 1);
}

// The view in play looks down on the field: the gate stands in the lowest part of the screen
// and the enemies' start points show above the middle, so the fight fills the screen.
TEST_F(ShippedDefendLevel, ThePlayViewShowsTheFieldFromTheGateToTheStartPoints) {
  sg::World world(sg::WorldOptions{1, sg::test::DataDir()});
  ASSERT_NO_FATAL_FAILURE(LoadShipped(world));
  sg::GameObject* view = world.Find("/DefendLauncher/Launcher/ViewCam");
  sg::Camera* cam = sg::Camera::main(world);
  ASSERT_TRUE(view && cam);
  auto* vcam = view->GetComponent<sg::VirtualCamera>();
  ASSERT_TRUE(vcam);
  cam->transform().SetPositionAndRotation(view->transform().position(), view->transform().rotation());
  cam->fieldOfView = vcam->fieldOfView;
  const float h = sg::Screen::Of(world).size().y;
  // Screen y runs up from the bottom: the share of the height from the top.
  auto fromTop = [&](sg::Vector3 p) { return 1 - cam->WorldToScreenPoint(p).y / h; };
  const float gate = fromTop(world.Find("/DefendField/Gate")->transform().position());
  EXPECT_GT(gate, 0.75f) << "the gate stands low on the screen";
  EXPECT_LT(gate, 1.0f);
  for (const char* start : {"/DefendField/StartPoints/Start0", "/DefendField/StartPoints/Start2"}) {
    const float at = fromTop(world.Find(start)->transform().position());
    EXPECT_GT(at, 0.0f) << start;
    EXPECT_LT(at, 0.5f) << start;
  }
}

}  // namespace
}  // namespace game::test
