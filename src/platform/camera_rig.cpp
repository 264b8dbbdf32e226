/*
 * Picks the live virtual camera each frame and moves the real camera to its pose, with blending
 * and shake. Virtual cameras, brains and impulses meet in the CameraRig of their world: the first
 * two join its lists in OnEnable and leave in OnDisable, while impulse sources add shakes to it.
 * In its LateUpdate the rig runs each enabled brain, which asks for the live shot, updates its
 * pose, blends towards it and adds the shake last. Only then are spent impulses dropped.
 */
#include "platform/camera_rig.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace sg {
namespace {

// Ease in and out, symmetric about the middle, so half the time gives half the way.
float SmoothBlend(float t) {
  // A quarter of the time gives 0.0625 * 2.5, about 0.16 of the way; the clamp keeps the curve
  // from turning back outside 0..1.
  t = Mathf::Clamp01(t);
  return t * t * (3 - 2 * t);
}

template <typename T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A blend counts as done within this much of its end, so float frame steps cannot leave it
// a hair short.
constexpr double kBlendEpsilon = 1e-5;

}  // namespace

CameraPose CameraPose::Lerp(const CameraPose& a, const CameraPose& b, float t) {
  return {Vector3::LerpUnclamped(a.position, b.position, t), Quaternion::SlerpUnclamped(a.rotation, b.rotation, t),
          a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

// VirtualCamera ------------------------------------------------------------------------------

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& r) {
  r.Field("priority", &VirtualCamera::priority);
  r.Field("follow", &VirtualCamera::follow);
  r.Field("lookAt", &VirtualCamera::lookAt);
  r.Field("followOffset", &VirtualCamera::followOffset);
  r.Field("fieldOfView", &VirtualCamera::fieldOfView).Range(0.01, 179);
}

void VirtualCamera::OnEnable() {
  CameraRig& rig = CameraRig::Of(world());
  // A fresh, higher number on every enable lets the latest camera win ties; switching one off and
  // on again moves it ahead of its equals.
  activation_ = ++rig.activations_;
  rig.cameras_.push_back(this);
}

void VirtualCamera::OnDisable() {
  // TryGet rather than Of, so that leaving never installs a rig.
  if (auto* rig = world().TryGet<CameraRig>()) Erase(rig->cameras_, this);
}

bool VirtualCamera::isLive() const {
  auto* rig = world().TryGet<CameraRig>();
  return rig && rig->LiveCamera() == this;
}

// The steps build on each other: follow sets the position, the lock then replaces its x, and
// lookAt aims from the result. Aiming earlier would miss the target after the lock moved the
// camera.
CameraPose VirtualCamera::UpdateState() {
  Transform& t = transform();
  CameraPose p{t.position(), t.rotation(), fieldOfView};
  bool steered = false;
  if (follow) {
    p.position = follow->position() + followOffset;
    steered = true;
  }
  if (auto* lock = GetComponent<LockCameraX>(); lock && lock->isActiveAndEnabled()) {
    // With the target at x 3, an offset of 1 and xPosition 10, the camera stands at 10, not 4.
    p.position.x = lock->xPosition;
    steered = true;
  }
  if (lookAt) {
    Vector3 d = lookAt->position() - p.position;
    // A target at the camera's own position gives no direction to face, so the rotation stays as
    // it was.
    if (d.sqrMagnitude() > 1e-10f) p.rotation = Quaternion::LookRotation(d);
    steered = true;
  }
  // The shot's own object stands where the camera does, so gameplay reading it sees the shot.
  if (steered) t.SetPositionAndRotation(p.position, p.rotation);
  return p;
}

void LockCameraX::Reflect(TypeBuilder<LockCameraX>& r) { r.Field("xPosition", &LockCameraX::xPosition); }

// ImpulseSource -------------------------------------------------------------------------------

void ImpulseSource::Reflect(TypeBuilder<ImpulseSource>& r) {
  r.Field("amplitude", &ImpulseSource::amplitude).Min(0);
  r.Field("frequency", &ImpulseSource::frequency).Min(0);
  r.Field("duration", &ImpulseSource::duration).Min(0);
  r.Field("dissipationDistance", &ImpulseSource::dissipationDistance).Min(0);
  r.Field("defaultVelocity", &ImpulseSource::defaultVelocity);
  r.Method("GenerateImpulse", static_cast<void (ImpulseSource::*)()>(&ImpulseSource::GenerateImpulse));
  r.Method("GenerateImpulseWithForce", &ImpulseSource::GenerateImpulseWithForce);
}

void ImpulseSource::GenerateImpulse(Vector3 position, Vector3 velocity) {
  CameraRig::Of(world()).AddImpulse(*this, position, velocity);
}
void ImpulseSource::GenerateImpulse(Vector3 velocity) { GenerateImpulse(transform().position(), velocity); }
void ImpulseSource::GenerateImpulse() { GenerateImpulse(transform().position(), defaultVelocity); }
void ImpulseSource::GenerateImpulseWithForce(float force) {
  GenerateImpulse(transform().position(), defaultVelocity * force);
}

// CameraBrain ---------------------------------------------------------------------------------

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& r) {
  r.Field("defaultBlend", &CameraBrain::defaultBlend).Min(0);
  r.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
  r.Field("impulseGain", &CameraBrain::impulseGain).Min(0);
}

void CameraBrain::OnEnable() { CameraRig::Of(world()).brains_.push_back(this); }

void CameraBrain::OnDisable() {
  if (auto* rig = world().TryGet<CameraRig>()) Erase(rig->brains_, this);
}

// The plain share of time, not the eased share of the way: halfway through the first quarter of a
// blend it reads 0.125.
float CameraBrain::blendProgress() const {
  if (!blending_ || blendDuration_ <= 0) return 1;
  return static_cast<float>(std::min(1.0, blendElapsed_ / blendDuration_));
}

void CameraBrain::ManualUpdate() {
  CameraRig& rig = CameraRig::Of(world());
  const Time& time = world().time();
  // Drives the blend only; shakes compute their age from the clock's absolute time.
  const double dt = ignoreTimeScale ? time.unscaledDeltaTime : time.frameDeltaTime;
  Transform& t = transform();

  VirtualCamera* best = rig.LiveCamera();
  if (best != live_.get()) {
    // Blend from wherever the view is now, mid-blend or not; the first shot is a cut.
    if (hasPose_ && best && defaultBlend > 0) {
      // The start is frozen here, while the target is read anew each frame, so a blend towards a
      // moving shot still ends on it. pose_ holds no shake, so none is baked into the start.
      from_ = pose_;
      blending_ = true;
      blendElapsed_ = 0;
      blendDuration_ = defaultBlend;
    } else {
      blending_ = false;
    }
    live_ = Ref<VirtualCamera>(best);
  }

  Camera* cam = GetComponent<Camera>();
  if (best) {
    CameraPose target = best->UpdateState();
    if (blending_) {
      // Time is added in the frame the blend starts, so that frame already moves: with a 2 second
      // blend and a 0.5 second step, the share is 0.25 and the eased weight about 0.16.
      blendElapsed_ += dt;
      if (blendElapsed_ + kBlendEpsilon >= blendDuration_) {
        blending_ = false;
        pose_ = target;
      } else {
        pose_ = CameraPose::Lerp(from_, target, SmoothBlend(static_cast<float>(blendElapsed_ / blendDuration_)));
      }
    } else {
      pose_ = target;
    }
    hasPose_ = true;
  } else {
    // Nothing live: the camera stays where it is (its own pose, so a later shot blends from it).
    pose_ = {t.position(), t.rotation(), cam ? cam->fieldOfView : pose_.fieldOfView};
    // This counts as a pose too, so a shot that goes live after a frame without one blends in
    // instead of cutting.
    hasPose_ = true;
    blending_ = false;
  }

  // Sampled at the unshaken pose and kept out of pose_, so the offset does not build up from frame
  // to frame.
  shake_ = impulseGain > 0 ? rig.ImpulseAt(pose_.position, ignoreTimeScale) * impulseGain : Vector3::zero();
  if (best) {
    t.SetPositionAndRotation(pose_.position + shake_, pose_.rotation);
    if (cam) cam->fieldOfView = pose_.fieldOfView;
  }
}

// CameraRig -----------------------------------------------------------------------------------

CameraRig& CameraRig::Of(World& world) {
  if (auto* rig = world.TryGet<CameraRig>()) return *rig;
  // The constructor is private, which std::make_unique could not call.
  return world.Install(std::unique_ptr<CameraRig>(new CameraRig(world)));
}

// Activation numbers are unique, so the result does not depend on list order: of two cameras at
// priority 10 numbered 3 and 5, the second wins.
VirtualCamera* CameraRig::LiveCamera() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->activation_ > best->activation_))
      best = c;
  }
  return best;
}

void CameraRig::AddImpulse(const ImpulseSource& s, Vector3 position, Vector3 velocity) {
  // A duration of 0 would later be divided by, and a zero amplitude moves nothing.
  if (s.duration <= 0 || s.amplitude <= 0) return;
  // The settings are copied, so the source may change or go away while its shake runs. Both clocks
  // are stamped because each brain chooses its own.
  impulses_.push_back({position, velocity, s.amplitude, s.frequency, s.duration, s.dissipationDistance,
                       world_.time().time, world_.time().unscaledTime});
}

Vector3 CameraRig::ImpulseAt(Vector3 position, bool realTime) const {
  Vector3 sum;
  const double now = realTime ? world_.time().unscaledTime : world_.time().time;
  for (const Impulse& im : impulses_) {
    double age = now - (realTime ? im.startReal : im.startScaled);
    if (age <= 0 || age >= im.duration) continue;
    float falloff = 1;
    if (im.dissipation > 0) {
      // Linear falloff from the source: with a dissipation distance of 20, a listener 5 away gets
      // 0.75 of the shake, and from 20 on it gets nothing.
      falloff = 1 - Vector3::Distance(position, im.position) / im.dissipation;
      if (falloff <= 0) continue;
    }
    float u = static_cast<float>(age / im.duration);
    // Fades to 0 at the end, so the view settles without a jump. For duration 0.4, frequency 12
    // and age 0.1, u is 0.25, the envelope 0.5625 and the swing about 0.95, so about 0.53 of
    // velocity times amplitude remains before falloff.
    float envelope = (1 - u) * (1 - u);
    float swing = std::sin(2 * Mathf::PI * im.frequency * static_cast<float>(age));
    sum += im.velocity * (im.amplitude * falloff * envelope * swing);
  }
  return sum;
}

void CameraRig::LateUpdate(World&) {
  // Walked by index: a brain's update may not add brains, but keep it safe if one does.
  for (std::size_t i = 0; i < brains_.size(); ++i)
    if (brains_[i]->isActiveAndEnabled()) brains_[i]->ManualUpdate();
  // A shake is over once it is past its duration on both clocks.
  const double scaled = world_.time().time, real = world_.time().unscaledTime;
  // Testing one clock alone would cut the shake short for brains on the other. While scaled time
  // stands still, an impulse therefore stays listed even after its real time has run out.
  impulses_.erase(std::remove_if(impulses_.begin(), impulses_.end(),
                                 [&](const Impulse& im) {
                                   return scaled - im.startScaled >= im.duration && real - im.startReal >= im.duration;
                                 }),
                  impulses_.end());
}

// Only the shakes are cleared; cameras and brains take themselves out in OnDisable.
void CameraRig::OnSceneUnload(World&) { impulses_.clear(); }

SG_REGISTER_COMPONENT(VirtualCamera)
SG_REGISTER_COMPONENT(LockCameraX)
SG_REGISTER_COMPONENT(ImpulseSource)
SG_REGISTER_COMPONENT(CameraBrain)

}  // namespace sg
