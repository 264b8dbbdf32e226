// Particle effects: blasts, smoke, sparks, the coin flight. This is the data and the
// simulation; the renderer reads the live particles and draws them.
//
// A system plays for `duration` seconds of scaled time (again and again when `looping`),
// emitting `emission.rateOverTime` particles a second plus its bursts at their times. Stop
// ends the emission; the system still counts as playing until its last particle has died,
// and then it is stopped. Deactivating the object stops and clears it; activating it again
// restarts it when `playOnAwake` is set.
//
// Shapes emit around the object's origin: a sphere or a hemisphere of `radius` (outward), a
// cone of `radius` at its base opening by `angle` degrees, or a box of size `scale` (straight
// along the axis). Hemisphere, cone and box open along the object's local +y axis.
//
// Each system draws from its own random generator, seeded from the run's seed, so effects
// never shift the game's own draws.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/random.h"
#include "platform/vecmath.h"

namespace sg {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box };

struct ParticleBurst {
  static void Reflect(TypeBuilder<ParticleBurst>& r);
  float time = 0;  // seconds into each cycle
  int count = 30;
};

struct ParticleEmission {
  static void Reflect(TypeBuilder<ParticleEmission>& r);
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
};

struct ParticleShape {
  static void Reflect(TypeBuilder<ParticleShape>& r);
  bool enabled = true;  // off: every particle starts at the origin going up
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float radius = 1;
  float angle = 25;                // cone: degrees from the axis at the rim
  Vector3 scale = Vector3::one();  // box: its size
};

// The drawn colour is the particle's own colour times this gradient at its age.
struct ParticleColorOverLifetime {
  static void Reflect(TypeBuilder<ParticleColorOverLifetime>& r);
  bool enabled = false;
  Color startColor = Color::white();
  Color endColor = Color::white();
};

// The drawn size is the particle's own size times this multiplier at its age.
struct ParticleSizeOverLifetime {
  static void Reflect(TypeBuilder<ParticleSizeOverLifetime>& r);
  bool enabled = false;
  float start = 1;
  float end = 1;
};

// One live particle, in the system's simulation space (the object's local space, or the world).
struct Particle {
  Vector3 position;
  Vector3 velocity;
  float startLifetime = 1;
  float remainingLifetime = 1;  // dies at 0
  float size = 1;
  Color color = Color::white();
};

class ParticleSystem : public Component {
 public:
  static void Reflect(TypeBuilder<ParticleSystem>& r);

  float duration = 5;
  bool looping = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white();
  float gravityModifier = 0;  // × 9.81 units/s² downwards
  int maxParticles = 1000;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  bool playOnAwake = true;
  ParticleEmission emission;
  ParticleShape shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Starts (from time 0) or resumes a paused system; a system already playing goes on.
  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  // Ends emission; with clear the live particles go too and the system is stopped at once.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits count particles now, whether the system plays or not (the cap still holds).
  void Emit(int count);
  // Runs the simulation by seconds at once (no scaled-time frame needed).
  void Simulate(float seconds);

  bool isPlaying() const { return state_ == State::Playing && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return state_ == State::Stopped && !paused_; }
  bool isEmitting() const { return isPlaying() && emitting_; }
  bool IsAlive() const { return !particles_.empty() || isEmitting(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return time_; }

  // Copies the live particles into out (resized to fit) and returns how many there are.
  int GetParticles(std::vector<Particle>& out) const;
  // Replaces the live particles (at most maxParticles); particles at no remaining life die on
  // the next step.
  void SetParticles(const std::vector<Particle>& in);
  const std::vector<Particle>& particles() const { return particles_; }

  // For drawing.
  Vector3 WorldPosition(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;

 private:
  enum class State { Stopped, Playing };
  std::vector<ParticleSystem*> Children();
  void Restart();
  void Step(float dt);
  void AdvanceEmission(float dt);
  void EmitOne();

  State state_ = State::Stopped;
  bool paused_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  float rateCarry_ = 0;
  bool cycleStart_ = false;  // the next emission step begins a cycle: bursts at its time 0 fire too
  std::vector<Particle> particles_;
  Random random_;
};

}  // namespace sg
