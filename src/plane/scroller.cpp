#include "plane/scroller.h"

#include "platform/field_traits.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace game {

void Scroller::Reflect(sg::TypeBuilder<Scroller>& r) {
  r.Field("speed", &Scroller::speed);
  r.Field("alongWorldDirection", &Scroller::alongWorldDirection);
  r.Field("direction", &Scroller::direction);
}

void Scroller::Update() {
  float dt = world().time().deltaTime;
  sg::Transform& t = transform();
  if (alongWorldDirection) t.SetPosition(t.position() + direction * speed * dt);
  // The world forward applied in the object's own axes, as the game was tuned with it.
  else t.Translate(t.forward() * speed * dt, sg::Space::Self);
}

SG_REGISTER_COMPONENT(Scroller)

}  // namespace game
