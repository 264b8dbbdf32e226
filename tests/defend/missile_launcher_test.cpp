// The missile launcher: the marker within its clamps, the arc, the fire rate and the missiles
// used in turn.
#include <gtest/gtest.h>

#include "bombrun/projectile.h"
#include "common/test_world.h"
#include "defend/missile_launcher.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game::test {
namespace {

// Marker positions and clamps are local to Frame, which stands at z -10: markerY is the local z,
// so 30 there is 20 in the world. The muzzle adds up to (0, 3, -9) while nothing is turned. The
// marker, line and dots start switched off, so seeing them on proves the launcher did it. A
// missileSpeed of 0.01 keeps launched missiles near the muzzle, and the test that needs them well
// along the arc raises it.
constexpr const char* kLauncher = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "LevelSession", "isDefendLevel": true}]},
  {"name": "Frame", "position": [0, 0, -10], "children": [
    {"name": "Launcher", "position": [0, 2, 0], "components": [{"type": "MissileLauncher",
       "aimMarker": "../Marker", "muzzlePoint": "Gun/Muzzle", "arcLine": "../Arc", "arcHeight": 8,
       "arcDots": ["../Arc/D0", "../Arc/D1", "../Arc/D2"],
       "swipeSpeed": 1, "markerX": 0, "markerY": 30, "minMarkerX": -10, "maxMarkerX": 10,
       "minMarkerY": 15, "maxMarkerY": 50, "pitchLimits": [-5, 10], "yawLimits": [-20, 20], "gun": "Gun",
       "missiles": ["../Missiles/M0", "../Missiles/M1"], "fireRate": 0.5, "markerSizes": [4, 6, 8], "missileSpeed": 0.01,
       "session": "/GameManager"}],
     "children": [{"name": "Gun", "position": [0, 1, 0], "children": [{"name": "Muzzle", "position": [0, 0, 1]}]}]},
    {"name": "Marker", "active": false, "position": [0, 0.05, 30]},
    {"name": "Arc", "components": [{"type": "LineRenderer", "enabled": false}], "children": [
      {"name": "D0", "active": false}, {"name": "D1", "active": false}, {"name": "D2", "active": false}]},
    {"name": "Missiles", "children": [
      {"name": "M0", "active": false, "components": [{"type": "Projectile", "isDefendMissile": true, "blastRadiusByModel": [3]}]},
      {"name": "M1", "active": false, "components": [{"type": "Projectile", "isDefendMissile": true, "blastRadiusByModel": [3]}]}]}]}
]})";

class MissileLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual input goes in before the scene is loaded, so it is in place before an object of
    // the scene can ask for input.
    input = &sg::Input::Of(*tw).Add<sg::ManualInput>();
    ASSERT_TRUE(tw.Load(kLauncher));
    session = tw->FindObjectOfType<LevelSession>();
    launcher = tw->FindObjectOfType<MissileLauncher>();
    marker = &tw.Find("/Frame/Marker")->transform();
  }
  // The rocket model has to be set before the first frame, in which the launcher sets itself up
  // from it. The level is opened for play only after that frame, so a touch sent after Begin meets
  // a launcher that is ready.
  void Begin(int rocketModel = 0) {
    session->rocketModel = rocketModel;
    tw.Frames(1);
    session->canStart = true;
  }
  Projectile& missile(int i) { return *tw.Find("/Frame/Missiles/M" + std::to_string(i))->GetComponent<Projectile>(); }

  // The world owns the objects that the raw pointers below refer to, so they are good only while
  // tw lives and the scene stays loaded.
  sg::test::TestWorld tw;
  sg::ManualInput* input = nullptr;
  LevelSession* session = nullptr;
  MissileLauncher* launcher = nullptr;
  sg::Transform* marker = nullptr;
};

TEST_F(MissileLauncherTest, NothingHappensBeforeTheLevelStarts) {
  tw.Frames(1);
  // canStart is still false here, so a finger held down for 30 frames must neither show the marker
  // nor launch a missile.
  input->Down({270, 400});
  tw.Frames(30);
  EXPECT_FALSE(marker->gameObject().activeSelf());
  EXPECT_FALSE(missile(0).gameObject().activeSelf());
}

TEST_F(MissileLauncherTest, TheMarkerNeverLeavesItsClamps) {
  Begin();
  sg::Vector2 finger{270, 480};
  input->Down(finger);
  // The press gets a frame of its own, so that the moves after it are measured from a known finger
  // position.
  tw.Frames(1);
  // The fixed seed gives the same 400 swipes in each run. A swipe of 400 pixels is worth about 39
  // marker units, more than the 20 between the x clamps, so the limits are hit again and again.
  sg::Random swipes(9);
  for (int f = 0; f < 400; ++f) {
    finger = finger + sg::Vector2(swipes.Range(-400.0f, 400.0f), swipes.Range(-400.0f, 400.0f));
    input->Move(finger);
    tw.Frames(1);
    sg::Vector3 p = marker->localPosition();
    ASSERT_GE(p.x, launcher->minMarkerX);
    ASSERT_LE(p.x, launcher->maxMarkerX);
    ASSERT_GE(p.z, launcher->minMarkerY);
    ASSERT_LE(p.z, launcher->maxMarkerY);
    sg::Vector3 e = launcher->transform().localEulerAngles();
    // Euler angles are read as 0 to 360, so a pitch of -5 comes back as 355 and is turned into -5
    // before comparing. The 0.01 of slack covers rounding in the rotation.
    float pitch = e.x > 180 ? e.x - 360 : e.x, yaw = e.y > 180 ? e.y - 360 : e.y;
    ASSERT_GE(pitch, -5.01f);
    ASSERT_LE(pitch, 10.01f);
    ASSERT_GE(yaw, -20.01f);
    ASSERT_LE(yaw, 20.01f);
  }
}

TEST_F(MissileLauncherTest, ASwipeMovesTheMarkerBySwipeSensitivityAndTheArcFollows) {
  Begin();
  input->Down({270, 480});
  tw.Frames(1);
  input->Move({270 + 50, 480 + 20});
  tw.Frames(1);
  // Marker units per pixel: swipeSpeed 1 times 100 / 18 times pi / 180, about 0.097. The swipe of
  // 50 by 20 pixels then moves the marker to about x 4.85 and z 31.94, well inside the clamps, so
  // no limit hides a wrong factor.
  float k = 1 * 100.0f / 18 * 0.017453292f;
  EXPECT_NEAR(marker->localPosition().x, 50 * k, 1e-4f);
  EXPECT_NEAR(marker->localPosition().z, 30 + 20 * k, 1e-4f);
  EXPECT_TRUE(marker->gameObject().activeSelf());
  // 21 points make 20 equal steps, which puts index 10 exactly at the middle of the arc.
  ASSERT_EQ(launcher->points.size(), 21u);
  ASSERT_TRUE(launcher->arcLine->enabled());
  ASSERT_EQ(launcher->arcLine->positionCount(), 21);
  // The finger rests for this frame, which lets the arc catch up with the marker's new place
  // before their ends are compared.
  tw.Frames(1);
  // The arc runs from the muzzle to where the marker stood, lifted by the arc's height.
  sg::Vector3 muzzle = tw.Find("/Frame/Launcher/Gun/Muzzle")->transform().position();
  EXPECT_LT(sg::Vector3::Distance(launcher->points.front(), muzzle), 1e-3f);
  EXPECT_LT(sg::Vector3::Distance(launcher->points.back(), marker->position()), 1e-3f);
  sg::Vector3 mid = (launcher->points.front() + launcher->points.back()) * 0.5f;
  // The lift is measured from the midpoint between the two ends, not from the ground: arcHeight 8
  // above the mean of the muzzle's and the marker's heights.
  EXPECT_NEAR(launcher->points[10].y, mid.y + 8, 1e-3f);
  EXPECT_EQ(launcher->arcLine->GetPosition(10), launcher->points[10]);
  // The dots stand evenly along the arc (the middle one of three at its top) and show with it.
  ASSERT_EQ(launcher->arcDots.size(), 3u);
  for (auto& d : launcher->arcDots) EXPECT_TRUE(d->gameObject().activeSelf());
  EXPECT_LT(sg::Vector3::Distance(launcher->arcDots[1]->position(), launcher->points[10]), 1e-3f);
  EXPECT_LT(launcher->arcDots[0]->position().y, launcher->arcDots[1]->position().y);
  input->Up({320, 500});
  tw.Frames(2);
  EXPECT_FALSE(marker->gameObject().activeSelf());
  EXPECT_FALSE(launcher->arcLine->enabled());
  for (auto& d : launcher->arcDots) EXPECT_FALSE(d->gameObject().activeSelf());
}

TEST_F(MissileLauncherTest, ARestingFingerKeepsTheAimAndLaunchesAtTheFireRate) {
  Begin();
  input->Down({270, 480});
  tw.Frames(1);
  // Both are compared exactly at the end, so a resting finger may not add even a tiny drift to the
  // marker or the view.
  sg::Vector3 aim = marker->localPosition();
  sg::Quaternion view = launcher->transform().localRotation();
  // The first touch fires the gun at once; its missile leaves 0.5 s later.
  EXPECT_FALSE(missile(0).gameObject().activeSelf());
  // The waits step around the launches at 0.5 s and 1.0 s: 0.45 s is before the first, 0.55 s
  // after it, and 1.05 s after the second.
  tw.Seconds(0.45f);
  EXPECT_FALSE(missile(0).gameObject().activeSelf());
  tw.Seconds(0.1f);
  EXPECT_TRUE(missile(0).gameObject().activeSelf());
  EXPECT_EQ(launcher->nextMissile, 1);
  tw.Seconds(0.5f);
  EXPECT_TRUE(missile(1).gameObject().activeSelf());
  // With two missiles the index runs 0, 1 and back to 0, so the next launch takes missile 0 again.
  EXPECT_EQ(launcher->nextMissile, 0);
  EXPECT_EQ(marker->localPosition(), aim);
  EXPECT_EQ(launcher->transform().localRotation(), view);
}

TEST_F(MissileLauncherTest, WithEveryMissileInFlightTheOldestStartsAgainOnTheNewArc) {
  // Fast enough to be well along the arc, too slow to reach its end before the third launch.
  launcher->missileSpeed = 10;
  Begin();
  input->Down({270, 480});
  // By 1.1 s both missiles have left, at about 0.5 s and 1.0 s, and the third launch is due at
  // about 1.5 s.
  tw.Seconds(1.1f);
  ASSERT_TRUE(missile(0).gameObject().activeSelf());
  ASSERT_TRUE(missile(1).gameObject().activeSelf());
  ASSERT_EQ(launcher->nextMissile, 0);
  // Move the aim, then step to the frame of the third launch.
  input->Move({270 + 100, 480});
  // The 100 pixels shift the marker by about 9.7 units, just short of the clamp at 10, so the new
  // arc ends clearly elsewhere.
  tw.Frames(1);
  Projectile& oldest = missile(0);
  // Copied now, because the relaunch replaces the path.
  sg::Vector3 oldEnd = oldest.path.back();
  // Being past waypoint 2 here is what gives the later check for index 0 its meaning: the missile
  // really was sent back to the start.
  EXPECT_GT(oldest.WaypointIndex(), 2);
  // Single frames stop the test on the very frame of the launch, while the missile is still at the
  // start of its path. The cap of 60 ends the loop if no launch comes.
  for (int f = 0; f < 60 && launcher->nextMissile == 0; ++f) tw.Frames(1);
  ASSERT_EQ(launcher->nextMissile, 1);
  EXPECT_TRUE(oldest.gameObject().activeSelf());
  EXPECT_TRUE(oldest.flying);
  EXPECT_EQ(oldest.WaypointIndex(), 0);
  EXPECT_NE(oldest.path.back(), oldEnd);
  // The missile flies the arc as it is at the launch, point for point, and not the one it was on
  // before.
  EXPECT_EQ(oldest.path, launcher->points);
  EXPECT_LT(sg::Vector3::Distance(oldest.transform().position(), oldest.path.front()), 1e-4f);
  // The other missile flies on along its own arc.
  EXPECT_GT(missile(1).WaypointIndex(), 0);
}

TEST_F(MissileLauncherTest, TheMarkerShowsTheBlastRadiusOfTheSessionsRocketModel) {
  Begin(2);
  // Rocket model 2 picks the third of markerSizes, 8, on all three axes.
  EXPECT_EQ(marker->localScale(), sg::Vector3::one() * 8);
  EXPECT_FLOAT_EQ(launcher->ShotTimer(), 0.5f);
}

TEST(MissileLauncherClampAngle, FollowsTheAimingRule) {
  struct Case {
    float angle, min, max, expect;
  };
  // The cases agree with taking 360 off an angle above 180 and then clamping. 350 becomes -10 and
  // stays, 300 becomes -60 and ends at -20. 200 in [5, 25] becomes -160 and ends at 5, where a
  // plain clamp would give 25. -3 is below 0 already and is simply clamped to 0.
  for (Case c : {Case{350, -20, 20, -10}, Case{10, -20, 20, 10}, Case{100, -20, 20, 20}, Case{300, -20, 20, -20},
                 Case{3, 5, 25, 5}, Case{30, 5, 25, 25}, Case{15, 5, 25, 15}, Case{200, 5, 25, 5}, Case{-3, 0, 40, 0}}) {
    EXPECT_FLOAT_EQ(MissileLauncher::ClampAngle(c.angle, c.min, c.max), c.expect)
        << c.angle << " in [" << c.min << ", " << c.max << "]";
  }
}

}  // namespace
}  // namespace game::test
