#include "plane/scroll_bg.h"

#include "platform/field_traits.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace game {

void scrollBg::Reflect(sg::TypeBuilder<scrollBg>& r) {
  r.Field("speed", &scrollBg::speed);
  r.Field("isCam", &scrollBg::isCam);
  r.Field("dir", &scrollBg::dir);
}

void scrollBg::Update() {
  float dt = world().time().deltaTime;
  sg::Transform& t = transform();
  if (isCam) t.SetPosition(t.position() + dir * speed * dt);
  // The world forward applied in the object's own axes, as the game was tuned with it.
  else t.Translate(t.forward() * speed * dt, sg::Space::Self);
}

SG_REGISTER_COMPONENT(scrollBg)

}  // namespace game
