/*
 * Projects points through cameras in a test world and back again, for perspective and orthographic
 * views, and checks the results against hand-computed pixels. The expected numbers rest on the
 * world's default screen of 540 by 960 pixels, apart from the test that changes it. Other tests
 * cover which camera counts as the main one and how scene data sets and validates camera fields.
 */
#include "platform/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/test_world.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace sg::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  // The world owns the new object, so the returned pointer is good until that object is destroyed.
  // The angles are in degrees.
  Camera* MakeCamera(Vector3 pos, Vector3 euler, const char* name = "Cam") {
    GameObject* go = w->CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  TestWorld w;
};

TEST_F(CameraTest, PerspectiveWorldScreenRoundTrip) {
  Camera* cam = MakeCamera({2, 5, -10}, {20, 15, 0});
  const Vector3 points[] = {{0, 0, 0}, {3, 4, 5}, {-6, 1, 30}, {2, 5, 200}, {10, -3, 2}};
  for (Vector3 p : points) {
    Vector3 s = cam->WorldToScreenPoint(p);
    // Stops the test for a point behind the camera, since the ray check below needs a point that
    // lies ahead.
    ASSERT_GT(s.z, 0) << "in front";
    // The tolerance grows with depth because a tiny pixel error spreads with distance. The point
    // at z = 200 is about 190 units deep and gets a tolerance near 0.19.
    ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f * std::max(1.0f, s.z), "screen round trip");
    // The pick ray through that pixel passes through the point.
    Ray ray = cam->ScreenPointToRay(s);
    Vector3 toPoint = p - ray.origin;
    // With a unit direction, the dot product is the distance along the ray to the spot nearest p.
    // If the ray really passes through p, that spot is p itself.
    float along = Vector3::Dot(toPoint, ray.direction);
    ExpectNear(ray.GetPoint(along), p, 1e-3f * std::max(1.0f, s.z), "ray");
    Vector3 vp = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(vp.x * 540, s.x, 1e-3f);
    EXPECT_NEAR(vp.y * 960, s.y, 1e-3f);
  }
}

TEST_F(CameraTest, ScreenPixelsRunFromBottomLeftWithDistanceInZ) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 60;
  // The field of view is vertical: half of 60 degrees at distance 10 gives top = 5.774, and the
  // aspect of 540/960 narrows that to right = 3.248.
  const float d = 10, top = d * std::tan(30 * Mathf::Deg2Rad), right = top * 540.0f / 960.0f;
  struct Case {
    Vector3 world;
    Vector3 screen;
  } cases[] = {
      {{0, 0, d}, {270, 480, d}},
      {{0, top, d}, {270, 960, d}},
      {{-right, -top, d}, {0, 0, d}},
      {{right, 0, d}, {540, 480, d}},
  };
  for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f, "pixel");
  // Behind the camera: negative distance, mirrored through the middle.
  Vector3 behind = cam->WorldToScreenPoint({right, 0, -d});
  EXPECT_LT(behind.z, 0);
  // Dividing by a negative depth flips the sign, so a point that would land on pixel 540 in front
  // lands on 0 from behind.
  EXPECT_NEAR(behind.x, 0, 1e-3f);
}

TEST_F(CameraTest, ViewProjectionGivesOpenGlClipSpace) {
  Camera* cam = MakeCamera({1, 2, 3}, {10, 40, 0});
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 100;
  Matrix4x4 vp = cam->viewProjectionMatrix();
  auto ndc = [&](Vector3 p) { return vp.MultiplyPoint(p); };
  Vector3 fwd = cam->transform().forward(), pos = cam->transform().position();
  // The near plane maps to -1 and the far plane to 1, as OpenGL expects after the divide by w.
  EXPECT_NEAR(ndc(pos + fwd * 0.5f).z, -1, 1e-3f);
  EXPECT_NEAR(ndc(pos + fwd * 100.0f).z, 1, 1e-3f);
  Vector3 p{4, 3, 20};
  Vector3 n = ndc(p), s = cam->WorldToScreenPoint(p);
  // Clip coordinates run from -1 to 1, so adding 1 and halving gives the share of the screen: 0
  // becomes pixel 270 of 540.
  EXPECT_NEAR((n.x + 1) * 0.5f * 540, s.x, 1e-2f);
  EXPECT_NEAR((n.y + 1) * 0.5f * 960, s.y, 1e-2f);
  // Camera space looks along +z.
  ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4(pos + fwd * 7.0f), {0, 0, 7}, 1e-4f, "view");
}

// The size is half the view height, so y = 4 hits the top row, and half the width is 4 * 540/960 =
// 2.25. Depth is measured from the camera: 3 - (-5) = 8. Moving the pixel shifts the ray's origin
// and leaves its direction alone.
TEST_F(CameraTest, OrthographicCameraMapsItsSizeToTheScreenEdge) {
  Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 4;
  ExpectNear(cam->WorldToScreenPoint({0, 4, 3}), {270, 960, 8}, 1e-3f, "top edge");
  ExpectNear(cam->ScreenToWorldPoint({540, 0, 8}), {4 * 540.0f / 960.0f, -4, 3}, 1e-3f, "corner");
  Ray r = cam->ScreenPointToRay(Vector2(540, 480));
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f, "parallel rays");
  EXPECT_NEAR(r.origin.x, 4 * 540.0f / 960.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstTaggedEnabledCameraElseTheFirstEnabled) {
  EXPECT_EQ(Camera::main(*w), nullptr);
  Camera* plain = MakeCamera({}, {}, "Plain");
  EXPECT_EQ(Camera::main(*w), plain);
  Camera* tagged = MakeCamera({}, {}, "Tagged");
  tagged->gameObject().SetTag("MainCamera");
  Camera* tagged2 = MakeCamera({}, {}, "Tagged2");
  tagged2->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(*w), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(*w), tagged2);
  tagged2->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(*w), plain);
  w->Destroy(&plain->gameObject());
  // Destroy takes effect at the end of a frame, so the camera can still be found until this step.
  w.Frames(1);
  EXPECT_EQ(Camera::main(*w), nullptr);
  tagged->SetEnabled(true);
  EXPECT_EQ(Camera::main(*w), tagged);
  // Tagged2 still exists but its object is inactive, so it is not counted.
  EXPECT_EQ(Camera::allCameras(*w).size(), 1u);
}

TEST_F(CameraTest, SceneDataNamesTheFieldsAndChecksTheClipPlanes) {
  auto ok = w.Load(R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [
    {"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]}]})");
  ASSERT_TRUE(ok) << ok.error();
  Camera* cam = Camera::main(*w);
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);

  TestWorld bad;
  auto r = bad.Load(R"({"objects": [{"name": "C", "components": [
    {"type": "Camera", "nearClipPlane": 5, "farClipPlane": 2}]}]})",
                    "cams.json");
  ASSERT_FALSE(r);
  // The component sits on the second line of the JSON text, and the message must point there as
  // well as to the object path and field.
  EXPECT_NE(r.error().find("cams.json:2: /C Camera.farClipPlane: must lie beyond nearClipPlane"), std::string::npos)
      << r.error();
}

TEST_F(CameraTest, TheScreenSizeDrivesAspectAndPixels) {
  // The screen size belongs to the world, so changing it here does not reach other tests.
  Screen::Of(*w).width = 1080;
  Screen::Of(*w).height = 1080;
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_FLOAT_EQ(cam->aspect(), 1);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {540, 540, 5}, 1e-3f, "centre");
}

}  // namespace
}  // namespace sg::test
