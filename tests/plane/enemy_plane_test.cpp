// Enemy planes: type and health by the level's unlock number, the roll of the approach, the
// health bar over bullet hits, and a carrier's rocket launches.
#include "plane/enemy_plane.h"

#include <gtest/gtest.h>

#include <set>

#include "plane/air_wave_manager.h"
#include "plane/plane_fixture.h"
#include "plane/enemy_health_bar.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/enemy_missile.h"

namespace game::test {
namespace {

Json Plan(Json waves, int unlock) { return {{"Level", {{"planesPerWave", waves}, {"unlockedPlane", unlock}}}}; }

Json BarObject() {
  return {{"name", "Bar"},
          {"scale", {0.5, 0.5, 0.5}},
          {"components", {{{"type", "EnemyHealthBar"}, {"fill", "Fill"}}}},
          {"children", {{{"name", "Fill"}, {"components", {{{"type", "Image"}, {"imageType", "Filled"}}}}}}}};
}

// Loads a level whose first wave sends `planes` planes with the given unlock number and
// health by type, and lets them begin.
void LoadLevel(sg::test::TestWorld& w, int planes, int unlock, Json health = {2, 2, 2, 2}) {
  Json waves = WavesObject(planes, Plan({planes}, unlock));
  for (auto& p : waves["children"][0]["children"]) p["components"][0]["health"] = health;
  LoadScene(w, Scene(Json::array({waves, BarObject(), UiObject()}), Plan({planes}, unlock)));
  w.Frames(1);  // the spawned planes begin
}

EnemyPlane& Plane(sg::test::TestWorld& w, int i) {
  return *w.Find("Waves/Planes/P" + std::to_string(i))->GetComponent<EnemyPlane>();
}

TEST(EnemyPlane, UnlockNumberZeroSendsOnlyTheFirstType) {
  sg::test::TestWorld w;
  LoadLevel(w, 4, 0, {1, 2, 3, 4});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Plane(w, i).PlaneType(), 0);
    EXPECT_FLOAT_EQ(Plane(w, i).totalHealth(), 1);
    EXPECT_FLOAT_EQ(Plane(w, i).chaseSpeed, 3);
  }
}

TEST(EnemyPlane, HighUnlockNumbersUseEveryTypeWithTheHealthOfTheLast) {
  sg::test::TestWorld w;
  LoadLevel(w, 8, 5, {1, 2, 3, 4});
  std::set<int> types;
  for (int i = 0; i < 8; ++i) {
    EnemyPlane& p = Plane(w, i);
    EXPECT_GE(p.PlaneType(), 0);
    EXPECT_LE(p.PlaneType(), 3);
    EXPECT_FLOAT_EQ(p.totalHealth(), 4);
    EXPECT_FLOAT_EQ(p.chaseSpeed, 6);
    EXPECT_TRUE(w.Find("Waves/Planes/P" + std::to_string(i) + "/Rot/Curve/Types/Type" + std::to_string(p.PlaneType()) +
                       "/Model")->activeInHierarchy());
    types.insert(p.PlaneType());
  }
  EXPECT_GT(types.size(), 1u);
}

TEST(EnemyPlane, RollsAwayFromItsSideAndBack) {
  struct Case {
    float x;
    float lo, hi;
  };
  for (Case c : {Case{30, -60, -40}, Case{-30, 40, 60}}) {
    SCOPED_TRACE(c.x);
    sg::test::TestWorld w;
    ASSERT_NO_FATAL_FAILURE(LoadScene(w, Scene(Json::array({PlaneObject("P"), {{"name", "Hold"}, {"position", {0, 5, 40}}}}))));
    EnemyPlane& p = *w.Find("/P")->GetComponent<EnemyPlane>();
    p.MovePlane({c.x, 10, 100}, &w.Find("Hold")->transform());
    EXPECT_TRUE(p.isMoving());
    w.Seconds(EnemyPlane::kRollSeconds);
    float z = sg::Mathf::DeltaAngle(0, w.Find("/P/Rot/Curve")->transform().localEulerAngles().z);
    EXPECT_GE(z, c.lo - 1);
    EXPECT_LE(z, c.hi + 1);
    w.Seconds(EnemyPlane::kApproachSeconds - EnemyPlane::kRollSeconds + 0.1f);
    EXPECT_NEAR(sg::Mathf::DeltaAngle(0, w.Find("/P/Rot/Curve")->transform().localEulerAngles().z), 0, 0.01f);
    EXPECT_TRUE(p.AtHold());
    EXPECT_FALSE(p.isMoving());
    EXPECT_NEAR(p.transform().position().z, 40, 1e-3);
  }
}

TEST(EnemyPlane, HealthTwoTakesThreeBulletsWithTheBarAtTwoThirdsThenOneThird) {
  sg::test::TestWorld w;
  LoadLevel(w, 1, 0);
  EnemyPlane& p = Plane(w, 0);
  EnemyHealthBar& bar = *w.Find("Bar")->GetComponent<EnemyHealthBar>();
  p.healthBar = &bar;
  sg::Image& fill = *w.Find("Bar/Fill")->GetComponent<sg::Image>();
  sg::Collider& shot = TaggedVolume(w, "bullet");
  auto hit = [&] {
    shot.gameObject().SetActive(true);
    p.OnTriggerEnter(shot);
    EXPECT_FALSE(shot.gameObject().activeSelf());  // the plane takes the bullet out
    w.Seconds(0.3f);
  };
  hit();
  EXPECT_NEAR(fill.fillAmount(), 2.0f / 3, 1e-4);
  EXPECT_TRUE(bar.isNewPlane);
  EXPECT_EQ(bar.transform().parent(), &p.transform());
  hit();
  EXPECT_NEAR(fill.fillAmount(), 1.0f / 3, 1e-4);
  EXPECT_FALSE(bar.isNewPlane);
  EXPECT_FALSE(p.isDead());
  hit();
  EXPECT_TRUE(p.isDead());
  EXPECT_EQ(bar.transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(bar.transform().localScale().x, 0);
  EXPECT_EQ(p.gameObject().tag(), "Untagged");
  EXPECT_EQ(AirWaveManager::Instance->killCount, 1);
  // Debris flies and the effects ride on it; the wreck goes 3 s later.
  EXPECT_TRUE(w.Find("Waves/Planes/P0/Rot/Curve/Types/Type0/Debris/Piece0")->activeSelf());
  EXPECT_NE(w.Find("Fx0"), nullptr);
  // (The last plane of the level also starts the win's slow motion, which stretches the wait.)
  w.Seconds(EnemyPlane::kDebrisSeconds - 0.5f);
  EXPECT_NE(w.Find("/Waves/Planes/P0"), nullptr);
  w.Seconds(4);
  EXPECT_EQ(w.Find("/Waves/Planes/P0"), nullptr);
}

TEST(EnemyPlane, ACarrierWithFourRocketsLaunchesThreeRaisingTheWaveCount) {
  // The type is drawn when the plane begins: look for a run whose plane is a small carrier.
  for (std::uint64_t seed = 1; seed < 64; ++seed) {
    sg::test::TestWorld w(seed);
    LoadLevel(w, 1, 3);
    EnemyPlane& p = Plane(w, 0);
    if (p.PlaneType() != 2) continue;
    AirWaveManager& waves = *AirWaveManager::Instance;
    waves.ReleaseStartPlanes();
    for (int i = 0; i < 400 && !p.AtHold(); ++i) w.Frames(1);
    ASSERT_TRUE(p.AtHold());
    EXPECT_EQ(p.MissilesLaunched(), 0);
    auto launched = [&] { return p.MissilesLaunched(); };
    w.Frames(1);
    EXPECT_EQ(launched(), 1);  // the first at once
    EXPECT_EQ(waves.targetsLeft, 2);
    w.Seconds(0.9f);
    EXPECT_EQ(launched(), 1);
    w.Seconds(0.2f);
    EXPECT_EQ(launched(), 2);  // the second after missileDelay (1 s)
    EXPECT_EQ(waves.targetsLeft, 3);
    w.Seconds(1.4f);
    EXPECT_EQ(launched(), 2);  // the third 1.5 to 4.1 s later
    w.Seconds(2.8f);
    EXPECT_EQ(launched(), 3);
    EXPECT_EQ(waves.targetsLeft, 4);
    w.Seconds(10);
    EXPECT_EQ(launched(), 3);  // never the last one
    EXPECT_EQ(waves.targetsLeft, 4);
    return;
  }
  FAIL() << "no seed gave a small carrier";
}

TEST(EnemyPlane, RocketHitsReportThroughThePlane) {
  sg::test::TestWorld w;
  LoadLevel(w, 1, 0);
  EnemyPlane& p = Plane(w, 0);
  AirWaveManager& waves = *AirWaveManager::Instance;
  ++waves.targetsLeft;  // a rocket in flight
  sg::GameObject* rocket = w.Find("Waves/Planes/P0/Rockets/R0");
  rocket->SetActive(true);
  w.Frames(1);
  EnemyMissile& r = *rocket->GetComponent<EnemyMissile>();
  sg::Collider& shot = TaggedVolume(w, "bullet");
  r.OnTriggerEnter(shot);  // the first bullet only dents it
  EXPECT_TRUE(rocket->activeSelf());
  EXPECT_EQ(waves.targetsLeft, 2);
  r.OnTriggerEnter(shot);  // the second shoots it down, a target of the wave
  EXPECT_FALSE(rocket->activeSelf());
  EXPECT_EQ(waves.targetsLeft, 1);
  EXPECT_EQ(waves.killCount, 0);  // no kill is counted for a rocket
  (void)p;
}

}  // namespace
}  // namespace game::test
