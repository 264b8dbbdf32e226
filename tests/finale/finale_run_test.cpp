// The shipped rocket-run scene played headless by the autoplay bot through the finale: a good
// run breaks buildings, stores the high score and ends in the win panel with stars; a poor run
// ends in the fail panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "bombrun/air_strike.h"
#include "finale/end_sequence.h"
#include "finale/target_building.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

struct RunResult {
  bool won = false, failed = false;
  int stars = 0, broken = 0;
  int highScore = -1;
  bool strikeSent = false, bossHit = false, bossDead = false;
  int boardFrames = 0;    // frames of the finale with the POWER board up
  int boardCovered = 0;   // of them, frames where a rocket in front of it lay inside it on screen
};

// Whether a rocket of the swarm, nearer the camera than the board, lies inside the board's
// rectangle on screen.
bool RocketOverBoard(const sg::Camera& cam, const SwarmController& swarm) {
  sg::GameObject* board = swarm.board.get();
  auto* rect = board ? board->GetComponent<sg::RectTransform>() : nullptr;
  if (!rect) return false;
  float x0 = 2, y0 = 2, x1 = -2, y1 = -2, depth = 0;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      sg::Vector3 v = cam.WorldToViewportPoint(
          board->transform().TransformPoint({sx * rect->sizeDelta.x, sy * rect->sizeDelta.y, 0}));
      x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
      depth = std::max(depth, v.z);
    }
  for (const auto& r : swarm.activeRockets) {
    if (!r || !r->activeInHierarchy()) continue;
    sg::Vector3 v = cam.WorldToViewportPoint(r->transform().position());
    if (v.z > 0 && v.z < depth && v.x > x0 && v.x < x1 && v.y > y0 && v.y < y1) return true;
  }
  return false;
}

// Bought upgrades before the run: the saved level and rocket count.
struct Bought {
  int level = 1, count = 1;
};

RunResult Play(bool poor, Bought bought = {}) {
  sg::log::Logger()->set_level(spdlog::level::err);
  sg::World world(sg::WorldOptions{3, sg::test::DataDir()});
  auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  EXPECT_TRUE(build) << build.error();
  sg::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.autoplayStyle = poor ? "poor" : "good";
  auto services = sg::app::InstallServices(world, o);
  EXPECT_TRUE(services) << services.error();
  if (bought.level > 1 || bought.count > 1) {
    world.prefs().SetInt("rocketUpgradeLevelPref", bought.level / 10 + 1);
    world.prefs().SetInt("currentLevelPref", bought.level);
    world.prefs().SetInt("rocketCountLevelPref", bought.count);
    world.prefs().SetInt("currentCountPref", bought.count);
  }
  auto loaded = world.scenes().LoadNow("RocketRun");
  EXPECT_TRUE(loaded) << loaded.error();
  RunResult out;
  if (!loaded) return out;
  // Thirty frames a second: the bot and the finale do not depend on the frame rate.
  const float dt = 1.0f / 30;
  for (int f = 0; f < static_cast<int>(60 / dt) && !world.failed(); ++f) {
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
    LevelInterface* ui = world.FindObjectOfType<LevelInterface>();
    if (!ui) break;
    out.won = ui->winPanel && ui->winPanel->activeSelf();
    out.failed = ui->failPanel && ui->failPanel->activeSelf();
    out.stars = ui->stars;
    if (auto* s = world.FindObjectOfType<SwarmController>()) {
      out.broken = s->targetsDestroyed;
      sg::Camera* cam = sg::Camera::main(world);
      // Once the board has grown in over the row.
      if (s->inEndSequence && cam && s->board && s->board->activeInHierarchy() &&
          s->board->transform().localScale().x >= s->endBoardScale * 0.01f * 0.99f) {
        ++out.boardFrames;
        if (RocketOverBoard(*cam, *s)) ++out.boardCovered;
      }
    }
    if (auto* strike = world.FindObjectOfType<AirStrike>()) out.strikeSent = out.strikeSent || strike->sent();
    for (TargetBuilding* b : world.FindObjectsOfType<TargetBuilding>())
      if (b->isBoss) {
        out.bossHit = out.bossHit || b->Struck();
        out.bossDead = out.bossDead || b->isBossDead;
      }
    if (out.won || out.failed) break;
  }
  EXPECT_FALSE(world.failed()) << world.failure();
  out.highScore = world.prefs().GetInt("HighscoreBoardNoPref", -1);
  sg::log::Logger()->set_level(spdlog::level::info);
  return out;
}

TEST(FinaleRun, AGoodRunBreaksBuildingsAndWinsWithStars) {
  RunResult r = Play(false);
  EXPECT_TRUE(r.won);
  EXPECT_GE(r.stars, 1);
  EXPECT_GE(r.broken, 1);
  EXPECT_EQ(r.highScore, r.broken - 1) << "the farthest building broken, counted from 0";
}

TEST(FinaleRun, WithThePowerForItTheGoodBotBreaksTheWholeRowAndTheBossDespiteItsAirStrike) {
  // 250 levels times 200 rockets is well above the row's health with the boss's.
  RunResult r = Play(false, {.level = 250, .count = 200});
  EXPECT_TRUE(r.strikeSent) << "the bot took the air strike";
  EXPECT_TRUE(r.bossHit) << r.broken << " buildings broken";
  EXPECT_TRUE(r.bossDead) << r.broken << " buildings broken";
  EXPECT_TRUE(r.won);
}

TEST(FinaleRun, NoRocketDrawsOverThePowerBoard) {
  RunResult r = Play(false, {.level = 20, .count = 60});
  EXPECT_GT(r.boardFrames, 0);
  EXPECT_EQ(r.boardCovered, 0) << "of " << r.boardFrames << " frames";
}

TEST(FinaleRun, APoorRunEndsInTheFailPanel) {
  RunResult r = Play(true);
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.stars, 0);
}

}  // namespace
}  // namespace game::test
