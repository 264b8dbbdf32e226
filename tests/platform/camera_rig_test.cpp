/*
 * Loads small JSON scenes into a test world and checks where the brain puts the real camera while
 * shots are switched, paused, followed and shaken. The fixture loads kRig and steps one frame, so
 * a test starts with the Start shot live and settled. From there a test toggles objects or sets
 * fields, steps time with w.Frames or w.Seconds, and reads the outcome from the main camera's
 * transform.
 */
#include "platform/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/test_world.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace sg::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A real camera with a brain and three shots: Start (live at first), Run (inactive) and a
// high-priority Boss (inactive).
constexpr const char* kRig = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [
    {"type": "Camera"}, {"type": "CameraBrain", "defaultBlend": 2}, {"type": "ImpulseSource", "duration": 0.5}]},
  {"name": "Start", "position": [0, 2, -10], "components": [{"type": "VirtualCamera", "fieldOfView": 60}]},
  {"name": "Run", "active": false, "position": [10, 2, -10], "rotation": [0, 90, 0],
   "components": [{"type": "VirtualCamera", "fieldOfView": 40}]},
  {"name": "Boss", "active": false, "position": [0, 20, 0],
   "components": [{"type": "VirtualCamera", "priority": 20}]},
  {"name": "Target", "position": [3, 0, 7]}
]})";

class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = w.Load(kRig);
    // A fatal failure here makes gtest skip the test body, so no test runs with cam and brain
    // still null.
    ASSERT_TRUE(r) << r.error();
    cam = w.Find("/Main Camera");
    brain = cam->GetComponent<CameraBrain>();
    // Lets the brain take its first shot, which is a cut. Later switches in a test then have a
    // view to blend from.
    w.Frames(1);
  }
  Vector3 CamPos() { return cam->transform().position(); }
  float Fov() { return cam->GetComponent<Camera>()->fieldOfView; }

  TestWorld w;
  // Borrowed from the scene loaded in SetUp. A test that loads another scene has to look its
  // objects up again.
  GameObject* cam = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, FirstShotIsACut) {
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
  EXPECT_FALSE(brain->isBlending());
  EXPECT_EQ(brain->activeVirtualCamera(), w.Find("/Start")->GetComponent<VirtualCamera>());
}

// Half of the 0.3 s blend must give the midpoint of each value: x from 0 to 10 is 5, field of view
// from 60 to 40 is 50, yaw from 0 to 90 is 45. Start is already inactive by then, so the blend
// must not need the outgoing shot to stay active.
TEST_F(CameraRigTest, SwitchByActivationBlendsOverTheDefaultBlendTime) {
  brain->defaultBlend = 0.3f;  // as the start sequences set it
  w.Find("/Start")->SetActive(false);
  w.Find("/Run")->SetActive(true);
  w.Seconds(0.15f);
  EXPECT_TRUE(brain->isBlending());
  EXPECT_NEAR(brain->blendProgress(), 0.5f, 1e-3f);
  ExpectNear(CamPos(), {5, 2, -10}, 1e-3f, "halfway position");
  EXPECT_NEAR(Fov(), 50, 1e-2f);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 45, 0.05f);
  w.Seconds(0.15f);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_EQ(CamPos(), Vector3(10, 2, -10));  // exactly the shot at the end
  EXPECT_FLOAT_EQ(Fov(), 40);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(CameraRigTest, BlendEasesInAndOut) {
  brain->defaultBlend = 1;
  w.Find("/Run")->SetActive(true);  // newer activation wins the tie of priority 10
  std::vector<float> xs;
  for (int i = 0; i < 60; ++i) {
    w.Frames(1);
    xs.push_back(CamPos().x);
  }
  // xs[i] is the position after frame i + 1 of a 60-frame blend. A linear blend would make these
  // three steps equal, about 0.167 each, and fail the factor of 3.
  float first = xs[5] - xs[4], middle = xs[30] - xs[29], last = xs[58] - xs[57];
  EXPECT_GT(middle, first * 3);
  EXPECT_GT(middle, last * 3);
  EXPECT_EQ(CamPos().x, 10);
}

TEST_F(CameraRigTest, HighestPriorityWinsAndDeactivationFallsBack) {
  // No blend time makes the switches below cuts, so one frame is enough and positions can be
  // compared exactly.
  brain->defaultBlend = 0;
  w.Find("/Boss")->SetActive(true);
  w.Find("/Run")->SetActive(true);  // newer but lower priority
  w.Frames(1);
  EXPECT_EQ(CamPos(), Vector3(0, 20, 0));
  w.Find("/Boss")->SetActive(false);
  w.Frames(1);
  EXPECT_EQ(CamPos(), Vector3(10, 2, -10));  // Run: activated after Start
  // Disabling the component takes a shot out of the running just as deactivating its object does.
  w.Find("/Run")->GetComponent<VirtualCamera>()->SetEnabled(false);
  w.Frames(1);
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
}

TEST_F(CameraRigTest, SwitchingBackMidBlendStartsFromTheCurrentView) {
  brain->defaultBlend = 1;
  w.Find("/Start")->SetActive(false);
  w.Find("/Run")->SetActive(true);
  w.Seconds(0.5f);
  Vector3 mid = CamPos();
  w.Find("/Run")->SetActive(false);
  w.Find("/Start")->SetActive(true);
  w.Frames(1);
  EXPECT_LT(Vector3::Distance(CamPos(), mid), 0.05f);  // no jump
  w.Seconds(1.0f);
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
}

TEST_F(CameraRigTest, PausedTimeHoldsTheBlendUnlessTheBrainIgnoresTimeScale) {
  brain->defaultBlend = 1;
  w.Find("/Run")->SetActive(true);
  w.Seconds(0.25f);
  Vector3 held = CamPos();
  w->time().timeScale = 0;
  w.Seconds(0.5f);
  EXPECT_EQ(CamPos(), held);
  brain->ignoreTimeScale = true;
  // The blend had 0.75 s left when time stopped, so one unscaled second finishes it while
  // timeScale is still 0.
  w.Seconds(1.0f);
  EXPECT_EQ(CamPos(), Vector3(10, 2, -10));
}

// Follow gives (4, 0, 30) + (0, 5, -10) = (4, 5, 20), then the lock replaces x with 10. The aim is
// expected from that locked position, so the lock has to act before the look-at.
TEST_F(CameraRigTest, FollowLookAtAndLockedX) {
  auto r = w.Load(R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
    {"name": "Swarm", "position": [4, 0, 30]},
    {"name": "Chase", "components": [{"type": "VirtualCamera", "follow": "/Swarm", "lookAt": "/Swarm",
       "followOffset": [0, 5, -10]}, {"type": "LockCameraX"}]}]})");
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
  GameObject* main = w.Find("/Main Camera");
  EXPECT_EQ(main->transform().position(), Vector3(10, 5, 20));  // x pinned to the default 10
  ExpectNear(main->transform().forward(), (Vector3(4, 0, 30) - Vector3(10, 5, 20)).normalized(), 1e-4f, "aim");
  w.Find("/Swarm")->transform().SetPosition({-2, 0, 50});
  w.Find("/Chase")->GetComponent<LockCameraX>()->xPosition = 3;
  w.Frames(1);
  // The target's new place gives (-2, 5, 40) before the lock sets x to 3. The camera gets there in
  // a single frame, with no lag.
  EXPECT_EQ(main->transform().position(), Vector3(3, 5, 40));
  EXPECT_EQ(w.Find("/Chase")->transform().position(), Vector3(3, 5, 40));
}

TEST_F(CameraRigTest, ImpulseShakesAlongItsDirectionThenSettlesExactly) {
  auto* source = cam->GetComponent<ImpulseSource>();
  source->GenerateImpulse(Vector3(0, 0, 0), Vector3(0, 1, 0));
  float maxUp = 0, maxDown = 0;
  std::vector<float> trace;
  for (int i = 0; i < 30; ++i) {  // the shake's 0.5 s
    w.Frames(1);
    Vector3 off = CamPos() - Vector3(0, 2, -10);
    EXPECT_NEAR(off.x, 0, 1e-6f);
    EXPECT_NEAR(off.z, 0, 1e-6f);
    maxUp = std::max(maxUp, off.y);
    maxDown = std::min(maxDown, off.y);
    trace.push_back(off.y);
  }
  EXPECT_GT(maxUp, 0.2f);
  EXPECT_LT(maxDown, -0.2f);
  // One frame past the duration the offset must be gone entirely. Exact equality would catch any
  // shake left behind in the transform.
  w.Frames(1);
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
  EXPECT_EQ(CameraRig::Of(*w).activeImpulses(), 0u);

  // The same impulse in a fresh world shakes the same way.
  TestWorld again;
  ASSERT_TRUE(again.Load(kRig));
  again.Frames(1);
  GameObject* cam2 = again.Find("/Main Camera");
  cam2->GetComponent<ImpulseSource>()->GenerateImpulse(Vector3(0, 0, 0), Vector3(0, 1, 0));
  for (float expected : trace) {
    again.Frames(1);
    // Subtracts the same 2 as the recorded trace did, so both sides round alike and can be
    // compared exactly.
    EXPECT_EQ(cam2->transform().position().y - 2, expected);
  }
}

TEST_F(CameraRigTest, ImpulsesFadeWithDistanceAndGain) {
  auto* source = cam->GetComponent<ImpulseSource>();
  source->dissipationDistance = 20;
  source->GenerateImpulse(Vector3(0, 2, 30), Vector3(0, 1, 0));  // 40 away: beyond reach
  w.Frames(5);
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
  source->dissipationDistance = 0;
  brain->impulseGain = 0;
  source->GenerateImpulse(Vector3(0, 2, 30), Vector3(0, 1, 0));
  w.Frames(5);
  EXPECT_EQ(CamPos(), Vector3(0, 2, -10));
}

}  // namespace
}  // namespace sg::test
