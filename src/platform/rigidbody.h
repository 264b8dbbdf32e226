// A rigid body: the object moves under gravity, forces and contacts (dynamic), or follows its
// transform and pushes dynamic bodies aside (kinematic). Its colliders are those on its object
// and on descendants that have no nearer Rigidbody of their own.
//
// Forces, impulses and velocity changes are gathered and applied at the next physics step, as
// the runtime the game was written for does; a body that is kinematic at that step ignores
// them. isKinematic and the other fields may be changed at any time and take effect at the
// next step.
#pragma once

#include "platform/component.h"
#include "platform/vecmath.h"

namespace sg {

class Physics;

namespace detail {
struct BodyRec;
}

enum class ForceMode {
  Force,           // continuous, scaled by the step and divided by the mass
  Impulse,         // at once, divided by the mass
  VelocityChange,  // at once, mass ignored
  Acceleration,    // continuous, scaled by the step, mass ignored
};

// Axes a body may not move or turn along (bit flags, may be combined).
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  static void Reflect(TypeBuilder<Rigidbody>& r);

  float mass = 1;
  // Linear and angular damping per second: velocity is divided by (1 + drag × step) each step.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = RigidbodyConstraints::None;
  // A dynamic body slower than sleepThreshold (world units and radians per second) for
  // sleepDelay seconds may fall asleep, with everything it touches; a touch wakes it.
  float sleepThreshold = 0.05f;
  float sleepDelay = 2;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // World units per second, as of the last step (or as last set).
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v);
  // Radians per second about the world axes.
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: pushes and turns the body.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  // A blast at position: the body is pushed away from the blast, at the point of its volume
  // nearest to it, with force × (1 − distance / radius) (the full force with radius 0), and
  // not at all from radius on. upwardsModifier pushes as if the blast were that far below
  // position, which lifts the body.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The body's centre of mass in world space (its colliders' centre, or the origin without any).
  Vector3 worldCenterOfMass() const;

 private:
  friend class Physics;
  // Turns a force of a given mode into what the next step adds: impulse (mass-scaled) or
  // velocity change.
  void Accumulate(Vector3 v, ForceMode mode, Vector3& impulse, Vector3& velocityChange) const;

  Physics* physics_ = nullptr;
  detail::BodyRec* rec_ = nullptr;
  Vector3 velocity_, angularVelocity_;
  bool velocitySet_ = false, angularVelocitySet_ = false;
  // Gathered until the next step.
  Vector3 impulse_, velocityChange_, angularImpulse_, angularVelocityChange_;
  bool sleepRequested_ = false, wakeRequested_ = false;
};

}  // namespace sg
