// A marker at the edge of the screen that points at something the camera does not show (an
// enemy missile, a plane). While the target is on screen the arrow is hidden; off screen,
// the arrow object is shown on the line from the screen's middle towards the target, kept
// edgePadding pixels inside the edge, and turned to point along that line. Disabling the
// component hides the arrow. The arrow belongs on a screen-space canvas, where world
// positions are pixels.
#pragma once

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/vecmath.h"

namespace sg {

class Camera;
class RectTransform;

class OffscreenIndicator : public Component {
 public:
  static void Reflect(TypeBuilder<OffscreenIndicator>& r);

  Ref<Transform> target;
  Ref<RectTransform> arrow;
  Ref<Camera> camera;  // null: the main camera
  float edgePadding = 60;
  // Added to the arrow's turn, in degrees: 0 suits art that points right, -90 art that points up.
  float angleOffset = -90;
  bool rotateArrow = true;

  void OnEnable() override;
  void OnDisable() override;

  // Places or hides the arrow for this frame (the event system does it after the camera).
  void Refresh();
  bool targetOnScreen() const { return onScreen_; }

 private:
  void Hide();
  bool onScreen_ = false;
};

}  // namespace sg
