/*
 * Projects a target to screen pixels and, when the point is not visible, pushes an arrow out to
 * the padded border in its direction. Enabling registers the component with the event system and
 * refreshes at once, so the arrow is right before the next regular Refresh; disabling undoes both.
 */
#include "platform/offscreen_indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sg {

void OffscreenIndicator::Reflect(TypeBuilder<OffscreenIndicator>& r) {
  r.Field("target", &OffscreenIndicator::target);
  r.Field("arrow", &OffscreenIndicator::arrow).Required();
  r.Field("camera", &OffscreenIndicator::camera);
  r.Field("edgePadding", &OffscreenIndicator::edgePadding).Min(0);
  r.Field("angleOffset", &OffscreenIndicator::angleOffset);
  r.Field("rotateArrow", &OffscreenIndicator::rotateArrow);
}

void OffscreenIndicator::OnEnable() {
  EventSystem::Of(world()).AddIndicator(this);
  Refresh();
}

void OffscreenIndicator::OnDisable() {
  // TryGet because the event system may not exist at this point; then there is nothing to
  // unregister from.
  if (auto* es = world().TryGet<EventSystem>()) es->RemoveIndicator(this);
  Hide();
}

void OffscreenIndicator::Hide() {
  if (RectTransform* a = arrow.get(); a && a->gameObject().activeSelf()) a->gameObject().SetActive(false);
}

void OffscreenIndicator::Refresh() {
  RectTransform* a = arrow.get();
  if (!a) return;
  Camera* cam = camera ? camera.get() : Camera::main(world());
  if (!target || !cam) {
    onScreen_ = false;
    Hide();
    return;
  }
  const Screen& s = Screen::Of(world());
  Vector3 p = cam->WorldToScreenPoint(target->position());
  onScreen_ = p.z > 0 && s.Contains({p.x, p.y});
  if (onScreen_) {
    Hide();
    return;
  }
  Vector2 c = s.center();
  Vector2 d{p.x - c.x, p.y - c.y};
  // Behind the camera the projection comes out mirrored through the middle.
  if (p.z <= 0) d = -d;
  // A target straight along the view axis behind the camera gives no direction, so the arrow goes
  // to the bottom edge.
  if (d.magnitude() < 1e-4f) d = {0, -1};
  float hx = std::max(0.0f, c.x - edgePadding), hy = std::max(0.0f, c.y - edgePadding);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float sx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : kInf;
  float sy = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : kInf;
  // The smaller factor is the border met first: with hx 900, hy 480 and d (300, 400), sx is 3 and
  // sy 1.2, which puts the arrow at c + (360, 480).
  Vector2 at = c + d * std::min(sx, sy);

  GameObject& go = a->gameObject();
  if (!go.activeSelf()) go.SetActive(true);
  Transform& t = go.transform();
  t.SetPosition({at.x, at.y, t.position().z});
  if (rotateArrow) t.SetRotation(Quaternion::Euler(0, 0, std::atan2(d.y, d.x) * Mathf::Rad2Deg + angleOffset));
}

SG_REGISTER_COMPONENT(OffscreenIndicator)

}  // namespace sg
