// The shipped plane level: its data holds what the waves, planes and gun rely on, the gun hits
// what its crosshair rests on, and the autoplay bot wins plane levels headless and moves the
// plane-level counter on.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "plane/air_wave_manager.h"
#include "plane/enemy_plane.h"
#include "plane/gun_bullet.h"
#include "plane/player_plane.h"
#include "plane/gun_turret.h"
#include "plane/wave_plan.h"
#include "rocketrun/enemy_missile.h"
#include "platform/event_system.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "platform/scene.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

void LoadPlaneLevel(sg::test::TestWorld& w) {
  sg::InstallRenderData(*w);
  auto list = w->scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(list) << list.error();
  auto r = w->scenes().LoadNow("PlaneLevel");
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

TEST(PlaneLevel, EveryShippedWavePlanReads) {
  std::ifstream in(sg::test::DataDir() + "/assets/waveSpawners.json");
  ASSERT_TRUE(in);
  nlohmann::json table = nlohmann::json::parse(in);
  sg::test::TestWorld w;
  int plans = 0;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it.key() == "comment") continue;
    std::string err;
    EXPECT_TRUE(w->assets().Find<WavePlan>(it.key(), err)) << it.key() << ": " << err;
    ++plans;
  }
  EXPECT_GE(plans, 8);
}

TEST(PlaneLevel, SceneDataHoldsWhatTheWavesPlanesAndGunNeed) {
  sg::test::TestWorld w;
  LoadPlaneLevel(w);
  LevelSession* levelSession = LevelSession::Instance.get();
  ASSERT_TRUE(levelSession);
  EXPECT_TRUE(levelSession->isPlaneLevel);
  ASSERT_TRUE(levelSession->playerPlane);
  EXPECT_TRUE(levelSession->playerPlane->GetComponent<PlayerPlane>());

  AirWaveManager* waves = w->FindObjectOfType<AirWaveManager>(true);
  ASSERT_TRUE(waves);
  ASSERT_GE(waves->wavePlans.size(), 8u);
  EXPECT_TRUE(waves->demoHoldPoint);  // the first level's demonstration point
  for (const auto& plan : waves->wavePlans) {
    ASSERT_TRUE(plan);
    // A wave of no planes would never end, and every plane flies only once.
    for (int n : plan->planesPerWave) EXPECT_GT(n, 0) << plan->name;
    int total = std::accumulate(plan->planesPerWave.begin(), plan->planesPerWave.end(), 0);
    EXPECT_LE(total, static_cast<int>(waves->planes.size())) << plan->name;
  }

  GunTurret* gun = w->FindObjectOfType<GunTurret>(true);
  ASSERT_TRUE(gun);
  std::size_t gunNumbers = gun->guns.size();
  EXPECT_EQ(gun->firstDoubleGuns.size(), gunNumbers);
  EXPECT_EQ(waves->gunBlastEffects.size(), gunNumbers);
  EXPECT_EQ(waves->gunHitEffects.size(), gunNumbers);
  EXPECT_FALSE(gun->bullets.empty());
  EXPECT_EQ(gun->bullets.size(), gun->secondBullets.size());
  for (auto* pool : {&gun->bullets, &gun->secondBullets})
    for (auto& b : *pool) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->gameObject().layer, GunTurret::kBulletLayer);
      EXPECT_GE(b->childCount(), static_cast<int>(gunNumbers));  // a look for every gun number
      EXPECT_TRUE(b->gameObject().GetComponent<GunBullet>());
    }

  for (EnemyPlane* p : w->FindObjectsOfType<EnemyPlane>(true)) {
    ASSERT_TRUE(p->typeModels);
    for (int t = 0; t < EnemyPlane::kTypes; ++t) {
      sg::Transform* kind = p->typeModels->GetChild(t);
      ASSERT_TRUE(kind && kind->GetChild(1));
      EXPECT_GE(kind->GetChild(1)->childCount(), static_cast<int>(p->debrisEffects.size()));
    }
    EXPECT_GE(p->missiles.size(), 2u);
    EXPECT_GE(p->bigMissiles.size(), 2u);
    EXPECT_TRUE(p->Cam);
  }
}

// The first plane level, and the fifth, whose last wave waits: two planes hold side by side at
// the same range until shot (a bot that re-chose the nearer one every frame swung between them).
TEST(PlaneLevel, AutoplayWinsPlaneLevelsAndMovesTheCounterOn) {
  for (int level : {0, 4}) {
    SCOPED_TRACE("plane level " + std::to_string(level + 1));
    sg::test::TestWorld w;
    w->prefs().SetInt("planelevelNoPref", level);
    LoadPlaneLevel(w);
    sg::app::Bot& bot = sg::app::InstallBot(*w, {});
    bool won = false;
    for (int frame = 0; frame < 90 * 60 && w->prefs().GetInt("planelevelNoPref", 0) == level; ++frame) {
      bot.Frame();
      if (frame == 1) {
        EXPECT_STREQ(bot.strategyName(), "plane");
      }
      w->Step(sg::test::kFrame);
      if (LevelInterface* ui = LevelInterface::Instance.get(); ui && ui->isLevelWon) won = true;
    }
    EXPECT_TRUE(won);
    EXPECT_EQ(w->prefs().GetInt("planelevelNoPref", 0), level + 1);
    EXPECT_EQ(w->prefs().GetInt("levelNoPref", 0), 1);
  }
}

// The camera rides above the barrels; the shots must still meet what the crosshair rests on. A
// rocket homing on the player is the smallest thing to hit, and one that gets through fails
// the level.
TEST(PlaneLevel, ARocketComingStraightAtTheGunIsShotDownWithTheCrosshairOnIt) {
  for (bool twoBarrels : {false, true}) {
    SCOPED_TRACE(twoBarrels ? "double gun" : "single gun");
    sg::test::TestWorld w;
    LoadPlaneLevel(w);
    LevelSession* levelSession = LevelSession::Instance.get();
    GunTurret* gun = w->FindObjectOfType<GunTurret>();
    EnemyPlane* carrier = w->FindObjectOfType<EnemyPlane>(true);
    ASSERT_TRUE(levelSession && gun && gun->mainCamera && carrier && !carrier->missiles.empty());
    levelSession->isDoubleGun = twoBarrels;
    gun->SetUpGuns(true);
    // No waves: only this rocket flies, once the level has begun and the camera has come down
    // onto the gun.
    if (AirWaveManager* waves = w->FindObjectOfType<AirWaveManager>()) waves->gameObject().SetActive(false);
    ASSERT_TRUE(LevelInterface::Instance);
    LevelInterface::Instance->StartGame();
    w.Frames(3 * 60);
    EnemyMissile* rocket = carrier->missiles[0].get();
    ASSERT_TRUE(rocket);
    rocket->transform().SetParent(nullptr, true);
    rocket->gameObject().SetActive(true);
    w.Frames(1);
    const sg::Transform& cam = *gun->mainCamera;
    rocket->transform().SetPosition(cam.position() + cam.forward() * 40);
    auto& finger = sg::Input::Of(*w).Add<sg::ManualInput>();
    finger.Down(sg::Screen::Of(*w).size() * 0.5f);
    const float health = gun->health;
    for (int frame = 0; frame < 15 * 60 && rocket->gameObject().activeSelf(); ++frame) w->Step(sg::test::kFrame);
    EXPECT_FALSE(rocket->gameObject().activeSelf()) << "the rocket flew on";
    EXPECT_EQ(gun->health, health) << "the rocket reached the player";
  }
}

// The x2 GUN offer is a button while it shows: pressing it runs the "DoubleGun" ad and swaps in
// the double gun; the offer then goes away.
TEST(PlaneLevel, TheDoubleGunOfferCanBeTakenWhileItShows) {
  sg::test::TestWorld w;
  sg::app::Options o;
  o.headless = true;
  auto services = sg::app::InstallServices(*w, o);
  ASSERT_TRUE(services) << services.error();
  LoadPlaneLevel(w);
  LevelSession* levelSession = LevelSession::Instance.get();
  ASSERT_TRUE(levelSession && LevelInterface::Instance);
  LevelInterface::Instance->StartGame();
  w.Frames(30);
  sg::GameObject* offer = w.Find("/LevelUI/Gameplay/DoubleGun");
  ASSERT_TRUE(offer && offer->activeInHierarchy());
  EXPECT_EQ(sg::EventSystem::Of(*w).Press("/LevelUI/Gameplay/DoubleGun"), sg::PressOutcome::Clicked);
  w.Frames(3 * 60);
  EXPECT_TRUE(levelSession->isDoubleGun);
  ASSERT_TRUE(levelSession->doubleGun);
  EXPECT_TRUE(levelSession->doubleGun->activeSelf());
  EXPECT_FALSE(offer->activeSelf());
}

// A drag on the start menu belongs to the menu: the gun turns only once the level has started.
TEST(PlaneLevel, DraggingOnTheStartMenuLeavesTheGunStill) {
  sg::test::TestWorld w;
  LoadPlaneLevel(w);
  GunTurret* gun = w->FindObjectOfType<GunTurret>();
  ASSERT_TRUE(gun && LevelInterface::Instance);
  auto& finger = sg::Input::Of(*w).Add<sg::ManualInput>();
  auto drag = [&] {
    const sg::Vector2 mid = sg::Screen::Of(*w).size() * 0.5f;
    finger.Down(mid);
    for (int i = 1; i <= 20; ++i) {
      finger.Move(mid + sg::Vector2(12.0f * static_cast<float>(i), 0));
      w.Frames(1);
    }
    finger.Up(mid + sg::Vector2(240, 0));
    w.Frames(1);
  };
  const sg::Quaternion before = gun->transform().localRotation();
  drag();
  EXPECT_LT(sg::Quaternion::Angle(before, gun->transform().localRotation()), 0.01f) << "turned on the menu";
  LevelInterface::Instance->StartGame();
  w.Frames(3 * 60);
  const sg::Quaternion started = gun->transform().localRotation();
  drag();
  EXPECT_GT(sg::Quaternion::Angle(started, gun->transform().localRotation()), 1.0f) << "the drag no longer aims";
}

// Once the designed plane levels are done, the plan is the one of a plane the unlock meter
// picks among those still locked, so the win never offers an owned plane; with every plane
// owned any plan may come, the later ones too.
TEST(PlaneLevel, AfterTheDesignedLevelsThePlanOffersALockedPlane) {
  const char* owned[] = {"Jet1", "Jet2", "Jet4", "Jet5"};  // Jet3 (shop index 3) is left
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    sg::test::TestWorld w(seed);
    w->prefs().SetInt("planelevelNoPref", 9);
    for (const char* jet : owned) w->prefs().SetInt(jet, 1);
    LoadPlaneLevel(w);
    AirWaveManager* waves = AirWaveManager::Instance.get();
    ASSERT_TRUE(waves);
    EXPECT_EQ(waves->UnlockedPlane() + 1, 3) << "plan " << waves->planNumber << " offers another plane";
  }
  std::set<int> plans;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    sg::test::TestWorld w(seed);
    w->prefs().SetInt("planelevelNoPref", 9);
    for (const char* jet : {"Jet1", "Jet2", "Jet3", "Jet4", "Jet5"}) w->prefs().SetInt(jet, 1);
    LoadPlaneLevel(w);
    ASSERT_TRUE(AirWaveManager::Instance);
    plans.insert(AirWaveManager::Instance->planNumber);
  }
  EXPECT_GT(*plans.rbegin(), 4) << "the plans after the designed levels are never played";
}

// The wave panel numbers the wave under way, and an enemy the camera does not show gets a
// marker at the screen edge.
TEST(PlaneLevel, TheWaveIsNumberedAndUnseenEnemiesAreMarked) {
  sg::test::TestWorld w;
  LoadPlaneLevel(w);
  AirWaveManager* waves = AirWaveManager::Instance.get();
  ASSERT_TRUE(waves && waves->waveText && LevelInterface::Instance && !waves->markers.empty());
  const int total = waves->WaveCount();
  EXPECT_EQ(waves->waveText->text, "1/" + std::to_string(total));
  EXPECT_EQ(sg::EventSystem::Of(*w).Press("/LevelUI/Menu/StartButton"), sg::PressOutcome::Clicked);
  w.Frames(4 * 60);

  ASSERT_FALSE(waves->startPlanes.empty());
  EnemyPlane* plane = waves->startPlanes[0].get();
  ASSERT_TRUE(plane && waves->mainCamera);
  const sg::Transform& cam = waves->mainCamera->transform();
  plane->transform().SetPosition(cam.position() - cam.forward() * 30);
  // Handed out in the frame's updates, placed by the event system at the next frame's start.
  w.Frames(2);
  sg::OffscreenIndicator* marker = nullptr;
  for (auto& m : waves->markers)
    if (m && m->target.get() == &plane->transform()) marker = m.get();
  ASSERT_TRUE(marker) << "no marker for the plane behind the camera";
  ASSERT_TRUE(marker->arrow);
  EXPECT_TRUE(marker->arrow->gameObject().activeInHierarchy());

  const int first = waves->targetsLeft;
  for (auto& p : std::vector<sg::Ref<EnemyPlane>>(waves->startPlanes.begin(), waves->startPlanes.begin() + first))
    if (p) p->Dead();
  EXPECT_EQ(waves->waveText->text, "2/" + std::to_string(total));
}

}  // namespace
}  // namespace game::test
