// The physics of a world: rigid bodies on Bullet, trigger contacts and queries. Install with
// Physics::Of(world) (colliders and bodies do it themselves when they first become active).
//
// Each fixed step, in this order: static and kinematic colliders and bodies take their
// transforms' poses (only those that moved), gathered forces are applied, the bodies are
// stepped by the fixed step, dynamic bodies write their poses back to their transforms, and
// trigger contacts are found and reported.
//
// Trigger contacts. A pair of colliders reports when at least one is a trigger and at least
// one belongs to a Rigidbody (a kinematic one counts); two static colliders never report, nor
// do two colliders of the same Rigidbody. OnTriggerEnter once when they start to overlap,
// OnTriggerStay every step while they do, OnTriggerExit once when they part, when either is
// disabled or deactivated, or when either is destroyed (that exit comes at once, during the
// disable or destroy). Calls go to every component of each collider's object, and also to
// those of the Rigidbody's object when the collider sits on a child of it, each with the other
// collider; like the runtime the game was designed for, disabled components are called too,
// but inactive objects and objects being destroyed are not. Steps report their contacts in the
// order of the pairs' creation, so runs repeat exactly.
//
// Queries see every enabled collider, triggers included unless asked otherwise, where its
// transform is now. Fields set just after AddComponent count at once too; a later change to a
// collider's fields (size, centre, radius, isTrigger) takes effect at the next step for the
// colliders of rigid bodies, and within a few steps for static ones (a scene may hold
// thousands; they are looked at in turn). SyncTransforms applies every change at once.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/collider.h"
#include "platform/rigidbody.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

enum class QueryTriggers { Collide, Ignore };

inline constexpr int kAllLayers = ~0;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class Physics : public System {
 public:
  Physics(World& world);
  ~Physics() override;
  static Physics& Of(World& world);

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);

  // Passes of the contact solver per step. A scene may set it in its settings
  // ("settings": {"physics": {"solverIterations": N}}, 1 to 100); other scenes get
  // kDefaultSolverIterations, Bullet's own default.
  static constexpr int kDefaultSolverIterations = 10;
  int solverIterations() const;
  void SetSolverIterations(int n);

  // Rays: the first hit (nearest) or all hits by distance. A ray that starts inside a volume
  // does not hit that volume. maxDistance may be infinite. A layer mask selects objects by
  // GameObject::layer (bit 1 << layer).
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, int layerMask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Collide);
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
               int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
               int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider that touches or lies inside the sphere, in order of creation.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);

  // Applies every collider's moves and field changes now.
  void SyncTransforms();

  // Counts, for tests and tools.
  std::size_t colliderCount() const;
  std::size_t bodyCount() const;
  std::size_t contactCount() const;

  void FixedStep(World& world) override;
  void OnSceneUnload(World& world) override;
  void OnWorldDestroy(World& world) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);

  World& world_;
  Vector3 gravity_{0, -9.81f, 0};
  std::unique_ptr<Impl> impl_;
};

}  // namespace sg
