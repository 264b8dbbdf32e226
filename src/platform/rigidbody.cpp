/*
 * Records what gameplay asks of a body and leaves the motion to Physics. Enabling the component
 * adds it to the world's Physics. Velocity setters, force calls and sleep requests only write
 * fields and flags here, which wait for the next physics step. Forces pass through Accumulate,
 * which sorts them by mode into impulses, still to be divided by mass, and velocity changes that
 * ignore it.
 */
#include "platform/rigidbody.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/physics.h"

namespace sg {

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& r) {
  r.Field("mass", &Rigidbody::mass).Min(0);
  r.Field("drag", &Rigidbody::drag).Min(0);
  r.Field("angularDrag", &Rigidbody::angularDrag).Min(0);
  r.Field("useGravity", &Rigidbody::useGravity);
  r.Field("isKinematic", &Rigidbody::isKinematic);
  r.Field("constraints", &Rigidbody::constraints).Range(0, RigidbodyConstraints::FreezeAll);
  r.Field("sleepThreshold", &Rigidbody::sleepThreshold).Min(0);
  r.Field("sleepDelay", &Rigidbody::sleepDelay).Min(0);
  r.Method("Sleep", &Rigidbody::Sleep);
  r.Method("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() { Physics::Of(world()).Add(*this); }

// physics_ starts out null, so a body that was never added is skipped.
void Rigidbody::OnDisable() {
  if (physics_) physics_->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (physics_) physics_->Remove(*this);
}

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  velocitySet_ = true;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
}

// Continuous modes are scaled by the step at the time of the call: a Force of 10 with a step of
// 0.02 adds an impulse of 0.2.
void Rigidbody::Accumulate(Vector3 v, ForceMode mode, Vector3& impulse, Vector3& velocityChange) const {
  const float dt = world().time().fixedDeltaTime;
  switch (mode) {
    case ForceMode::Force: impulse += v * dt; break;
    case ForceMode::Impulse: impulse += v; break;
    case ForceMode::VelocityChange: velocityChange += v; break;
    case ForceMode::Acceleration: velocityChange += v * dt; break;
  }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { Accumulate(force, mode, impulse_, velocityChange_); }

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(transform().TransformDirection(force), mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  Accumulate(torque, mode, angularImpulse_, angularVelocityChange_);
}

// With mass 2, a VelocityChange of 3 becomes an impulse of 6. The floor on mass keeps a body of
// mass 0 from losing the push.
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  // As an impulse, so that the turn it causes follows from the same push.
  Vector3 impulse, dv;
  Accumulate(force, mode, impulse, dv);
  impulse += dv * std::max(mass, 1e-6f);
  impulse_ += impulse;
  angularImpulse_ += Vector3::Cross(position - worldCenterOfMass(), impulse);
}

// Sleep and WakeUp clear each other's request, so the later call before a step wins.
void Rigidbody::Sleep() {
  sleepRequested_ = true;
  wakeRequested_ = false;
  velocity_ = angularVelocity_ = Vector3::zero();
}

void Rigidbody::WakeUp() {
  wakeRequested_ = true;
  sleepRequested_ = false;
}

SG_REGISTER_COMPONENT(Rigidbody)

}  // namespace sg
