// Collision volumes: boxes, spheres and capsules. A collider with isTrigger set is a trigger
// volume: it pushes nothing and reports enter, stay and exit to the components of its object
// (and of the Rigidbody it belongs to). A solid collider blocks rigid bodies.
//
// A collider belongs to the nearest enabled Rigidbody on its object or up the hierarchy; one
// without a Rigidbody is static (it still follows its transform when that moves). Sizes are
// in the object's local space, scaled by its world scale (lossyScale): a box by each axis, a
// sphere by the largest axis, a capsule's height by its own axis and its radius by the
// larger of the other two.
//
// A disabled collider, or one on an inactive object, takes part in nothing: no contacts, no
// queries. The contacts it had end with an exit at that moment.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/vecmath.h"

namespace sg {

class Physics;
class Rigidbody;

namespace detail {
struct ColliderRec;
}

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  static void Reflect(TypeBuilder<Collider>& r);

  bool isTrigger = false;
  // Offset of the volume from the object's origin, in its local space.
  Vector3 center;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual ColliderShape shape() const = 0;
  // The Rigidbody this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the volume (as of the last physics update of this collider).
  Bounds bounds() const;
  // The point of the volume nearest to p (p itself when inside).
  Vector3 ClosestPoint(Vector3 p) const;
  // Order of creation, for deterministic results; 0 until it first takes part.
  std::uint64_t creationOrder() const { return order_; }

 protected:
  Collider() = default;

 private:
  friend class Physics;
  Physics* physics_ = nullptr;
  detail::ColliderRec* rec_ = nullptr;
  std::uint64_t order_ = 0;
};

class BoxCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<BoxCollider>& r);
  Vector3 size = Vector3::one();
  ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<SphereCollider>& r);
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
};

class CapsuleCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<CapsuleCollider>& r);
  float radius = 0.5f;
  // End to end, caps included.
  float height = 2;
  // The long axis: 0 x, 1 y, 2 z.
  int direction = 1;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace sg
