/*
 * Enters colliders into the world's Physics when enabled, takes them out when disabled or
 * destroyed, and declares the fields of each shape for reflection.
 */
#include "platform/collider.h"

#include "platform/field_traits.h"
#include "platform/physics.h"

namespace sg {

void Collider::Reflect(TypeBuilder<Collider>& r) {
  r.Field("isTrigger", &Collider::isTrigger);
  r.Field("center", &Collider::center);
}

void Collider::OnEnable() { Physics::Of(world()).Add(*this); }

void Collider::OnDisable() {
  // Uses the stored pointer, which starts null, so a collider that never joined a Physics has
  // nothing to leave.
  if (physics_) physics_->Remove(*this);
}

void Collider::OnDestroy() {
  if (physics_) physics_->Remove(*this);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& r) {
  // Brings in the shared isTrigger and center fields, which this shape's own list would otherwise
  // lack.
  r.Base<Collider>();
  r.Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& r) {
  r.Base<Collider>();
  r.Field("radius", &SphereCollider::radius).Min(0);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& r) {
  r.Base<Collider>();
  r.Field("radius", &CapsuleCollider::radius).Min(0);
  r.Field("height", &CapsuleCollider::height).Min(0);
  r.Field("direction", &CapsuleCollider::direction).Range(0, 2);
}

// The base names itself (for links to "a Collider") but cannot be added on its own.
namespace {
const TypeNamer<Collider> kColliderName("Collider");
}

SG_REGISTER_COMPONENT(BoxCollider)
SG_REGISTER_COMPONENT(SphereCollider)
SG_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace sg
