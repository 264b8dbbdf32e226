// The shipped scenes' RewardFillMeter meters. The plane level's win panel fills the meter toward the
// plane that level unlocks, offers it when full, and the offer's buttons claim it or move on.
// The bonus level's rocket badge carries the rocket meter in its reward display, which its own
// animation fills as the badge shows.
#include <gtest/gtest.h>

#include <string>

#include "common/test_world.h"
#include "economy/reward_fill_meter.h"
#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

constexpr const char* kMeter = "/LevelUI/Win/PlaneMeter";

void LoadScene(TestWorld& w, const char* name) {
  sg::InstallRenderData(*w);
  auto list = w->scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(list) << list.error();
  auto r = w->scenes().LoadNow(name);
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}
void LoadPlaneLevel(TestWorld& w) { LoadScene(w, "PlaneLevel"); }

bool Active(TestWorld& w, const std::string& path) {
  sg::GameObject* g = w.Find(path);
  return g && g->activeInHierarchy();
}

std::string TextAt(TestWorld& w, const std::string& path) {
  sg::GameObject* g = w.Find(path);
  sg::Text* t = g ? g->GetComponent<sg::Text>() : nullptr;
  return t ? t->text : "<none>";
}

void Click(TestWorld& w, const std::string& path) {
  sg::GameObject* g = w.Find(path);
  ASSERT_TRUE(g && g->activeInHierarchy()) << path;
  g->GetComponent<sg::Button>()->onClick.Invoke();
}

// Wins the loaded plane level the way the air waves do, and lets the meter run its fill.
void WinAndFill(TestWorld& w) {
  ASSERT_TRUE(LevelInterface::Instance);
  LevelInterface::Instance->Win(0);
  w.Seconds(2);
}

TEST(PlaneMeter, AWonPlaneLevelFillsTowardItsPlaneAndOffersIt) {
  TestWorld w;
  LoadPlaneLevel(w);
  ASSERT_FALSE(Active(w, kMeter)) << "the meter waits for the win panel";
  WinAndFill(w);

  // The first plane level unlocks shop plane 0, plane model 1.
  auto* meter = w.Find(kMeter)->GetComponent<RewardFillMeter>();
  EXPECT_EQ(meter->unlockedPlane, 0);
  EXPECT_EQ(TextAt(w, std::string(kMeter) + "/Bar/Next"), "Hornet");
  EXPECT_FLOAT_EQ(w.Find(std::string(kMeter) + "/Bar/Cover")->GetComponent<sg::Image>()->fillAmount(), 0);
  EXPECT_TRUE(Active(w, std::string(kMeter) + "/Offer"));
  EXPECT_TRUE(Active(w, std::string(kMeter) + "/Offer/Card/Buttons/Claim"));
  EXPECT_TRUE(Active(w, "/LevelUI/Win/Card/RetryButton"));
  EXPECT_FALSE(Active(w, "/LevelUI/Win/Card/NextButton")) << "a full meter moves on through its offer";
  EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", -1), 1) << "the offered plane is marked new in the shop";
  PlaneShop* shop = w->FindObjectOfType<PlaneShop>(true);
  ASSERT_TRUE(shop && shop->stage);
  EXPECT_EQ(shop->stage->shownPlane, 1) << "the showcase shows the offered plane";
}

TEST(PlaneMeter, TheOfferClaimsThePlaneOrMovesOnWithout) {
  struct Case {
    const char* button;
    bool owned;
    int mark;
  } cases[] = {{"Claim", true, -1}, {"NoThanks", false, 1}};
  for (const Case& c : cases) {
    TestWorld w;
    auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
    ASSERT_TRUE(ads.ok());
    LoadPlaneLevel(w);
    WinAndFill(w);
    Click(w, std::string(kMeter) + "/Offer/Card/Buttons/" + c.button);
    w.Seconds(4);
    EXPECT_EQ(w->prefs().GetInt("Jet1", 0) == 1, c.owned) << c.button;
    EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", -9), c.mark) << c.button;
    EXPECT_EQ(w->prefs().GetInt("planelevelNoPref", 0), 1) << c.button << ": the next plane level follows";
  }
}

TEST(PlaneMeter, WithNothingLeftToOfferTheWinPanelMovesOnAtOnce) {
  TestWorld w;
  // Past the plane levels of their own, with every plane owned.
  w->prefs().SetInt("planelevelNoPref", 6);
  for (int i = 1; i <= 5; ++i) w->prefs().SetInt("Jet" + std::to_string(i), 1);
  LoadPlaneLevel(w);
  WinAndFill(w);
  EXPECT_EQ(w.Find(kMeter), nullptr) << "the meter goes";
  EXPECT_TRUE(Active(w, "/LevelUI/Win/Card/NextButton"));
  EXPECT_TRUE(Active(w, "/LevelUI/Win/Card/RetryButton"));
  EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", -1), -1);
}

TEST(RocketMeter, TheBonusRocketBadgeFillsItsMeterAsItShows) {
  TestWorld w;
  w->prefs().SetFloat("RocketfillAmountPref", 40);
  w->prefs().SetInt("rocketNoPref", 1);
  LoadScene(w, "BonusLevel");
  const std::string badge = "/LevelUI/Win/Card/BonusRewards/Rocket";
  // The badge shows on the win panel once the score meter has reached the rocket.
  w.Find(badge)->SetActive(true);
  w.Find("/LevelUI/Win")->SetActive(true);
  w.Seconds(2);
  ASSERT_TRUE(LevelInterface::Instance && LevelInterface::Instance->rocketModelNames.size() > 1);
  EXPECT_EQ(TextAt(w, badge + "/Name"), LevelInterface::Instance->rocketModelNames[1] + "!");
  EXPECT_EQ(TextAt(w, badge + "/Meter/Percent"), "100 % Unlocked");
  EXPECT_FLOAT_EQ(w.Find(badge + "/Meter/Cover")->GetComponent<sg::Image>()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(w->prefs().GetFloat("RocketfillAmountPref", 0), 60) << "a level's share is saved; the full display is not";
}

}  // namespace
}  // namespace game::test
