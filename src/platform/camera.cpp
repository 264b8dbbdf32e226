/*
 * Converts points between world, camera, viewport and screen space, and keeps each world's list of
 * cameras. A world point is first turned into camera space, then divided by the half size of the
 * view at its depth, then scaled by the pixel size of the world's Screen; the inverse path runs
 * the same steps backwards. Picking rays are built on that inverse path. Cameras enter the list in
 * Awake and leave it in OnDestroy, and lookups skip the ones that are disabled or inactive.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace sg {
namespace {

// Cameras of a world in the order they woke, so "the first camera" does not depend on where
// an object sits in the hierarchy.
struct CameraRegistry {
  std::vector<Camera*> cameras;
};

// Installs the registry on first use. The lookups main and allCameras call TryGet instead, so
// merely asking for a camera installs nothing.
CameraRegistry& CamerasOf(World& world) {
  if (auto* r = world.TryGet<CameraRegistry>()) return *r;
  return world.Install(std::make_unique<CameraRegistry>());
}

// Keeps a division by the distance finite for points on the camera plane.
float SafeDepth(float z) {
  constexpr float kMin = 1e-6f;
  // The sign is kept so that a point just behind the camera still comes out mirrored; exactly 0
  // counts as in front.
  if (std::fabs(z) >= kMin) return z;
  return z < 0 ? -kMin : kMin;
}

}  // namespace

Screen& Screen::Of(World& world) {
  if (auto* s = world.TryGet<Screen>()) return *s;
  return world.Install(std::make_unique<Screen>());
}

void Camera::Reflect(TypeBuilder<Camera>& r) {
  r.Field("fieldOfView", &Camera::fieldOfView).Range(0.01, 179);
  r.Field("nearClipPlane", &Camera::nearClipPlane).Min(0.0001);
  r.Field("farClipPlane", &Camera::farClipPlane).Min(0.001);
  r.Field("orthographic", &Camera::orthographic);
  r.Field("orthographicSize", &Camera::orthographicSize).Min(0.0001);
  r.Field("clearFlags", &Camera::clearFlags);
  r.Field("backgroundColor", &Camera::backgroundColor);
  r.Field("depth", &Camera::depth);
  // Checked across both fields, since each field's own minimum cannot stop the planes from meeting
  // or swapping.
  r.Validate([](Camera& c, Validator& v) {
    if (c.farClipPlane <= c.nearClipPlane) v.Error("farClipPlane", "must lie beyond nearClipPlane");
  });
}

void Camera::Awake() { CamerasOf(world()).cameras.push_back(this); }

// The registry holds raw pointers, so a camera must leave before it dies. Disabling does not
// remove it, so it keeps its place in the order.
void Camera::OnDestroy() {
  auto& list = CamerasOf(world()).cameras;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main(World& world) {
  auto* reg = world.TryGet<CameraRegistry>();
  if (!reg) return nullptr;
  // Two passes, so a tagged camera late in the list still beats an untagged one before it.
  for (Camera* c : reg->cameras)
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  for (Camera* c : reg->cameras)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
  std::vector<Camera*> out;
  if (auto* reg = world.TryGet<CameraRegistry>())
    for (Camera* c : reg->cameras)
      if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

float Camera::aspect() const { return Screen::Of(world()).aspect(); }
int Camera::pixelWidth() const { return Screen::Of(world()).width; }
int Camera::pixelHeight() const { return Screen::Of(world()).height; }

Matrix4x4 Camera::cameraToWorldMatrix() const {
  // Unit scale keeps camera-space z in world units, whatever the object's own scale.
  return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  Matrix4x4 gl;
  if (orthographic) {
    // With size 5 on a 540 by 960 screen the aspect is 0.5625, so h is 5 and w is 2.8125.
    float h = orthographicSize, w = orthographicSize * aspect();
    gl = Matrix4x4::Orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
  } else {
    gl = Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
  }
  // OpenGL's eye space looks down -z; ours looks down +z.
  Matrix4x4 flip;
  // Only z changes sign. As the right-hand factor, the flip reaches the point before the
  // projection does.
  flip.m[2][2] = -1;
  return gl * flip;
}

float Camera::HalfHeightAt(float distance) const {
  if (orthographic) return orthographicSize;
  // For a 60 degree view at distance 10 this is 10 * tan(30°), about 5.77.
  return distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
}

Vector3 Camera::CameraToViewport(Vector3 cam) const {
  // A negative depth makes both half sizes negative, which mirrors x and y behind the camera.
  float halfH = orthographic ? orthographicSize : HalfHeightAt(SafeDepth(cam.z));
  float halfW = halfH * aspect();
  return {0.5f + 0.5f * cam.x / halfW, 0.5f + 0.5f * cam.y / halfH, cam.z};
}

Vector3 Camera::ViewportToCamera(Vector3 vp) const {
  // In perspective a depth of 0 gives zero half sizes, so every viewport point then maps to the
  // camera's own position.
  float halfH = HalfHeightAt(vp.z);
  float halfW = halfH * aspect();
  return {(vp.x * 2 - 1) * halfW, (vp.y * 2 - 1) * halfH, vp.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 cam = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
  return CameraToViewport(cam);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  return transform().position() + transform().rotation() * ViewportToCamera(viewport);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  const Screen& s = Screen::Of(world());
  // The floor of 1 avoids a division by zero while the screen has no size.
  return {screen.x / std::max(1, s.width), screen.y / std::max(1, s.height), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  const Screen& s = Screen::Of(world());
  return {viewport.x * s.width, viewport.y * s.height, viewport.z};
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
  Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // Orthographic rays are all parallel. Perspective rays fan out from the camera's position, so
  // their direction needs a near plane away from 0.
  if (orthographic) return Ray(onNear, transform().forward());
  return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector3 vp = ScreenToViewportPoint({screen.x, screen.y, 0});
  return ViewportPointToRay({vp.x, vp.y});
}

SG_REGISTER_COMPONENT(Camera)

}  // namespace sg
