// The interface's layout: canvases and the rectangles of the objects on them. Drawing lives
// in the renderer; this is the data it draws and the geometry that hit tests use.
//
// A screen-space canvas (overlay or camera mode) covers the screen. Its units are those of
// the reference resolution (1080 x 1920 unless the scene says otherwise), scaled to the
// Screen by a blend of the width and height ratios (matchWidthOrHeight 0 follows the width,
// 1 the height), or with fitInside by the smaller ratio. The canvas object is placed so that world coordinates on it are screen
// pixels: moving an interface object to a camera's WorldToScreenPoint puts it over that
// world point. Camera mode is laid out and hit-tested exactly like overlay mode.
//
// A RectTransform sets its object's local position from its anchors, pivot, anchoredPosition
// and sizeDelta within the parent's rectangle; rotation and scale stay the transform's own,
// so tweens may punch or turn interface objects. When something moves the transform itself
// (a tween, a label put over a world point), the next layout keeps it there by adopting the
// move into anchoredPosition. An object on a canvas without a RectTransform covers its
// parent's rectangle. Layout refreshes when a setter is used, when an object is activated,
// and every frame before input and after the late phase.
#pragma once

#include <array>
#include <cstdint>

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/vecmath.h"

namespace sg {

class Camera;
class GameObject;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  static void Reflect(TypeBuilder<Canvas>& r);

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw over lower ones and take the pointer first.
  int sortingOrder = 0;
  // A canvas inside another sorts on its own only when this is set.
  bool overrideSorting = false;
  // Camera mode and world space: the camera the canvas is seen through (null: the main camera).
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  Vector2 referenceResolution = Vector2(1080, 1920);
  float matchWidthOrHeight = 0.5f;
  // Scale by the smaller of the width and height ratios instead, so that the whole reference
  // resolution fits on any screen (a landscape window, a tall phone); anchors use the rest.
  bool fitInside = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool isRootCanvas() const;
  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  // The outermost canvas this one sits in (itself when it is a root).
  Canvas* rootCanvas() const;
  // Canvas units to pixels.
  float scaleFactor() const;
  // The canvas's own rectangle in canvas units, relative to its centre.
  Rect rect() const;
  // The camera that sees a world-space canvas (worldCamera, else the main camera).
  Camera* eventCamera() const;

  // Places a root screen-space canvas over the screen and lays out everything on it.
  void Refresh();
  // Places the canvas object only (cheap; done before geometry queries).
  void ApplyRoot();

  std::uint64_t creationOrder() const { return order_; }

 private:
  std::uint64_t order_ = 0;
};

class RectTransform : public Component {
 public:
  static void Reflect(TypeBuilder<RectTransform>& r);

  Vector2 anchorMin = Vector2(0.5f, 0.5f);
  Vector2 anchorMax = Vector2(0.5f, 0.5f);
  Vector2 pivot = Vector2(0.5f, 0.5f);
  Vector2 anchoredPosition;
  Vector2 sizeDelta = Vector2(100, 100);

  void OnEnable() override;

  void SetAnchoredPosition(Vector2 p);
  void SetSizeDelta(Vector2 s);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 p);
  // Sets the size along x (axis 0) or y (axis 1) whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in the object's own units, relative to its pivot.
  Rect rect() const;
  // Corners in world space: bottom-left, top-left, top-right, bottom-right. On a screen-space
  // canvas these are screen pixels.
  std::array<Vector3, 4> GetWorldCorners() const;
  // Bounds of the corners in canvas units, from the canvas's bottom-left.
  Rect canvasRect() const;
  // Bounds of the corners in screen pixels (world-space canvases through their camera).
  Rect screenRect() const;
  // Whether a screen pixel falls on the rectangle (turned and scaled as the object is).
  bool ContainsScreenPoint(Vector2 screen) const;
  // A screen pixel in the object's own units relative to its pivot; false when the view ray
  // misses the plane of a world-space rectangle.
  bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;

  Canvas* canvas() const;

  // Lays out this object and everything below it.
  void Refresh();
  // Sets this object's local position within parentRect (one step of a layout pass).
  void ApplyLayout(const Rect& parentRect);

 private:

  bool applied_ = false;
  Vector2 appliedAnchored_;
  Vector3 appliedLocal_;
};

// Fades and locks a subtree of the interface.
class CanvasGroup : public Component {
 public:
  static void Reflect(TypeBuilder<CanvasGroup>& r);
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The alpha, interactable and raycast flags that reach an object through its groups.
  static float EffectiveAlpha(const GameObject& go);
  static bool IsInteractable(const GameObject& go);
  static bool BlocksRaycasts(const GameObject& go);
};

// The rectangle an object covers in its own units: its RectTransform's, a root screen-space
// canvas's, or (for other objects on a canvas) its parent's.
Rect UiRectOf(const GameObject& go);
// The outermost canvas above an object (or on it), or null.
Canvas* RootCanvasOf(const GameObject& go);
// A screen pixel in an object's own units relative to its origin (see RectTransform).
bool UiScreenPointToLocal(const GameObject& go, Vector2 screen, Vector2& local);
// Lays out every screen-space root canvas of the world (the event system does it each frame).
void RefreshAllCanvases(World& world);

}  // namespace sg

SG_ENUM_NAMES(sg::RenderMode, {"ScreenSpaceOverlay", sg::RenderMode::ScreenSpaceOverlay},
              {"ScreenSpaceCamera", sg::RenderMode::ScreenSpaceCamera}, {"WorldSpace", sg::RenderMode::WorldSpace})
