// The shipped rocket run played headless by the autoplay bot through the end zone's air
// strike: the bot sends the carrier when the panel shows, its bombs break the towers beside the
// row, and the level ends once, in the outcome its stars give.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/services.h"
#include "bombrun/air_strike.h"
#include "bombrun/bomb_carrier.h"
#include "bombrun/breakable_building.h"
#include "city_fixture.h"
#include "common/test_world.h"
#include "finale/end_sequence.h"
#include "platform/ads_service.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

// The status and tower fields are rewritten on each observed frame, so they end up holding the
// last one. entered, paused and the two whistle readings are taken once, on the first frame that
// shows their event.
struct StrikeRun {
  bool offered = false, sent = false, over = false;
  bool won = false, failed = false;
  int stars = 0, towers = 0, broken = 0, breakable = 0;  // breakable: needing no more stars than the run has
  int completed = 0, failedEvents = 0;
  bool dropAtFinale = false;  // "bombdrop" played as the swarm entered the end zone
  bool dropAfterFirstBomb = true;  // ... and still played once the first bomb had paused it
  bool entered = false, paused = false;
};

// A missing manager, sound or source also reads as not playing, so a false result means silence
// only beside an earlier true one, which dropAtFinale supplies.
bool Playing(const char* sound) {
  AudioManager* am = AudioManager::instance.get();
  Sound* s = am ? am->Find(sound) : nullptr;
  return s && s->source && s->source->isPlaying();
}

StrikeRun Play() {
  sg::log::Logger()->set_level(spdlog::level::err);
  sg::World world(sg::WorldOptions{3, sg::test::DataDir()});
  sg::app::Options o;
  o.headless = true;
  o.autoplay = true;
  InstallGame(world, o);
  auto loaded = world.scenes().LoadNow("RocketRun");
  EXPECT_TRUE(loaded) << loaded.error();
  StrikeRun out;
  if (!loaded) return out;
  // A changed count means the level has been left. The loop then stops before it reads objects of
  // another scene into the result.
  const int loads = world.scenes().loadsCompleted();
  const float dt = 1.0f / 30;
  for (int f = 0; f < static_cast<int>(90 / dt) && !world.failed(); ++f) {
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    if (world.scenes().loadPending() || world.scenes().loadsCompleted() != loads) break;
    LevelInterface* ui = LevelInterface::Instance.get();
    AirStrike* strike = world.FindObjectOfType<AirStrike>();
    EndSequence* end = world.FindObjectOfType<EndSequence>();
    // Frames on which one of the three is absent leave the result as it was.
    if (!ui || !strike || !end) continue;
    if (end->entered() && !out.entered) {
      out.entered = true;
      out.dropAtFinale = Playing("bombdrop");
    }
    // Read after the step that raised the flag, so the whistle should already be silent.
    // dropAfterFirstBomb starts true, so a run without a bomb hit cannot pass the final check by
    // default.
    if (LevelSession::Instance && LevelSession::Instance->pauseBombSound && !out.paused) {
      out.paused = true;
      out.dropAfterFirstBomb = Playing("bombdrop");
    }
    out.offered = strike->offered();
    out.sent = strike->sent();
    out.over = strike->over();
    out.stars = ui->stars;
    out.won = ui->winPanel && ui->winPanel->activeSelf();
    out.failed = ui->failPanel && ui->failPanel->activeSelf();
    // Counted afresh because the stars may change between frames. With 2 stars, towers needing 0,
    // 2 and 3 give breakable 2.
    out.towers = out.broken = out.breakable = 0;
    for (BreakableBuilding* b : end->gameObject().GetComponentsInChildren<BreakableBuilding>(true)) {
      ++out.towers;
      if (b->IsBroken()) ++out.broken;
      if (b->starsToBreak <= out.stars) ++out.breakable;
    }
    // The finale can show a panel while the carrier is still flying; stopping then would miss the
    // last towers and leave over false.
    if ((out.won || out.failed) && out.over) break;
  }
  EXPECT_FALSE(world.failed()) << world.failure();
  // The history keeps repeated events, so a level reported twice gives 2 here, which the panels
  // alone would not reveal.
  if (auto* ads = world.TryGet<sg::LocalAdsService>())
    for (const sg::AdsCall& c : ads->history()) {
      if (c.kind != sg::AdsCall::Kind::LogEvent) continue;
      if (c.name == "missionCompleted") ++out.completed;
      if (c.name == "missionFailed") ++out.failedEvents;
    }
  sg::log::Logger()->set_level(spdlog::level::info);
  return out;
}

TEST(AirStrikeRun, TheBotSendsTheStrikeItsBombsBreakTheTowersAndTheLevelIsWonOnce) {
  StrikeRun r = Play();
  EXPECT_TRUE(r.offered);
  EXPECT_TRUE(r.sent) << "the bot pressed the air-strike button";
  EXPECT_TRUE(r.over);
  ASSERT_GE(r.stars, 1);
  EXPECT_TRUE(r.won);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.completed, 1) << "the strike and the finale both end the level; it is reported once";
  EXPECT_EQ(r.failedEvents, 0);
  // Without a tower, the comparison of broken with breakable would pass as 0 == 0.
  EXPECT_GT(r.towers, 0);
  EXPECT_EQ(r.broken, r.breakable) << "every tower that needs no more stars than the run has, and no other";
  EXPECT_TRUE(r.dropAtFinale);
  EXPECT_TRUE(r.paused) << "the first bomb on a tower paused the falling whistle";
  EXPECT_FALSE(r.dropAfterFirstBomb);
}

}  // namespace
}  // namespace game::test
