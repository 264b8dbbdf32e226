// Every panel of every shipped level scene offers a way on that needs no ad: a panel holding a
// button that asks for a rewarded ad also holds one that does not, so without fill or with the
// ad declined the player is never stuck (the ad buys the extra, not the exit).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace game::test {
namespace {

// Button actions that only ask for a rewarded ad (the reward follows in its callback).
const std::set<std::string> kAdActions = {
    "AdReplayButton", "AdSkipButton",      "AdDefendPlayButton", "AdDefendSkipButton", "OfferMultiplyAd",
    "ClaimWithAd",    "BuyEntryWithAd",    "WatchAdForRewards",  "WatchAdForExtraTime", "FightWithAd",
    "ClaimPlaneWithAd", "ClaimDoubleGun"};
// Panels that end by themselves when their ad is not taken.
const std::set<std::string> kSelfEnding = {"/BonusHud/TimeUp/Card"};  // the heart runs out

bool AsksForAnAd(const sg::PersistentCall& c) {
  if (c.method == "ClaimBaseSkin") return c.arg.value.b;  // true: claim after the ad
  return kAdActions.count(c.method) > 0;
}

bool AsksForAnAd(const sg::Button& b) {
  for (const sg::PersistentCall& c : b.onClick.calls)
    if (AsksForAnAd(c)) return true;
  return false;
}

// The panel a button belongs to: its nearest card or panel, else its scene root.
sg::Transform& PanelOf(sg::Transform& t) {
  sg::Transform* p = &t;
  for (sg::Transform* up = t.parent(); up; up = up->parent()) {
    p = up;
    const std::string& name = up->gameObject().name();
    if (name == "Card" || name == "Panel") return *up;
  }
  return *p;
}

class AdFreeExits : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(AdFreeExits, EveryPanelWithAnAdButtonHasAWayOnWithoutAnAd) {
  sg::World world{sg::WorldOptions{3, sg::test::DataDir()}};
  auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(build) << build.error();
  sg::app::Options o;
  o.headless = true;
  auto services = sg::app::InstallServices(world, o);
  ASSERT_TRUE(services) << services.error();
  auto loaded = world.scenes().LoadNow(GetParam());
  ASSERT_TRUE(loaded) << loaded.error();

  int adButtons = 0;
  for (sg::Button* b : world.FindObjectsOfType<sg::Button>(true)) {
    if (!AsksForAnAd(*b)) continue;
    ++adButtons;
    sg::Transform& panel = PanelOf(b->transform());
    const std::string where = panel.gameObject().path();
    if (kSelfEnding.count(where)) continue;
    bool plain = false;
    for (sg::Button* other : panel.gameObject().GetComponentsInChildren<sg::Button>(true))
      if (!AsksForAnAd(*other) && !other->onClick.calls.empty()) plain = true;
    EXPECT_TRUE(plain) << where << ": " << b->gameObject().path() << " asks for an ad and nothing beside it does not";
  }
  EXPECT_GT(adButtons, 0) << "every level scene offers some reward for an ad";
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, AdFreeExits,
                         ::testing::Values("RocketRun", "BaseLevel", "PlaneLevel", "DefendLevel", "TroopFight",
                                           "BonusLevel", "BombRun"));

}  // namespace
}  // namespace game::test
