// The screen the game draws into and the cameras that look at the world: projection between
// world points and screen pixels for picking, labels that follow 3D objects and off-screen
// markers.
//
// Conventions: camera space has x right, y up and z forward (the distance in front of the
// camera). Screen points are pixels with the origin at the bottom-left and y up; viewport
// points run from 0 to 1 over the screen. Both carry the distance in front of the camera in z.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/vecmath.h"

namespace sg {

class World;

// Size of the picture in pixels. The windowed app sets it from the window; headless runs and
// tests keep the phone-portrait default.
struct Screen {
  int width = 540;
  int height = 960;
  float dpi = 160;

  Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
  Vector2 center() const { return size() * 0.5f; }
  bool Contains(Vector2 p) const { return p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height; }

  // The world's screen, installed with the defaults on first use.
  static Screen& Of(World& world);
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  static void Reflect(TypeBuilder<Camera>& r);

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);
  // Cameras with a higher depth draw later, over those below.
  float depth = 0;

  void Awake() override;
  void OnDestroy() override;

  // The camera the game looks through: the enabled camera on an active object tagged
  // "MainCamera" (the first made), else the first enabled camera; null when there is none.
  static Camera* main(World& world);
  // Enabled cameras on active objects, in the order they were made.
  static std::vector<Camera*> allCameras(World& world);

  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // World to camera space (x right, y up, z forward); the camera's scale is ignored.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  // Camera space (z forward) to OpenGL clip space: the near plane maps to depth -1, the far
  // plane to +1, and clip w is the distance in front. projectionMatrix() * worldToCameraMatrix()
  // is the whole view-projection a renderer needs.
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // Pixels from the bottom-left, z = distance in front (negative behind the camera, where
  // x and y come out mirrored as they do through a lens).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // The inverse: a screen or viewport point with z = distance in front to a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // A ray from the near plane through the pixel (through the viewport point).
  Ray ScreenPointToRay(Vector2 screen) const;
  Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(Vector2(screen.x, screen.y)); }
  Ray ViewportPointToRay(Vector2 viewport) const;

 private:
  Vector3 CameraToViewport(Vector3 cam) const;
  Vector3 ViewportToCamera(Vector3 viewport) const;
  float HalfHeightAt(float distance) const;
};

}  // namespace sg

SG_ENUM_NAMES(sg::CameraClearFlags, {"Skybox", sg::CameraClearFlags::Skybox},
              {"SolidColor", sg::CameraClearFlags::SolidColor}, {"Depth", sg::CameraClearFlags::Depth},
              {"Nothing", sg::CameraClearFlags::Nothing})
