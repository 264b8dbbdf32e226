/*
 * Simulates particle effects on the CPU. Update, or Simulate by hand, runs Step, which ages and
 * moves the living particles and then lets AdvanceEmission walk the cycle clock and spawn new ones
 * through Emit. Emitting and being alive are separate: after Stop or the end of a single cycle the
 * system stays in Playing until its last particle is gone. Randomness comes from a generator
 * seeded in Awake, so spawns depend on the order in which systems awake.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

// Scene data may write the names either way ("world" or "World").
SG_ENUM_NAMES(sg::ParticleSystemSimulationSpace, {"local", sg::ParticleSystemSimulationSpace::Local},
              {"world", sg::ParticleSystemSimulationSpace::World}, {"Local", sg::ParticleSystemSimulationSpace::Local},
              {"World", sg::ParticleSystemSimulationSpace::World})
SG_ENUM_NAMES(sg::ParticleSystemShapeType, {"sphere", sg::ParticleSystemShapeType::Sphere},
              {"hemisphere", sg::ParticleSystemShapeType::Hemisphere}, {"cone", sg::ParticleSystemShapeType::Cone},
              {"box", sg::ParticleSystemShapeType::Box}, {"Sphere", sg::ParticleSystemShapeType::Sphere},
              {"Hemisphere", sg::ParticleSystemShapeType::Hemisphere}, {"Cone", sg::ParticleSystemShapeType::Cone},
              {"Box", sg::ParticleSystemShapeType::Box})

namespace sg {
namespace {

constexpr float kGravity = 9.81f;
// Keeps a cycle longer than zero, so that AdvanceEmission uses up time on each pass.
constexpr float kMinDuration = 0.01f;
// A frame can span several short cycles; more than this many in one step is a data mistake.
constexpr int kMaxCyclesPerStep = 64;

// Hands every particle system a seed of its own, drawn in creation order from a generator
// that only effects use. It starts from a copy of the world's generator, so the game's own
// draws are not touched.
struct EffectSeeds {
  explicit EffectSeeds(Random worldCopy) { random.Seed(worldCopy.NextU64() ^ 0xA5F0C3E1B2D49687ull); }
  Random random;
};

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Runs from 0 at birth to 1 at death: a lifetime of 2 with 0.5 left gives 0.75. A particle without
// a start lifetime counts as fully aged, which avoids dividing by zero.
float AgeOf(const Particle& p) {
  if (p.startLifetime <= 0) return 1;
  return Mathf::Clamp01(1.0f - p.remainingLifetime / p.startLifetime);
}

}  // namespace

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& r) {
  r.Field("time", &ParticleBurst::time).Min(0);
  r.Field("count", &ParticleBurst::count).Min(0);
}

void ParticleEmission::Reflect(TypeBuilder<ParticleEmission>& r) {
  r.Field("enabled", &ParticleEmission::enabled);
  r.Field("rateOverTime", &ParticleEmission::rateOverTime).Min(0);
  r.Field("bursts", &ParticleEmission::bursts);
}

void ParticleShape::Reflect(TypeBuilder<ParticleShape>& r) {
  r.Field("enabled", &ParticleShape::enabled);
  r.Field("shapeType", &ParticleShape::shapeType);
  r.Field("radius", &ParticleShape::radius).Min(0);
  r.Field("angle", &ParticleShape::angle).Range(0, 90);
  r.Field("scale", &ParticleShape::scale);
}

void ParticleColorOverLifetime::Reflect(TypeBuilder<ParticleColorOverLifetime>& r) {
  r.Field("enabled", &ParticleColorOverLifetime::enabled);
  r.Field("startColor", &ParticleColorOverLifetime::startColor);
  r.Field("endColor", &ParticleColorOverLifetime::endColor);
}

void ParticleSizeOverLifetime::Reflect(TypeBuilder<ParticleSizeOverLifetime>& r) {
  r.Field("enabled", &ParticleSizeOverLifetime::enabled);
  r.Field("start", &ParticleSizeOverLifetime::start).Min(0);
  r.Field("end", &ParticleSizeOverLifetime::end).Min(0);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& r) {
  r.Field("duration", &ParticleSystem::duration).Min(kMinDuration);
  r.Field("looping", &ParticleSystem::looping);
  r.Field("startDelay", &ParticleSystem::startDelay).Min(0);
  r.Field("startLifetime", &ParticleSystem::startLifetime).Min(0);
  r.Field("startSpeed", &ParticleSystem::startSpeed);
  r.Field("startSize", &ParticleSystem::startSize).Min(0);
  r.Field("startColor", &ParticleSystem::startColor);
  r.Field("gravityModifier", &ParticleSystem::gravityModifier);
  r.Field("maxParticles", &ParticleSystem::maxParticles).Min(0);
  r.Field("simulationSpace", &ParticleSystem::simulationSpace);
  r.Field("playOnAwake", &ParticleSystem::playOnAwake);
  r.Field("emission", &ParticleSystem::emission);
  r.Field("shape", &ParticleSystem::shape);
  r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  r.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  r.Method("Emit", &ParticleSystem::Emit);
}

// The first system to awake installs the shared seed source; later ones take the next seed from
// it.
void ParticleSystem::Awake() {
  EffectSeeds* seeds = world().TryGet<EffectSeeds>();
  if (!seeds) seeds = &world().Install(std::make_unique<EffectSeeds>(world().random()));
  random_.Seed(seeds->random.NextU64());
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // A hidden effect shows nothing when it comes back, and restarts if it plays on awake.
  paused_ = false;
  Stop(false, true);
}

void ParticleSystem::Update() {
  if (paused_) return;
  // Being stopped is not enough to skip the step: Emit can add particles to a stopped system, and
  // they still have to move and die.
  if (state_ == State::Stopped && particles_.empty()) return;
  Step(world().time().deltaTime);
}

// Leaves this system out of the list, since callers have already dealt with it. They pass false on
// to the others, so that none repeats the call for its own children.
std::vector<ParticleSystem*> ParticleSystem::Children() {
  std::vector<ParticleSystem*> out = GetComponentsInChildren<ParticleSystem>();
  std::erase(out, this);
  return out;
}

// Rewinds the clock and the start delay but leaves living particles alone. cycleStart_ lets bursts
// at time 0 fire.
void ParticleSystem::Restart() {
  state_ = State::Playing;
  emitting_ = true;
  time_ = 0;
  rateCarry_ = 0;
  delayLeft_ = startDelay;
  cycleStart_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  // A paused system goes on from where its clock stood; only one that is neither paused nor
  // emitting starts over.
  if (paused_) paused_ = false;
  else if (!isEmitting()) Restart();
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Play(false);
}

void ParticleSystem::Pause(bool withChildren) {
  // An idle system can't be paused; otherwise the next Play would merely lift the pause and not
  // start it.
  if (state_ == State::Playing || !particles_.empty()) paused_ = true;
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Pause(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  emitting_ = false;
  paused_ = false;
  if (clear) particles_.clear();
  // Without clear, living particles keep the state at Playing until Step sees the last one die.
  if (particles_.empty()) state_ = State::Stopped;
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  // A system that is still emitting keeps playing and fills up again.
  if (!emitting_) state_ = State::Stopped;
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Clear(false);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float seconds) {
  // Works on a paused system too, because only Update checks the pause. The whole time is taken as
  // one step.
  if (seconds > 0) Step(seconds);
}

void ParticleSystem::Step(float dt) {
  dt = std::max(0.0f, dt);
  // Existing particles first, so that those emitted now start exactly at their spawn point.
  Vector3 gravity = Vector3::down() * (kGravity * gravityModifier);
  // Local particles store velocity in the object's frame, so gravity is turned into it; a tilted
  // emitter's particles still fall straight down in the world.
  if (simulationSpace == ParticleSystemSimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    // Velocity changes before position: from rest, with a modifier of 1 and dt 0.1, the speed
    // becomes 0.981 and the particle drops 0.0981 in the same step.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

  if (state_ == State::Playing && emitting_) {
    float emitDt = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      // Only the time left after the delay goes to emission: 0.02 of delay and a dt of 0.05 leave
      // 0.03. A negative value means still waiting, while exactly 0 still runs, so that bursts at
      // time 0 fire.
      emitDt = delayLeft_ > 0 ? -1.0f : -delayLeft_;
      if (delayLeft_ <= 0) delayLeft_ = 0;
    }
    if (emitDt >= 0) AdvanceEmission(emitDt);
  }
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

void ParticleSystem::AdvanceEmission(float dt) {
  const float cycle = std::max(duration, kMinDuration);
  float t0 = time_;
  float t1 = time_ + dt;
  for (int guard = 0; guard < kMaxCyclesPerStep; ++guard) {
    const float end = std::min(t1, cycle);
    if (emission.enabled) {
      // Each pass covers the time after t0 up to and including end, so a burst on the border of
      // two steps fires once. At a cycle's start t0 itself counts as well.
      for (const ParticleBurst& b : emission.bursts)
        if ((cycleStart_ || b.time > t0) && b.time <= end) Emit(b.count);
      // Fractions of a particle carry over: 10 per second at dt 0.25 gives 2.5, so 2 are emitted
      // and 0.5 is kept; the next step reaches 3 and emits 3.
      rateCarry_ += std::max(0.0f, emission.rateOverTime) * (end - t0);
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    cycleStart_ = false;
    if (t1 < cycle) {
      time_ = t1;
      return;
    }
    if (!looping) {
      time_ = cycle;
      emitting_ = false;
      return;
    }
    // Time beyond the cycle's end goes into the next one: at 0.9 of a 1 second cycle, a dt of 0.3
    // covers 0.9 to 1 and then 0 to 0.2.
    t1 -= cycle;
    t0 = 0;
    cycleStart_ = true;
  }
  // Reached only when the pass limit runs out; the remaining time is dropped and a fresh cycle
  // begins with the next step.
  time_ = 0;
}

void ParticleSystem::EmitOne() {
  // Particles over the limit are dropped, not queued for later.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Vector3 pos;
  Vector3 dir = Vector3::up();
  auto randomDirection = [this] {
    for (int i = 0; i < 16; ++i) {
      Vector3 v(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f));
      float m = v.sqrMagnitude();
      // Keeping only points inside the unit ball makes all directions equally likely; normalizing
      // points from the whole cube would favour its corners. Points too near the middle are
      // refused because they can't be normalized reliably.
      if (m > 1e-4f && m <= 1.0f) return v / std::sqrt(m);
    }
    return Vector3::up();
  };
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: {
        dir = randomDirection();
        if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dir.y = std::fabs(dir.y);
        // The cube root spreads particles evenly through the volume: a draw of 0.125 lands at half
        // the radius.
        pos = dir * (shape.radius * std::cbrt(random_.value()));
        break;
      }
      case ParticleSystemShapeType::Cone: {
        float a = random_.Range(0.0f, 2.0f * Mathf::PI);
        float share = std::sqrt(random_.value());  // uniform over the base disc
        // The lean grows with distance from the axis: at an angle of 30, a particle at half the
        // radius tilts 15 degrees and one on the rim the full 30.
        float tilt = shape.angle * Mathf::Deg2Rad * share;
        pos = Vector3(std::cos(a), 0, std::sin(a)) * (shape.radius * share);
        dir = Vector3(std::cos(a) * std::sin(tilt), std::cos(tilt), std::sin(a) * std::sin(tilt));
        break;
      }
      case ParticleSystemShapeType::Box:
        // The direction stays up, so box particles all leave along the object's own up axis.
        pos = Vector3(random_.Range(-0.5f, 0.5f) * shape.scale.x, random_.Range(-0.5f, 0.5f) * shape.scale.y,
                      random_.Range(-0.5f, 0.5f) * shape.scale.z);
        break;
    }
  }
  Particle p;
  p.position = pos;
  p.velocity = dir * startSpeed;
  // World particles take the object's transform once, here, and later moves of the object don't
  // drag them along. Local ones are converted whenever WorldPosition is asked.
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * startSpeed;
  }
  p.startLifetime = p.remainingLifetime = startLifetime;
  p.size = startSize;
  p.color = startColor;
  if (p.remainingLifetime > 0) particles_.push_back(p);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out = particles_;
  return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
  // Extra particles are cut off at the end of the list, and a negative limit counts as 0, which
  // keeps the cast to an unsigned size valid.
  std::size_t n = std::min(in.size(), static_cast<std::size_t>(std::max(0, maxParticles)));
  particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
  return transform().TransformPoint(p.position);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.color;
  // The gradient tints the particle's own colour, so a white gradient leaves it unchanged.
  return Multiply(p.color, Color::Lerp(colorOverLifetime.startColor, colorOverLifetime.endColor, AgeOf(p)));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.size;
  // The curve is a factor on the particle's own size: size 2 going from 1 to 0 is 1.5 at a quarter
  // of its life.
  return p.size * Mathf::Lerp(sizeOverLifetime.start, sizeOverLifetime.end, AgeOf(p));
}

SG_REGISTER_STRUCT(ParticleBurst)
SG_REGISTER_STRUCT(ParticleEmission)
SG_REGISTER_STRUCT(ParticleShape)
SG_REGISTER_STRUCT(ParticleColorOverLifetime)
SG_REGISTER_STRUCT(ParticleSizeOverLifetime)
SG_REGISTER_COMPONENT(ParticleSystem)

}  // namespace sg
