// The camera rig: virtual cameras that scenes place and switch on and off, a brain on the real
// camera that follows the live one and blends between them, and impulses that shake the view.
//
// The game switches cameras only by activating and deactivating virtual camera objects: the
// live one is the active, enabled virtual camera with the highest priority, the most recently
// activated on a tie. When it changes, the brain eases the real camera's position, rotation
// and field of view from where it was to the new one over defaultBlend seconds.
//
// Timing: the rig runs in the frame's late phase, after every component's LateUpdate, so the
// camera sees the frame's final positions. Blends and shakes count scaled time by default,
// so slow motion slows them and a paused game (time scale 0, as during an ad) holds them; a
// brain with ignoreTimeScale counts real time instead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

class Camera;
class CameraBrain;
class Transform;
class VirtualCamera;

// What a camera looks like at one moment.
struct CameraPose {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60;
  static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t);
};

// A shot the designer sets up: where the camera stands and looks. Without targets it is its
// own object's pose (mount it on a moving object to ride along); with follow it stands at the
// follow target plus followOffset (world axes), with lookAt it turns to face that target.
class VirtualCamera : public Component {
 public:
  static void Reflect(TypeBuilder<VirtualCamera>& r);

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vector3 followOffset;
  float fieldOfView = 60;

  void OnEnable() override;
  void OnDisable() override;

  // This frame's pose; moves the camera's own object there when targets or extensions steer it.
  CameraPose UpdateState();
  bool isLive() const;

 private:
  friend class CameraRig;
  std::uint64_t activation_ = 0;
};

// Extension of a virtual camera on the same object: pins the camera's world x.
class LockCameraX : public Component {
 public:
  static void Reflect(TypeBuilder<LockCameraX>& r);
  float xPosition = 10;
};

// Sends a shake to every brain: a decaying swing along velocity (direction × strength).
class ImpulseSource : public Component {
 public:
  static void Reflect(TypeBuilder<ImpulseSource>& r);

  float amplitude = 1;          // world units of swing per unit of velocity
  float frequency = 12;         // swings per second
  float duration = 0.4f;        // seconds until the view is back exactly
  float dissipationDistance = 0;  // beyond this distance from the camera nothing arrives; 0: no falloff
  Vector3 defaultVelocity = Vector3(0, -1, 0);

  void GenerateImpulse(Vector3 position, Vector3 velocity);
  void GenerateImpulse(Vector3 velocity);  // at this object's position
  void GenerateImpulse();                  // defaultVelocity at this object's position
  void GenerateImpulseWithForce(float force);  // defaultVelocity × force
};

// On the real camera: writes the live virtual camera's pose (blended, plus shakes) into its
// object's transform and its Camera's field of view.
class CameraBrain : public Component {
 public:
  static void Reflect(TypeBuilder<CameraBrain>& r);

  float defaultBlend = 2;  // seconds; 0 cuts
  bool ignoreTimeScale = false;
  float impulseGain = 1;  // how strongly impulses shake this camera; 0 ignores them

  void OnEnable() override;
  void OnDisable() override;

  VirtualCamera* activeVirtualCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }
  // Share of the current blend done, 1 when not blending.
  float blendProgress() const;
  // The pose written last frame without the shake.
  const CameraPose& pose() const { return pose_; }
  // The shake offset added last frame.
  Vector3 shakeOffset() const { return shake_; }

  // Runs the brain for this frame (the rig calls it; tests may too).
  void ManualUpdate();

 private:
  Ref<VirtualCamera> live_;
  bool hasPose_ = false;
  bool blending_ = false;
  CameraPose from_, pose_;
  double blendElapsed_ = 0, blendDuration_ = 0;
  Vector3 shake_;
};

// The world service behind the rig; installed on first use by any of its components.
class CameraRig : public System {
 public:
  static CameraRig& Of(World& world);

  // The live virtual camera, or null.
  VirtualCamera* LiveCamera() const;
  // Starts a shake at position; every brain feels it.
  void AddImpulse(const ImpulseSource& source, Vector3 position, Vector3 velocity);
  // The summed shake that reaches a listener at position now, on the given clock.
  Vector3 ImpulseAt(Vector3 position, bool realTime) const;
  std::size_t activeImpulses() const { return impulses_.size(); }

  void LateUpdate(World& world) override;
  void OnSceneUnload(World& world) override;

 private:
  friend class VirtualCamera;
  friend class CameraBrain;

  struct Impulse {
    Vector3 position, velocity;
    float amplitude, frequency, duration, dissipation;
    double startScaled, startReal;
  };

  explicit CameraRig(World& world) : world_(world) {}

  World& world_;
  std::vector<VirtualCamera*> cameras_;
  std::vector<CameraBrain*> brains_;
  std::vector<Impulse> impulses_;
  std::uint64_t activations_ = 0;
};

}  // namespace sg
