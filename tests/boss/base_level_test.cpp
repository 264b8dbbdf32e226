// The shipped base level: its data holds four bases with their bosses, throwables and clips,
// and the autoplay bot wins it headless by either answer to the boss (the skip, or the fight
// after the rewarded ad).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/autoplay.h"
#include "app/bot_boss.h"
#include "boss/base_level_manager.h"
#include "boss/boss.h"
#include "boss/level_map_panel.h"
#include "boss/throwable.h"
#include "common/test_world.h"
#include "plane/gun_turret.h"
#include "platform/ads_service.h"
#include "platform/animator.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

sg::LocalAdsService* LoadBaseLevel(sg::test::TestWorld& w, int levelNumber) {
  sg::InstallRenderData(*w);
  sg::LocalAdsOptions o;
  o.adSeconds = 0.5;
  sg::LocalAdsService* ads = sg::InstallLocalAds(*w, o).value();
  w->prefs().SetInt("levelNoPref", levelNumber);
  auto list = w->scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  EXPECT_TRUE(list) << list.error();
  auto r = w->scenes().LoadNow("BaseLevel");
  EXPECT_TRUE(r) << r.error();
  w.Frames(1);
  return ads;
}

int Reports(sg::LocalAdsService& ads, const std::string& name) {
  int n = 0;
  for (const sg::AdsCall& c : ads.history())
    if (c.kind == sg::AdsCall::Kind::LogEvent && c.name == name) ++n;
  return n;
}

TEST(BaseLevel, SceneDataHoldsFourBasesWithTheirBossesAndThrowables) {
  sg::test::TestWorld w;
  LoadBaseLevel(w, 4);
  BaseLevelManager* baseLevel = w->FindObjectOfType<BaseLevelManager>(true);
  ASSERT_TRUE(baseLevel);
  ASSERT_GE(baseLevel->backgrounds.size(), 4u);
  for (const BaseDesign& b : baseLevel->baseDesigns) {
    EXPECT_LT(b.boss, static_cast<int>(baseLevel->bosses.size()));
    EXPECT_LT(b.boss, static_cast<int>(baseLevel->throwableGroups.size()));
    EXPECT_LT(b.sky, static_cast<int>(baseLevel->skies.size()));
    EXPECT_LT(b.circling, static_cast<int>(baseLevel->circlings.size()));
  }
  EXPECT_EQ(baseLevel->baseDesigns.size(), baseLevel->backgrounds.size());
  for (const auto& boss : baseLevel->bosses) {
    ASSERT_TRUE(boss);
    EXPECT_NE(boss->showsUpInPlace, boss->walksIn) << boss->gameObject().name();
    EXPECT_TRUE(boss->animator && boss->bossCamera && boss->hand && boss->flightRoot && boss->bossSkin);
    if (boss->walksIn) {
      EXPECT_TRUE(boss->walkPoint && boss->reachPoint);
      EXPECT_GE(boss->carriedThrowables.size(), 2u);
    }
  }
  // The clips call every operation that drives the fight.
  std::set<std::string> called;
  for (const char* name : {"BossKong", "BossGodzilla"}) {
    std::string err;
    auto c = w->assets().Find<sg::AnimatorController>(name, err);
    ASSERT_TRUE(c) << err;
    for (const sg::AnimationClip& clip : c->clips)
      for (const sg::AnimationEvent& e : clip.events) called.insert(e.function);
  }
  for (const char* op : {"Collect", "TakeCarried", "Throw", "TurnToPile", "TurnToThrow", "PlaySound", "PlayDeathSound",
                         "PlaySquidAudio", "PlayEntryParticle", "Shake"})
    EXPECT_TRUE(called.count(op)) << op;
}

// Plays the level with the bot until it is won or lost; checks the boss met the bot's answer.
void PlayToTheEnd(int levelNumber, sg::app::BossChoice choice) {
  sg::test::TestWorld w;
  sg::LocalAdsService* ads = LoadBaseLevel(w, levelNumber);
  sg::app::SetBossChoice(*w, choice);
  sg::app::Bot& bot = sg::app::InstallBot(*w, {});
  bool won = false, failed = false;
  Boss* boss = nullptr;
  for (int frame = 0; frame < 120 * 60 && !won && !failed; ++frame) {
    bot.Frame();
    w->Step(sg::test::kFrame);
    if (frame == 2) {
      EXPECT_STREQ(bot.strategyName(), "boss");
    }
    if (!boss) boss = w->FindObjectOfType<Boss>();
    LevelInterface* ui = LevelInterface::Instance.get();
    won = ui && ui->isLevelWon;
    failed = ui && ui->isLevelFailed;
  }
  EXPECT_TRUE(won);
  EXPECT_FALSE(failed);
  ASSERT_TRUE(boss);
  // The win raises the map level at once, before the map's animation shows it.
  EXPECT_EQ(w->prefs().GetInt("maplevelPref", 1), 2);
  bool fought = choice == sg::app::BossChoice::Fight;
  EXPECT_EQ(boss->isFighting, fought);
  EXPECT_EQ(boss->isDead(), fought);
  EXPECT_EQ(Reports(*ads, "optionalLevelStarted"), fought ? 1 : 0);
  EXPECT_EQ(Reports(*ads, "optionalLevelCompleted"), fought ? 1 : 0);
  // The map on the win panel shows the new level and rank, and saves it once.
  w.Seconds(2.5f);
  EXPECT_EQ(w->prefs().GetInt("maplevelPref", 1), 2);
  if (LevelMapPanel* map = w->FindObjectOfType<LevelMapPanel>()) {
    ASSERT_TRUE(map->rankText && map->rankNames.size() > 2);
    EXPECT_EQ(map->rankText->text, map->rankNames[1]);
  }
  if (fought) {
    // The fight's skin is collected without an ad; the boss fell facing its camera and its
    // platform stayed on the ground.
    int skinAds = 0;
    for (const sg::AdsCall& c : ads->history())
      if (c.kind == sg::AdsCall::Kind::ShowRewarded && c.name == "BaseLevel_EpicSkinrewards") ++skinAds;
    EXPECT_EQ(skinAds, 0);
    EXPECT_NEAR(boss->transform().localEulerAngles().y, boss->throwRotation.y, 0.5f);
    sg::Transform* stage = boss->transform().Find("Stage");
    ASSERT_TRUE(stage);
    EXPECT_GT(stage->up().y, 0.99f) << "the platform stood up in front of the camera";
  }
}

// While the bases loop, the map's next boss is the next base's, not the one just met.
TEST(BaseLevel, TheMapNamesTheNextBaseWhileLooping) {
  sg::test::TestWorld w;
  w->prefs().SetInt("bossRandomLevelNoPref", 1);
  LoadBaseLevel(w, 24);
  BaseLevelManager* baseLevel = w->FindObjectOfType<BaseLevelManager>(true);
  LevelMapPanel* map = w->FindObjectOfType<LevelMapPanel>(true);
  ASSERT_TRUE(baseLevel && map && map->nextBossName && baseLevel->baseDesigns.size() > 2);
  EXPECT_EQ(baseLevel->baseNumber, 1);
  map->SetText(baseLevel->bossNumber);
  const int next = baseLevel->baseDesigns[2].boss;
  ASSERT_LT(next, static_cast<int>(map->bossNames.size()));
  EXPECT_EQ(map->nextBossName->text, map->bossNames[static_cast<std::size_t>(next)]);
}

TEST(BaseLevel, AutoplaySkipsTheFirstBossToAWin) { PlayToTheEnd(4, sg::app::BossChoice::Skip); }

TEST(BaseLevel, AutoplayFightsTheFirstBossToAWin) { PlayToTheEnd(4, sg::app::BossChoice::Fight); }

// Level 10: the walking boss, whose throws hurt; the bot shoots them down.
TEST(BaseLevel, AutoplayFightsTheSecondBossToAWin) { PlayToTheEnd(9, sg::app::BossChoice::Fight); }

}  // namespace
}  // namespace game::test
