// The bonus shooter: the vehicles and their two hits, the bonus rockets, the aim trigger's
// auto-fire while the clock runs, the cross-hair ray, steering by mouse and by touch, the
// vehicle chain and the side scenery.
#include <gtest/gtest.h>

#include <set>

#include "bombrun/projectile.h"
#include "bonus/bonus_aim_trigger.h"
#include "bonus/bonus_plane.h"
#include "bonus/bonus_fixture.h"
#include "bonus/bonus_level_manager.h"
#include "bonus/scenery_recycler.h"
#include "bonus/bonus_vehicle.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game::test {
namespace {

// Gives the tests a collider to pass to OnTriggerEnter by hand, so a hit does not depend on two
// moving bodies meeting. The object must have a collider, as the result is not checked.
sg::Collider& VolumeOf(sg::GameObject* go) { return *go->GetComponent<sg::Collider>(); }

// Each active flag adds 0 or 1 to the count.
int ShownModels(BonusVehicle& v) {
  int n = 0;
  for (int i = 0; i < v.models->childCount(); ++i) n += v.models->GetChild(i)->gameObject().activeSelf();
  return n;
}

// A truck starts with health 2 and a rocket takes 1. The first hit leaves it in place with no kill
// counted; the second counts one kill and sends it back to the front of the chain.
TEST(BonusVehicles, TruckSurvivesOneHitAndComesBackFreshAfterTwo) {
  BonusWorld b(BonusScene(), 1);  // the road: trucks
  ASSERT_FALSE(b.Manager().isBoat);
  b.BeginAndRunClock();
  BonusVehicle& truck = b.Vehicle("/Trucks/T0");
  ASSERT_TRUE(truck.gameObject().activeSelf());
  EXPECT_EQ(ShownModels(truck), 1);
  ASSERT_TRUE(truck.rightWheel);
  EXPECT_EQ(truck.rightWheel->gameObject().name(), "WheelR");
  EXPECT_EQ(truck.leftWheel->gameObject().name(), "WheelL");

  Projectile& first = b.Rocket(0);
  // The rocket is fired to make it active, and the hit is then reported directly without waiting
  // for the flight.
  first.FireBonusRocket(truck.transform().position());
  first.OnTriggerEnter(VolumeOf(&truck.gameObject()));
  EXPECT_FALSE(first.gameObject().activeSelf());
  EXPECT_TRUE(truck.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(truck.health, 1);
  EXPECT_EQ(b.Manager().Kills(), 0);

  // Read before the second hit, since the respawn is measured from the chain's front as it was
  // until then.
  const float frontBefore = b.Manager().vehicleSpawnPoint.z;
  Projectile& second = b.Rocket(1);
  second.FireBonusRocket(truck.transform().position());
  second.OnTriggerEnter(VolumeOf(&truck.gameObject()));
  EXPECT_FALSE(second.gameObject().activeSelf());
  EXPECT_EQ(b.Manager().Kills(), 1);
  // Back at the front of the chain with a model chosen again and full health.
  EXPECT_TRUE(truck.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(truck.health, 2);
  EXPECT_EQ(ShownModels(truck), 1);
  EXPECT_TRUE(truck.models->GetChild(truck.Model())->gameObject().activeSelf());
  // The truck must land at least 10 and less than 20 past the old front: with the front at 80,
  // somewhere from 90 up to 100.
  EXPECT_GE(truck.transform().position().z, frontBefore + 10);
  EXPECT_LT(truck.transform().position().z, frontBefore + 20);
  EXPECT_FLOAT_EQ(truck.transform().position().y, -4.5f);
}

TEST(BonusVehicles, ChainLaysOutTheChosenListAheadOfThePlane) {
  BonusWorld b;
  b.Begin();
  b.Seconds(1.6f);
  // The spacing is checked from a start of 40, so the first boat must be past 48.5, and each later
  // one is measured from the boat before it.
  float z = 40;
  for (const char* path : {"/Boats/B0", "/Boats/B1", "/Boats/B2"}) {
    BonusVehicle& v = b.Vehicle(path);
    ASSERT_TRUE(v.gameObject().activeSelf()) << path;
    EXPECT_TRUE(v.isFirstSpawn);
    const sg::Vector3 p = v.transform().position();
    EXPECT_GE(p.x, -3);
    EXPECT_LE(p.x, 3);
    EXPECT_GT(p.z, z + 8.5f);  // 10 to 14 past the one before, which has since driven on a little
    z = p.z;
  }
  for (const char* path : {"/Trucks/T0", "/Trucks/T1", "/Trucks/T2"}) EXPECT_FALSE(b.Find(path)->activeSelf());
  // The plane flying into a vehicle sends it to the front.
  BonusVehicle& v = b.Vehicle("/Boats/B0");
  // B2 is the last boat laid out and z still holds its place, so B0 has to end up beyond it. A
  // collision with the plane is not a kill.
  v.OnTriggerEnter(VolumeOf(b.Find("/Plane/Body")));
  EXPECT_GT(v.transform().position().z, z);
  EXPECT_EQ(b.Manager().Kills(), 0);
}

TEST(BonusRocket, FliesToItsPointInSixTenthsAndTakesTheSessionModel) {
  BonusWorld b;
  // Set before the shot, because the rocket takes over the session's model when it is fired.
  LevelSession::Instance->rocketModel = 2;
  Projectile& r = b.Rocket(0);
  r.FireBonusRocket({30, -4, 40});
  EXPECT_TRUE(r.gameObject().activeSelf());
  EXPECT_EQ(r.model, 2);
  EXPECT_TRUE(b.Find("/Plane/Rot/Muzzle/R0/Models/Rocket2")->activeSelf());
  // The flight of 0.6 s is bracketed: still active after 0.5 s, gone after 0.65 s.
  b.Seconds(0.5f);
  EXPECT_TRUE(r.gameObject().activeSelf());
  b.Seconds(0.15f);
  EXPECT_FALSE(r.gameObject().activeSelf());
  // The model is switched off along with the rocket, so the pooled object can come back with
  // another one.
  EXPECT_FALSE(b.Find("/Plane/Rot/Muzzle/R0/Models/Rocket2")->activeSelf());
}

// A decoy vehicle with a body of its own that stays inside the aim trigger.
Json SceneWithDecoy() {
  Json scene = BonusScene();
  // No real vehicles: only the decoy is ever in the sights.
  At(scene, "Bonus")["components"][0]["boats"] = Json::array();
  At(scene, "Aim")["children"] = Json::array({{{"name", "Decoy"},
                                               {"tag", "enemy"},
                                               {"components",
                                                {{{"type", "Rigidbody"}, {"isKinematic", true}},
                                                 {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 1, 1}}}}}}});
  return scene;
}

// The decoy sits in the trigger from the start, so the shots depend on the clock alone. NextRocket
// is used as the count of shots, which works while it has not wrapped round the four pooled
// rockets.
TEST(BonusAim, FiresOnlyWhileTheClockRunsOnEntryAndEveryHalfSecond) {
  BonusWorld b(SceneWithDecoy());
  BonusAimTrigger& aim = b.Aim();
  b.Begin();
  // The clock starts about one second after the begin: not yet at 0.9 s, running at 1.02 s.
  b.Seconds(0.9f);
  ASSERT_FALSE(b.Manager().isClockRunning);
  EXPECT_EQ(aim.NextRocket(), 0);
  EXPECT_EQ(b.ActiveRockets(), 0);
  b.Seconds(0.12f);
  ASSERT_TRUE(b.Manager().isClockRunning);
  b.Seconds(0.05f);
  EXPECT_EQ(aim.NextRocket(), 1);  // at once
  // About 1.2 s into the clock, the shots at roughly 0, 0.5 and 1.0 s make three.
  b.Seconds(1.15f);
  EXPECT_EQ(aim.NextRocket(), 3);  // and about every half second
  // Less than one frame is left, so the next frame ends the level without the long wait.
  b.Manager().levelSeconds = 0.01f;
  b.Frames(1);
  ASSERT_TRUE(b.Manager().isOver);
  // Long enough for several more shots if the firing had gone on.
  b.Seconds(1.5f);
  EXPECT_EQ(aim.NextRocket(), 3);
}

TEST(BonusAim, CrosshairIsRedOnlyOverAVehicle) {
  Json scene = BonusScene();
  // Without speed the plane and its aim point stay where they are, so the boat can be put into the
  // ray and out of it at fixed places.
  At(scene, "Plane")["components"][0]["moveSpeed"] = 0;
  BonusWorld b(scene);
  b.BeginAndRunClock();
  auto* cross = b.Find("/Hud/Cross")->GetComponent<sg::Image>();
  EXPECT_EQ(cross->color, sg::Color::white());
  sg::Vector3 aim = b.Find("/Aim")->transform().position();
  EXPECT_FLOAT_EQ(aim.y, BonusPlane::kCursorHeight);
  EXPECT_FLOAT_EQ(aim.z, 20);

  sg::GameObject* boat = b.Find("/Boats/B2");
  // Switched on by hand, so the test need not wait until the chain has brought this boat out.
  boat->SetActive(true);
  boat->transform().SetPosition({0, -4.5f, 20});
  b.Frames(1);
  EXPECT_EQ(cross->color, sg::Color(1, 0, 0, 1));
  // Only x changes, from 0 to 10, which is enough to take the boat out of the sights.
  boat->transform().SetPosition({10, -4.5f, 20});
  b.Frames(1);
  EXPECT_EQ(cross->color, sg::Color::white());
}

// The same drag is played in both modes. The plane flies forward either way; the drag shows up as
// a sideways shift with the mouse and as a yaw of the aim pivot on a touch device.
TEST(BonusPlane, MouseSlidesThePlaneButTouchOnADeviceOnlyTurnsTheAim) {
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "mouse");
    Json scene = BonusScene();
    At(scene, "Plane")["components"][0]["isTouchDevice"] = device;
    BonusWorld b(scene);
    auto& input = sg::Input::Of(b.world()).Add<sg::ManualInput>();
    b.BeginAndRunClock();
    BonusPlane& plane = b.Plane();
    plane.EnableMovement();
    const float z0 = plane.planeZ;
    // The press gets a frame of its own before the drag, which then goes from x 300 to 500 in ten
    // steps of 20.
    input.Down({300, 500});
    b.Frames(1);
    for (int i = 1; i <= 10; ++i) {
      input.Move({300.0f + 20 * i, 500});
      b.Frames(1);
    }
    EXPECT_GT(plane.planeZ, z0);
    const float yaw = plane.aimPivot->localEulerAngles().y;
    if (device) {
      EXPECT_FLOAT_EQ(plane.planeX, 0);
      EXPECT_GT(yaw, 0.5f);
      // The yaw stops at 30 degrees; the extra 0.01 allows for rounding.
      EXPECT_LE(yaw, 30.01f);
    } else {
      EXPECT_GT(plane.planeX, 0);
      EXPECT_LE(plane.planeX, plane.maxPlaneX);
      EXPECT_NEAR(yaw, 0, 1e-3);
    }
    EXPECT_FLOAT_EQ(plane.transform().position().x, plane.planeX);
    input.Up({500, 500});
    b.Frames(1);
    // Letting go clears both the turn and the roll within one frame, in either mode.
    EXPECT_FLOAT_EQ(plane.turn, 0);
    EXPECT_FLOAT_EQ(plane.roll, 0);
  }
}

TEST(BonusPlane, LevelsOutWhenTheLevelIsOverAndFliesOnAtTheEndSpeed) {
  BonusWorld b;
  b.BeginAndRunClock();
  BonusPlane& plane = b.Plane();
  b.Manager().EndLevel(false);
  // Set by hand, so the plane sees the level as over in the very next frame.
  b.Manager().isOver = true;
  b.Frames(1);
  EXPECT_TRUE(plane.stopMovement);
  const float z = plane.planeZ;
  b.Seconds(0.5f);
  // Stopping the movement does not halt the plane; it goes on forward.
  EXPECT_GT(plane.planeZ, z);
}

TEST(BonusScenery, SideObjectJumpsToThePlaceOfItsIndex) {
  // Counter 0 gives the water level and 1 the road, so both lists of places are used.
  for (int saved : {0, 1}) {
    Json scene = BonusScene();
    Json places = Json::array();
    for (int i = 0; i < 2; ++i) places.push_back({{"name", "P" + std::to_string(i)}, {"position", {10.0f * i + 5, 0, 200}}});
    Json water = places, road = places;
    // The road places lie 100 further on than the water ones, so a place taken from the wrong list
    // would show.
    for (auto& p : road) p["position"][2] = 300;
    // The holder stands away from the origin, which separates world from local positions: for
    // water, P1 is at (15, 0, 200) locally and at (115, 100, 300) in the world.
    scene["objects"].push_back({{"name", "Side"},
                                {"position", {100, 100, 100}},
                                {"components",
                                 {{{"type", "SceneryRecycler"}, {"waterSlots", "Boat"}, {"roadSlots", "Truck"}, {"bonusLevel", "/Bonus"}},
                                  {{"type", "Rigidbody"}, {"isKinematic", true}},
                                  {{"type", "BoxCollider"}, {"isTrigger", true}}}},
                                {"children", {{{"name", "Boat"}, {"children", water}}, {{"name", "Truck"}, {"children", road}}}}});
    Json part = {{"tag", "part"}, {"components", {{{"type", "BoxCollider"}}}}};
    // A and C carry the tag, while Plain has only a collider.
    Json a = part, c = part, other = {{"name", "Plain"}, {"components", {{{"type", "BoxCollider"}}}}};
    a["name"] = "A";
    c["name"] = "C";
    scene["objects"].push_back({{"name", "Scenery"}, {"children", {a, c, other}}});
    BonusWorld b(scene, saved);
    b.Begin();
    auto* side = b.Find("/Side")->GetComponent<SceneryRecycler>();
    EXPECT_EQ(side->IsBoat(), saved == 0);
    // C is the second child of Scenery, index 1, and so goes to P1. Plain touches the same trigger
    // but lacks the tag and must stay where it is.
    side->OnTriggerEnter(VolumeOf(b.Find("/Scenery/C")));
    side->OnTriggerEnter(VolumeOf(b.Find("/Scenery/Plain")));
    const sg::Vector3 place = b.Find(saved == 0 ? "/Side/Boat/P1" : "/Side/Truck/P1")->transform().position();
    EXPECT_EQ(b.Find("/Scenery/C")->transform().position(), place);
    // A was not reported to the trigger, so moving C must leave its neighbour alone.
    EXPECT_EQ(b.Find("/Scenery/A")->transform().position(), sg::Vector3::zero());
    EXPECT_EQ(b.Find("/Scenery/Plain")->transform().position(), sg::Vector3::zero());
  }
}

}  // namespace
}  // namespace game::test
